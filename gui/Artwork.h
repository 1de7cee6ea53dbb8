#pragma once
// The program's pictures, by their resource numbers: the window pattern 129,
// the window icons 128 and 141 and the status lights 130, 131 and 132.

#include <QIcon>
#include <QPixmap>

namespace pel {

constexpr int kIconSize = 32;  // icons are shown at 32 x 32

// Makes the compiled-in pictures available and lets the style read its
// menu-bar arrows only when they are drawn; call once, after the QApplication
// is made and before the first window.
void InitArtwork();

QPixmap IconPixmap(int iconId, qreal devicePixelRatio);
QPixmap BackgroundTile();  // bitmap 129
// `tile` laid from the top-left corner over `size` (device-independent
// pixels) for a screen of `devicePixelRatio`, as a window paints it.
QPixmap TiledBackground(const QPixmap& tile, QSize size, qreal devicePixelRatio);
// The window icon: 128 in its large sizes, 141 as the small one.
QIcon WindowIcon();

}  // namespace pel
