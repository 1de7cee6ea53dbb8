#pragma once
// A surface that keeps every drawing call with the pen, font and colours in
// force at that moment, so a test reads the picture back as data.

#include <optional>
#include <string>
#include <vector>

#include "ui/Surface.h"

namespace pel::test {

enum class Draw { Line, Rectangle, Fill, Text, Marker };

struct DrawCall {
  Draw kind;
  int x1, y1, x2, y2;  // a text's corner is (x1, y1)
  std::string text;
  Pen pen;
  FontSpec font;
  Rgb textColour;
  std::optional<Rgb> textBackground;
  Rgb fill;      // Fill only
  bool checked;  // Marker only
};

class RecordingSurface : public Surface {
 public:
  explicit RecordingSurface(int dpiX = 96, int dpiY = 96) : dpiX_(dpiX), dpiY_(dpiY) {}

  int DpiX() const override { return dpiX_; }
  int DpiY() const override { return dpiY_; }
  void SetFont(const FontSpec& font) override { font_ = font; }
  void SetPen(const Pen& pen) override { pen_ = pen; }
  void SetTextColour(Rgb colour) override { textColour_ = colour; }
  void SetTextBackground(Rgb colour) override { textBackground_ = colour; }
  void Line(int x1, int y1, int x2, int y2) override { Add(Draw::Line, x1, y1, x2, y2); }
  void Rectangle(int l, int t, int r, int b) override { Add(Draw::Rectangle, l, t, r, b); }
  void Fill(int l, int t, int r, int b, Rgb colour) override {
    Add(Draw::Fill, l, t, r, b).fill = colour;
  }
  void Text(int x, int y, const std::string& text) override {
    Add(Draw::Text, x, y, x, y).text = text;
  }
  void RadioMarker(int l, int t, int r, int b, bool checked) override {
    Add(Draw::Marker, l, t, r, b).checked = checked;
  }
  bool BeginDocument(const std::string& jobName) override {
    jobs.push_back(jobName);
    return startJobs;
  }
  bool EndDocument() override {
    ++endedJobs;
    return true;
  }

  std::vector<DrawCall> Of(Draw kind) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  // The texts drawn with this wording.
  std::vector<DrawCall> Texts(const std::string& text) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls)
      if (c.kind == Draw::Text && c.text == text) out.push_back(c);
    return out;
  }
  // The text drawn with its corner at (x, y), or nullopt.
  std::optional<DrawCall> TextAt(int x, int y) const {
    for (const DrawCall& c : calls)
      if (c.kind == Draw::Text && c.x1 == x && c.y1 == y) return c;
    return std::nullopt;
  }

  std::vector<DrawCall> calls;
  std::vector<std::string> jobs;  // one name per job begun
  int endedJobs = 0;
  bool startJobs = true;  // false: the printer refuses the job

 private:
  DrawCall& Add(Draw kind, int x1, int y1, int x2, int y2) {
    calls.push_back(
        {kind, x1, y1, x2, y2, {}, pen_, font_, textColour_, textBackground_, {}, false});
    return calls.back();
  }

  int dpiX_, dpiY_;
  Pen pen_;
  FontSpec font_;
  Rgb textColour_;
  std::optional<Rgb> textBackground_;
};

// Hands a test's recorder to code that owns and releases the surface it is
// given, as the print dialog's printer is.
using BorrowedSurface = ForwardingSurface;

}  // namespace pel::test
