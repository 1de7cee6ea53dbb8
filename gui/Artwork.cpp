#include "Artwork.h"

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
