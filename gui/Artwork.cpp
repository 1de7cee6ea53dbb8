#include "Artwork.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>

static void InitArtworkResources() {
  Q_INIT_RESOURCE(artwork);
}

namespace pel {

void InitArtwork() {
  InitArtworkResources();
}

QPixmap IconPixmap(int iconId, qreal devicePixelRatio) {
  const QIcon icon(QStringLiteral(":/pellator/icon%1.png").arg(iconId));
  return icon.pixmap(QSize(kIconSize, kIconSize), devicePixelRatio);
}

QPixmap BackgroundTile() {
  return QPixmap(QStringLiteral(":/pellator/bitmap129.png"));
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
