/*
 * Holds the state of a window's controls and reports changes to it. A setter finds its control by
 * id, stores the new value and only then notifies the observer, which can therefore read the new
 * state back from the dialog. Setters that compare first stay silent when nothing changes; the
 * item list and the menu are reported on every call.
 */
#include "ui/Dialog.h"

#include <algorithm>
#include <stdexcept>

namespace pel {

Dialog::Dialog(int width, int height, DialogFont font, std::span<const ControlTemplate> templates)
    : width_(width), height_(height), font_(std::move(font)) {
  controls_.reserve(templates.size());
  for (const ControlTemplate& t : templates) {
    Control c;
    c.tpl = t;
    c.visible = t.visible;
    controls_.push_back(std::move(c));
  }
}

bool Dialog::Has(int id) const {
  return std::any_of(controls_.begin(), controls_.end(),
                     [id](const Control& c) { return c.tpl.id == id; });
}

// The first control with this id wins. An unknown id throws, and through Mutable this holds for
// the control setters too.
const Control& Dialog::At(int id) const {
  for (const Control& c : controls_)
    if (c.tpl.id == id) return c;
  throw std::out_of_range("no control " + std::to_string(id));
}

// Shares the lookup with At; the cast may drop const because this method is itself non-const.
Control& Dialog::Mutable(int id) {
  return const_cast<Control&>(At(id));
}

void Dialog::Notify(int id, Change what) {
  if (observer_) observer_->OnDialogChanged(id, what);
}

void Dialog::SetText(int id, std::string_view text) {
  Control& c = Mutable(id);
  if (c.text == text) return;
  c.text = text;
  Notify(id, Change::Text);
}

void Dialog::SetVisible(int id, bool visible) {
  Control& c = Mutable(id);
  if (c.visible == visible) return;
  c.visible = visible;
  Notify(id, Change::Visible);
}

void Dialog::SetEnabled(int id, bool enabled) {
  Control& c = Mutable(id);
  if (c.enabled == enabled) return;
  c.enabled = enabled;
  Notify(id, Change::Enabled);
}

void Dialog::SetChecked(int id, bool checked) {
  Control& c = Mutable(id);
  if (c.checked == checked) return;
  c.checked = checked;
  Notify(id, Change::Checked);
}

void Dialog::SetIcon(int id, int icon) {
  Control& c = Mutable(id);
  if (c.icon == icon) return;
  c.icon = icon;
  Notify(id, Change::Icon);
}

void Dialog::SetProgress(int id, uint32_t done, uint32_t total) {
  Control& c = Mutable(id);
  if (c.progress == done && c.progressMax == total) return;
  c.progress = done;
  c.progressMax = total;
  Notify(id, Change::Progress);
}

void Dialog::SetItems(int id, std::vector<std::string> items) {
  Control& c = Mutable(id);
  c.items = std::move(items);
  // The old index could lie past the end of the new items, so a caller selects again after this
  // call.
  c.selection = -1;
  Notify(id, Change::Items);
}

void Dialog::SetSelection(int id, int selection) {
  Control& c = Mutable(id);
  // Checked against the present items, so these must be set first: with three items, 3 becomes -1.
  if (selection < -1 || selection >= static_cast<int>(c.items.size())) selection = -1;
  if (c.selection == selection) return;
  c.selection = selection;
  Notify(id, Change::Selection);
}

void Dialog::SetTitle(std::string title) {
  if (title_ == title) return;
  title_ = std::move(title);
  Notify(0, Change::Title);
}

void Dialog::SetMenu(std::vector<MenuPopup> menu) {
  menu_ = std::move(menu);
  Notify(0, Change::Menu);
}

}  // namespace pel
