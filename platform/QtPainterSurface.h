#pragma once
// The core's Surface on a QPainter: the form window in its paint event, a
// printer page or a PDF page. Fonts are sized in pixels from the device's
// resolution, so that a point is a point on every device, and the families
// are named explicitly: the offscreen platform and a PDF have no fallback
// of their own that is sure to hold Latin and Chinese glyphs.

#include <QColor>
#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <functional>
#include <optional>

#include "ui/Surface.h"

namespace pel {

// Arial where it is installed, else the fonts the set-up scripts install:
// Liberation Sans (Arial's metrics), DejaVu Sans, WenQuanYi Micro Hei for Chinese.
QFont SurfaceFont(const FontSpec& wanted, int dpiY);

class QtPainterSurface : public Surface {
 public:
  // Draws with `painter`, which must be active whenever anything is drawn.
  explicit QtPainterSurface(QPainter& painter);

  int DpiX() const override;
  int DpiY() const override;
  void SetFont(const FontSpec& font) override;
  void SetPen(const Pen& pen) override;
  void SetTextColour(Rgb colour) override;
  void SetTextBackground(Rgb colour) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void Rectangle(int left, int top, int right, int bottom) override;
  void Fill(int left, int top, int right, int bottom, Rgb colour) override;
  void Text(int x, int y, const std::string& text) override;
  void RadioMarker(int left, int top, int right, int bottom, bool checked) override;

 protected:
  QPainter& painter_;

 private:
  QPaintDevice* Device() const;

  QFont font_;
  QPen pen_;
  QColor textColour_{Qt::black};
  std::optional<QColor> textBackground_;
};

// A one-page job on a printer or a PDF writer: the job is named and the
// painter begun when the core begins the document, and ended with it.
class QtPageSurface : public QtPainterSurface {
 public:
  // `nameJob` gives the device the job's name before the painter begins.
  QtPageSurface(QPagedPaintDevice& device, std::function<void(const QString&)> nameJob);
  ~QtPageSurface() override;

  int DpiX() const override { return device_.logicalDpiX(); }
  int DpiY() const override { return device_.logicalDpiY(); }
  bool BeginDocument(const std::string& jobName) override;
  bool EndDocument() override;

 private:
  QPainter page_;
  QPagedPaintDevice& device_;
  std::function<void(const QString&)> nameJob_;
};

}  // namespace pel
