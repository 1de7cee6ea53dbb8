#pragma once
// The About box and the placeholder dialog: small fixed dialogs rendered from
// their templates like the main window.

#include <QDialog>
#include <string>

#include "ui/Dialog.h"

namespace pel {

class DialogSurface;

namespace id {
constexpr int kAboutGroup = 1235;
constexpr int kAboutFirstLine = 1221;  // 1221..1224
constexpr int kOk = 1;
constexpr int kCancel = 2;
}  // namespace id

class TemplateDialog : public QDialog {
  Q_OBJECT

 public:
  TemplateDialog(int width, int height, DialogFont font, std::span<const ControlTemplate> controls,
                 QWidget* parent);
  Dialog& Model() { return model_; }
  DialogSurface* Surface() const { return surface_; }

 private:
  Dialog model_;
  DialogSurface* surface_;
};

// Closed with its close box or Escape; it has no buttons.
class AboutBox : public TemplateDialog {
  Q_OBJECT

 public:
  AboutBox(const std::string& title, const std::string& group, const std::string (&lines)[4],
           QWidget* parent);
};

// An "OK" and a "Cancel" button, and nothing else.
class PlaceholderDialog : public TemplateDialog {
  Q_OBJECT

 public:
  explicit PlaceholderDialog(QWidget* parent);
};

}  // namespace pel
