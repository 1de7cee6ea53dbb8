/*
 * Puts a proxy over the application's style that hands out a placeholder icon for the two tool bar
 * extension arrows. The placeholder's engine keeps the base style and the picture's number;
 * painting, sizing or fetching a pixmap goes through Icon(), which asks the style once and keeps
 * the answer. Other pictures are passed straight to the base style.
 */
#include "DeferredIconStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>

namespace pel {

namespace {

// An icon of the base style, asked of it the first time the icon is drawn
// or measured.
class DeferredIcon : public QIconEngine {
 public:
  DeferredIcon(const QStyle* base, QStyle::StandardPixmap which) : base_(base), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  // A copy made before the first read asks the style for itself; a later one carries the icon
  // along.
  QIconEngine* clone() const override { return new DeferredIcon(*this); }
  QString key() const override { return QStringLiteral("DeferredIcon"); }

 private:
  const QIcon& Icon() {
    if (!read_) {
      // Set before asking, so a missing style or an empty icon is not asked for again.
      read_ = true;
      if (base_) icon_ = base_->standardIcon(which_);
    }
    return icon_;
  }

  // An icon can outlive the style; the pointer then turns null and an unread icon stays empty.
  QPointer<const QStyle> base_;
  QStyle::StandardPixmap which_;
  bool read_ = false;
  QIcon icon_;
};

bool Deferred(QStyle::StandardPixmap which) {
  return which == QStyle::SP_ToolBarHorizontalExtensionButton ||
         which == QStyle::SP_ToolBarVerticalExtensionButton;
}

}  // namespace

QIcon DeferredIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                      const QWidget* widget) const {
  // The engine keeps no option, so a request that carries one is answered at once.
  if (!option && Deferred(which)) return QIcon(new DeferredIcon(baseStyle(), which));
  return QProxyStyle::standardIcon(which, option, widget);
}

void UseDeferredIconStyle() {
  // Setting a new style deletes the old one, so the proxy wraps a fresh instance made by name.
  const QString name = QApplication::style()->name();
  QApplication::setStyle(new DeferredIconStyle(QStyleFactory::create(name)));
}

}  // namespace pel
