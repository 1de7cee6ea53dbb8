#pragma once
// The control model of a window: a fixed set of controls made from a template
// table. The core changes a control only through its dialog, and every change
// tells the one observer (the Qt view, or nobody in a test or the CLI).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pel {

enum class ControlKind : uint8_t {
  Tab,           // tab strip: items are the tab captions
  Label,         // static text, left-aligned
  LabelRight,    // static text, right-aligned
  DropList,      // drop-down list: items and a selection
  Edit,          // single-line text entry
  EditNumber,    // text entry for an unsigned number
  EditPassword,  // text entry that shows no characters
  EditCode,      // text entry for an unsigned number that shows no characters: a login code
  PortEdit,      // text entry for a port name; the view may offer the system's ports
  Button,
  IconStatic,  // shows the icon in `icon`
  CheckBox,
  GroupBox,
  ProgressBar,  // `progress` of `progressMax`; 0 of 0 shows an empty bar
  RadioButton,  // shows `checked`; the model alone decides which are checked, so
                // the view must not uncheck the others by itself (a curve and its
                // kind are checked together)
};

struct ControlTemplate {
  int id;
  ControlKind kind;
  int x, y, w, h;  // dialog units
  bool visible;
};

struct Control {
  ControlTemplate tpl{};
  std::string text;
  bool visible = true;
  bool enabled = true;
  bool checked = false;
  std::vector<std::string> items;
  int selection = -1;
  int icon = 0;
  uint32_t progress = 0;
  uint32_t progressMax = 0;
};

enum class Change : uint8_t {
  Text,
  Visible,
  Enabled,
  Checked,
  Items,
  Selection,
  Icon,
  Progress,
  Title,
  Menu,
};

class DialogObserver {
 public:
  virtual ~DialogObserver() = default;
  // `id` is 0 for the title and the menu.
  virtual void OnDialogChanged(int id, Change what) = 0;
};

struct MenuItem {
  std::string text;
  int command;
  bool checked = false;    // shown with a check mark (the language in use)
  bool checkable = false;  // an on/off choice: its box shows even while it is off
};

struct MenuPopup {
  std::string caption;
  std::vector<MenuItem> items;
};

struct DialogFont {
  std::string family;
  int points;
};

class Dialog {
 public:
  Dialog(int width, int height, DialogFont font, std::span<const ControlTemplate> templates);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const DialogFont& Font() const { return font_; }
  const std::vector<Control>& Controls() const { return controls_; }
  bool Has(int id) const;
  const Control& At(int id) const;

  const std::string& Text(int id) const { return At(id).text; }
  bool Visible(int id) const { return At(id).visible; }
  bool Checked(int id) const { return At(id).checked; }
  int Selection(int id) const { return At(id).selection; }

  void SetText(int id, std::string_view text);
  void SetVisible(int id, bool visible);
  void SetEnabled(int id, bool enabled);
  void SetChecked(int id, bool checked);
  void SetIcon(int id, int icon);
  void SetProgress(int id, uint32_t done, uint32_t total);
  // All the items of a list at once, none of them selected: one change for the
  // view instead of one per item.
  void SetItems(int id, std::vector<std::string> items);
  void SetSelection(int id, int selection);

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title);
  const std::vector<MenuPopup>& Menu() const { return menu_; }
  void SetMenu(std::vector<MenuPopup> menu);

  void SetObserver(DialogObserver* observer) { observer_ = observer; }

 private:
  Control& Mutable(int id);
  void Notify(int id, Change what);

  int width_;
  int height_;
  DialogFont font_;
  std::vector<Control> controls_;
  std::string title_;
  std::vector<MenuPopup> menu_;
  DialogObserver* observer_ = nullptr;
};

}  // namespace pel
