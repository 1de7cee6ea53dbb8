// Draws the program's pictures and writes them as PNG files into the folder
// given on the command line (the resources folder). The output is committed;
// run this again only to change the artwork:  pellator-artwork resources/

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using Design = std::function<void(QPainter&)>;  // draws into a 0..100 square

QImage Render(int size, const Design& design) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 100.0, size / 100.0);
  design(p);
  p.end();
  return image;
}

bool Save(const QImage& image, const QDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// A status light: a lit lens in a dark bezel.
Design Light(QColor colour) {
  return [colour](QPainter& p) {
    p.setPen(Qt::NoPen);
    QRadialGradient bezel(50, 50, 48);
    bezel.setColorAt(0.85, QColor(70, 74, 82));
    bezel.setColorAt(1.0, QColor(40, 42, 48));
    p.setBrush(bezel);
    p.drawEllipse(QPointF(50, 50), 47, 47);
    QRadialGradient lens(40, 36, 44);
    lens.setColorAt(0.0, colour.lighter(170));
    lens.setColorAt(0.45, colour);
    lens.setColorAt(1.0, colour.darker(190));
    p.setBrush(lens);
    p.drawEllipse(QPointF(50, 50), 38, 38);
    QRadialGradient glint(38, 32, 16);
    glint.setColorAt(0.0, QColor(255, 255, 255, 200));
    glint.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(glint);
    p.drawEllipse(QPointF(38, 32), 16, 11);
  };
}

// The program's icon: a sun over a tilted solar panel. `detail` drops the
// finer lines for the small sizes.
Design PanelAndSun(bool detail) {
  return [detail](QPainter& p) {
    // sun
    const QPointF sun(30, 30);
    p.setPen(QPen(QColor(240, 160, 20), detail ? 4 : 7, Qt::SolidLine, Qt::RoundCap));
    const int rays = detail ? 12 : 8;
    for (int i = 0; i < rays; ++i) {
      const double a = i * 2 * M_PI / rays;
      p.drawLine(sun + QPointF(std::cos(a), std::sin(a)) * 19,
                 sun + QPointF(std::cos(a), std::sin(a)) * 27);
    }
    p.setPen(Qt::NoPen);
    QRadialGradient disc(sun - QPointF(4, 4), 16);
    disc.setColorAt(0.0, QColor(255, 236, 140));
    disc.setColorAt(1.0, QColor(250, 180, 30));
    p.setBrush(disc);
    p.drawEllipse(sun, 14, 14);
    // panel
    const QPolygonF panel({QPointF(22, 56), QPointF(94, 56), QPointF(82, 94), QPointF(6, 94)});
    QLinearGradient glass(0, 56, 0, 94);
    glass.setColorAt(0.0, QColor(40, 90, 170));
    glass.setColorAt(1.0, QColor(16, 40, 96));
    p.setBrush(glass);
    p.setPen(
        QPen(QColor(200, 210, 225), detail ? 2.5 : 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolygon(panel);
    p.setPen(QPen(QColor(150, 180, 220), detail ? 1.5 : 3));
    const int columns = detail ? 4 : 2;
    for (int i = 1; i < columns; ++i) {
      const double t = double(i) / columns;
      p.drawLine(QPointF(22 + 72 * t, 56), QPointF(6 + 76 * t, 94));
    }
    const int rows = detail ? 3 : 2;
    for (int j = 1; j < rows; ++j) {
      const double t = double(j) / rows;
      p.drawLine(QPointF(22 - 16 * t, 56 + 38 * t), QPointF(94 - 12 * t, 56 + 38 * t));
    }
  };
}

// The window pattern: a faint diamond lattice with a dot in every cell, on a
// pale blue-grey. Computed per pixel on the lattice, so the tile repeats
// without a seam; at twice the size each logical pixel is two.
QImage Pattern(int scale) {
  const int size = 32 * scale;
  QImage image(size, size, QImage::Format_RGB32);
  const QColor base(226, 233, 241), line(208, 218, 230), dot(196, 208, 223);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int lx = x / scale, ly = y / scale;
      QColor c = base;
      if ((lx + ly) % 16 == 0 || ((lx - ly) % 16 + 16) % 16 == 0) c = line;
      if (lx % 16 == 8 && ly % 16 == 0) c = dot;
      if (lx % 16 == 0 && ly % 16 == 8) c = dot;
      image.setPixelColor(x, y, c);
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: pellator-artwork OUTPUT-FOLDER\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  bool ok = true;
  ok = Save(Pattern(1), dir, "bitmap129.png") && ok;
  ok = Save(Pattern(2), dir, "bitmap129@2x.png") && ok;
  const struct {
    int id;
    QColor colour;
  } lights[] = {
      {130, QColor(214, 40, 40)}, {131, QColor(140, 50, 180)}, {132, QColor(40, 165, 60)}};
  for (const auto& l : lights) {
    ok = Save(Render(32, Light(l.colour)), dir, QString("icon%1.png").arg(l.id)) && ok;
    ok = Save(Render(64, Light(l.colour)), dir, QString("icon%1@2x.png").arg(l.id)) && ok;
  }
  ok = Save(Render(32, PanelAndSun(true)), dir, "icon128.png") && ok;
  ok = Save(Render(64, PanelAndSun(true)), dir, "icon128@2x.png") && ok;
  ok = Save(Render(48, PanelAndSun(true)), dir, "icon128-48.png") && ok;
  ok = Save(Render(256, PanelAndSun(true)), dir, "icon128-256.png") && ok;
  ok = Save(Render(16, PanelAndSun(false)), dir, "icon141.png") && ok;
  ok = Save(Render(32, PanelAndSun(false)), dir, "icon141@2x.png") && ok;
  return ok ? 0 : 1;
}
