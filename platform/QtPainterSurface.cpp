/*
 * Draws the core's lines, boxes, text and radio markers through a QPainter, in the core's device
 * coordinates. The setters only store a Qt font, pen or colour; the drawing methods put what they
 * need on the painter, so text and lines can share its one pen. The page variant owns its painter,
 * which can draw only between BeginDocument and EndDocument.
 */
#include "QtPainterSurface.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <cmath>

namespace pel {
namespace {

QColor Colour(Rgb c) {
  return QColor(c.r, c.g, c.b);
}

QString Q(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

QFont SurfaceFont(const FontSpec& wanted, int dpiY) {
  QFont font;
  font.setFamilies({Q(wanted.family), QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
  // A point is 1/72 inch: 10 points give 13 pixels at 96 dpi and 83 at 600. Qt rejects a pixel
  // size below 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(wanted.points * dpiY / 72.0))));
  // The page is laid out in device units; hinting would move glyphs to a
  // screen's pixel grid and change text widths between window and page.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QtPainterSurface::QtPainterSurface(QPainter& painter) : painter_(painter) {}

QPaintDevice* QtPainterSurface::Device() const {
  return painter_.device();
}

int QtPainterSurface::DpiX() const {
  // An inactive painter has no device, so 96 stands in.
  return Device() ? Device()->logicalDpiX() : 96;
}
int QtPainterSurface::DpiY() const {
  return Device() ? Device()->logicalDpiY() : 96;
}

void QtPainterSurface::SetFont(const FontSpec& font) {
  font_ = SurfaceFont(font, DpiY());
}

void QtPainterSurface::SetPen(const Pen& pen) {
  // Round caps would lengthen each dot and eat into the gaps.
  pen_ = QPen(Colour(pen.colour), pen.width,
              pen.style == PenStyle::Dotted ? Qt::DotLine : Qt::SolidLine,
              pen.style == PenStyle::Dotted ? Qt::FlatCap : Qt::RoundCap, Qt::RoundJoin);
}

void QtPainterSurface::SetTextColour(Rgb colour) {
  textColour_ = Colour(colour);
}

void QtPainterSurface::SetTextBackground(Rgb colour) {
  textBackground_ = Colour(colour);
}

void QtPainterSurface::Line(int x1, int y1, int x2, int y2) {
  painter_.setPen(pen_);
  painter_.drawLine(x1, y1, x2, y2);
}

void QtPainterSurface::Rectangle(int left, int top, int right, int bottom) {
  painter_.setPen(pen_);
  painter_.setBrush(Qt::white);
  // The outline runs along right and bottom themselves, whereas Fill stops one unit before them.
  painter_.drawRect(QRectF(left, top, right - left, bottom - top));
  painter_.setBrush(Qt::NoBrush);
}

void QtPainterSurface::Fill(int left, int top, int right, int bottom, Rgb colour) {
  painter_.fillRect(QRect(left, top, right - left, bottom - top), Colour(colour));
}

void QtPainterSurface::Text(int x, int y, const std::string& text) {
  const QString t = Q(text);
  // Measured for the target device, so that the background fits the text drawn there.
  const QFontMetrics fm(font_, Device());
  if (textBackground_)
    painter_.fillRect(QRect(x, y, fm.horizontalAdvance(t), fm.height()), *textBackground_);
  painter_.setFont(font_);
  painter_.setPen(textColour_);
  // The caller's y is the top of the text; Qt wants the baseline.
  painter_.drawText(QPoint(x, y + fm.ascent()), t);
}

void QtPainterSurface::RadioMarker(int left, int top, int right, int bottom, bool checked) {
  const qreal side = std::min(right - left, bottom - top);
  // For a side of 30 the ring is 2 wide, moved in by 1 to stay inside the box, and the dot is 15
  // across.
  const qreal line = std::max<qreal>(1.0, side / 15.0);
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing);
  painter_.setPen(QPen(Qt::black, line));
  painter_.setBrush(Qt::white);
  const QRectF box(left, top, side, side);
  painter_.drawEllipse(box.adjusted(line / 2, line / 2, -line / 2, -line / 2));
  if (checked) {
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(Qt::black);
    const qreal inset = side / 4.0;
    painter_.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
  }
  painter_.restore();
}

// The base only binds its reference here: page_ is constructed after it.
QtPageSurface::QtPageSurface(QPagedPaintDevice& device, std::function<void(const QString&)> nameJob)
    : QtPainterSurface(page_), device_(device), nameJob_(std::move(nameJob)) {}

QtPageSurface::~QtPageSurface() {
  // Ends a document left open; the device must still exist.
  if (page_.isActive()) page_.end();
}

bool QtPageSurface::BeginDocument(const std::string& jobName) {
  if (nameJob_) nameJob_(Q(jobName));
  return page_.begin(&device_);
}

bool QtPageSurface::EndDocument() {
  return page_.end();
}

}  // namespace pel
