#pragma once
// The application's own style, with the menu bar's "more menus" arrows read
// when they are first drawn. The menu bar asks for them when it is made, and
// reading a picture of Qt's own first loads every image plugin of the system
// to ask whether it reads it: that was a tenth of the window's start-up, for
// arrows shown only when the menus do not fit. Everything else is the style's.

#include <QProxyStyle>

namespace pel {

class DeferredIconStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

// Wraps the application's style (the one the platform, the user's settings or
// -style chose) in a DeferredIconStyle; call once after the QApplication is made.
void UseDeferredIconStyle();

}  // namespace pel
