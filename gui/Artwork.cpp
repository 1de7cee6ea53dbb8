#include "Artwork.h"

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "DeferredIconStyle.h"

static void InitArtworkResources() {
  Q_INIT_RESOURCE(artwork);
}

namespace pel {

void InitArtwork() {
  InitArtworkResources();
  UseDeferredIconStyle();
}

namespace {
// The pictures are read as the PNG files they are, by Qt's own reader: asked
// to guess, or given only a format's name, Qt first loads every image plugin
// of the system to ask it, which took longer than all the rest of showing them.
QImage ReadPng(const QString& path) {
  QImageReader reader(path, "png");
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}
}  // namespace

QPixmap IconPixmap(int iconId, qreal devicePixelRatio) {
  QImage image;
  if (devicePixelRatio > 1.0)
    image = ReadPng(QStringLiteral(":/pellator/icon%1@2x.png").arg(iconId));
  if (image.isNull()) image = ReadPng(QStringLiteral(":/pellator/icon%1.png").arg(iconId));
  if (image.isNull()) return {};
  const int side = static_cast<int>(std::lround(kIconSize * devicePixelRatio));
  if (image.width() > side || image.height() > side)
    image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  const qreal ratio = std::max<qreal>(1.0, static_cast<qreal>(image.width()) / kIconSize);
  QPixmap pixmap = QPixmap::fromImage(std::move(image));
  // Shown 32 x 32 whatever the picture's own size: a picture with no larger
  // version is drawn enlarged on a high-density screen.
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

QPixmap BackgroundTile() {
  return QPixmap::fromImage(ReadPng(QStringLiteral(":/pellator/bitmap129.png")));
}

QPixmap TiledBackground(const QPixmap& tile, QSize size, qreal devicePixelRatio) {
  if (tile.isNull() || size.isEmpty()) return {};
  // Qt's own tiling blends pixel by pixel and took milliseconds for a window;
  // the pattern is whole rows of the tile, copied.
  QImage piece = tile.toImage().convertToFormat(QImage::Format_RGB32);
  const QSizeF logical = tile.deviceIndependentSize();
  const QSize pieceSize(static_cast<int>(std::lround(logical.width() * devicePixelRatio)),
                        static_cast<int>(std::lround(logical.height() * devicePixelRatio)));
  if (pieceSize != piece.size())
    piece = piece.scaled(pieceSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  const QSize deviceSize(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                         static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
  QImage out(deviceSize, QImage::Format_RGB32);
  const qsizetype rowBytes = static_cast<qsizetype>(deviceSize.width()) * 4;
  const qsizetype pieceBytes = static_cast<qsizetype>(piece.width()) * 4;
  for (int y = 0; y < deviceSize.height(); ++y) {
    const uchar* from = piece.constScanLine(y % piece.height());
    uchar* to = out.scanLine(y);
    for (qsizetype x = 0; x < rowBytes; x += pieceBytes)
      std::memcpy(to + x, from, static_cast<size_t>(std::min(pieceBytes, rowBytes - x)));
  }
  QPixmap pixmap = QPixmap::fromImage(std::move(out));
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

QIcon WindowIcon() {
  QIcon icon;
  icon.addFile(QStringLiteral(":/pellator/icon141.png"), QSize(16, 16));
  icon.addFile(QStringLiteral(":/pellator/icon128.png"), QSize(32, 32));
  icon.addFile(QStringLiteral(":/pellator/icon128-48.png"), QSize(48, 48));
  icon.addFile(QStringLiteral(":/pellator/icon128@2x.png"), QSize(64, 64));
  icon.addFile(QStringLiteral(":/pellator/icon128-256.png"), QSize(256, 256));
  return icon;
}

}  // namespace pel
