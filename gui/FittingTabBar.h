#pragma once
// A tab strip that shows every tab at once: where the captions of a language
// are wider together than the strip, the widest tabs are narrowed first (their
// captions cut with an ellipsis, whole in the tab's tooltip) until all fit,
// so that no page is reached only through scroll arrows.

#include <QTabBar>

namespace pel {

class FittingTabBar : public QTabBar {
  Q_OBJECT

 public:
  explicit FittingTabBar(QWidget* parent = nullptr);

 protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The widest a tab may be so that all fit; 0 when they fit as they are.
  int WidthCap() const;
};

}  // namespace pel
