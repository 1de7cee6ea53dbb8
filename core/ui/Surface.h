#pragma once
// A drawing surface in device units (y grows downward): the form window, a
// printer page, a PDF page or a recorder in a test. The chart and the printed
// record are drawn through it, so one drawing serves every output.

#include <cstdint>
#include <string>

namespace pel {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class PenStyle : uint8_t { Solid, Dotted };

struct Pen {
  PenStyle style = PenStyle::Solid;
  int width = 1;  // device units
  Rgb colour;
  friend bool operator==(const Pen&, const Pen&) = default;
};

// A font by its family and size in points; the surface converts the points
// for its own resolution.
struct FontSpec {
  std::string family;
  int points = 0;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

class Surface {
 public:
  virtual ~Surface() = default;

  // Pixels per inch across and down.
  virtual int DpiX() const = 0;
  virtual int DpiY() const = 0;

  virtual void SetFont(const FontSpec& font) = 0;
  virtual void SetPen(const Pen& pen) = 0;
  virtual void SetTextColour(Rgb colour) = 0;
  // From now on every text is drawn on a box of this colour; until the first
  // call texts are drawn over whatever lies behind them.
  virtual void SetTextBackground(Rgb colour) = 0;

  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  // A frame with the pen, its inside filled with the surface's default brush
  // (white, as on paper).
  virtual void Rectangle(int left, int top, int right, int bottom) = 0;
  // Fills left..right-1 by top..bottom-1; no frame.
  virtual void Fill(int left, int top, int right, int bottom, Rgb colour) = 0;
  // A UTF-8 text with the top-left corner of its cell at (x, y).
  virtual void Text(int x, int y, const std::string& text) = 0;
  // A radio button's marker in the given box: an empty circle, or a filled one.
  virtual void RadioMarker(int left, int top, int right, int bottom, bool checked) = 0;

  // A page surface starts and ends its one-page job here; a window has none.
  // False when the job could not be started or finished.
  virtual bool BeginDocument(const std::string& jobName) {
    (void)jobName;
    return true;
  }
  virtual bool EndDocument() { return true; }
};

// Hands every call on to the surface it was given: the base of a surface that
// owns what it draws on (a printer, a PDF file) and adds only its own document
// steps.
class ForwardingSurface : public Surface {
 public:
  explicit ForwardingSurface(Surface& to) : to_(to) {}

  int DpiX() const override { return to_.DpiX(); }
  int DpiY() const override { return to_.DpiY(); }
  void SetFont(const FontSpec& font) override { to_.SetFont(font); }
  void SetPen(const Pen& pen) override { to_.SetPen(pen); }
  void SetTextColour(Rgb colour) override { to_.SetTextColour(colour); }
  void SetTextBackground(Rgb colour) override { to_.SetTextBackground(colour); }
  void Line(int x1, int y1, int x2, int y2) override { to_.Line(x1, y1, x2, y2); }
  void Rectangle(int left, int top, int right, int bottom) override {
    to_.Rectangle(left, top, right, bottom);
  }
  void Fill(int left, int top, int right, int bottom, Rgb colour) override {
    to_.Fill(left, top, right, bottom, colour);
  }
  void Text(int x, int y, const std::string& text) override { to_.Text(x, y, text); }
  void RadioMarker(int left, int top, int right, int bottom, bool checked) override {
    to_.RadioMarker(left, top, right, bottom, checked);
  }
  bool BeginDocument(const std::string& jobName) override { return to_.BeginDocument(jobName); }
  bool EndDocument() override { return to_.EndDocument(); }

 private:
  Surface& to_;
};

}  // namespace pel
