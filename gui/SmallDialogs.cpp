/*
 * Builds two small dialogs from tables of controls. TemplateDialog puts a table into a Dialog
 * model and shows it through one DialogSurface that fills the window. The subclasses then set
 * texts in the model by control id and, where there are buttons, react to the surface's clicked
 * signal. The ids in the tables must agree with those in the id namespace, since texts and clicks
 * are matched by them alone.
 */
#include "SmallDialogs.h"

#include <QVBoxLayout>

#include "DialogSurface.h"

namespace pel {

namespace {

using K = ControlKind;

constexpr int kAboutWidth = 350;
constexpr int kAboutHeight = 147;
constexpr ControlTemplate kAboutControls[] = {
    {1235, K::GroupBox, 7, 7, 336, 130, true}, {1221, K::Label, 10, 21, 329, 23, true},
    {1222, K::Label, 10, 50, 329, 23, true},   {1223, K::Label, 10, 81, 329, 23, true},
    {1224, K::Label, 10, 108, 328, 23, true},
};

constexpr int kPlaceholderWidth = 187;
constexpr int kPlaceholderHeight = 94;
constexpr ControlTemplate kPlaceholderControls[] = {
    {1, K::Button, 130, 7, 50, 14, true},
    {2, K::Button, 130, 24, 50, 14, true},
};

// The length is passed along, so a zero byte inside the text does not cut it short.
QString Q(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

TemplateDialog::TemplateDialog(int width, int height, DialogFont font,
                               std::span<const ControlTemplate> controls, QWidget* parent)
    : QDialog(parent), model_(width, height, std::move(font), controls) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  surface_ = new DialogSurface(model_, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(surface_);
  // The window is held at the surface's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

AboutBox::AboutBox(const std::string& title, const std::string& group,
                   const std::string (&lines)[4], QWidget* parent)
    : TemplateDialog(kAboutWidth, kAboutHeight, DialogFont{"MS Sans Serif", 10}, kAboutControls,
                     parent) {
  setWindowTitle(Q(title));
  Model().SetText(id::kAboutGroup, group);
  // Ids run on from 1221, so lines[3] goes to control 1224; the table must keep these four
  // consecutive.
  for (int i = 0; i < 4; ++i) Model().SetText(id::kAboutFirstLine + i, lines[i]);
}

PlaceholderDialog::PlaceholderDialog(QWidget* parent)
    : TemplateDialog(kPlaceholderWidth, kPlaceholderHeight, DialogFont{"System", 10},
                     kPlaceholderControls, parent) {
  setWindowTitle(QStringLiteral("Dialog"));
  Model().SetText(id::kOk, "OK");
  Model().SetText(id::kCancel, "Cancel");
  connect(Surface(), &DialogSurface::clicked, this, [this](int button) {
    if (button == id::kOk) accept();
    if (button == id::kCancel) reject();
  });
}

}  // namespace pel
