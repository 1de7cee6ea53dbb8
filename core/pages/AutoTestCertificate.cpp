/*
 * Lays one self-test run out on a single page and draws it through a Surface.
 * DrawAutoTestCertificate opens the job, has a CertificatePage draw the title, the identity lines,
 * the step table and the verdict from top to bottom, then closes the job. Positions are given in a
 * grid of 100 columns and 60 rows that is scaled to the surface's resolution. The run and the
 * texts are only read, through references that must outlive the drawing.
 */
#include "pages/AutoTestCertificate.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "text/Format.h"
#include "text/ToolTexts.h"

namespace pel {
namespace {

constexpr const char* kFamily = "Arial";
constexpr int kTitlePoints = 16;
constexpr int kHeadingPoints = 11;
constexpr int kTextPoints = 9;
constexpr int kVerdictPoints = 13;
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kHeadingShade{225, 225, 225};
constexpr int kFramePen = 4;
constexpr int kRulePen = 1;
// The grid code whose steps the inverter runs; its name is not translated.
constexpr const char* kGridCode = "CEI 0-21";
constexpr uint8_t kStepCount = 8;

// The page in rows of H / 60 and columns of W / 100.
constexpr int kRows = 60;

// What a column of the step table shows.
enum class Cell : uint8_t { Step, Limit, Test, Trip, Result };

struct Column {
  Cell cell;
  int left;   // in columns of the page
  int label;  // its heading: sTextV[4] entry, or -1 for sTestState[14]
};

// The left edges must rise from entry to entry: DrawSteps puts a separator one column left of each
// entry but the first, here at 29, 47, 64 and 80.
constexpr std::array<Column, 5> kColumns = {{
    {Cell::Step, 11, 8},
    {Cell::Limit, 30, 10},
    {Cell::Test, 48, 12},
    {Cell::Trip, 65, 14},
    {Cell::Result, 81, -1},
}};

// The identity lines: label and what follows it.
enum class Item : uint8_t { Serial, Model, Fw, Date, Time };
struct IdentityLine {
  Item item;
  bool fromPage;  // label from sTextV[4][index], otherwise from sTestState[index]
  int index;
};
constexpr std::array<IdentityLine, 5> kIdentity = {{
    {Item::Serial, true, 0},
    {Item::Model, true, 2},
    {Item::Fw, true, 4},
    {Item::Date, false, 10},
    {Item::Time, false, 11},
}};

// A caption of the window or the report ("Test Date    :  ", "TripValue:")
// as a heading: without its padding and colon.
std::string Label(const std::string& caption) {
  std::string s = caption;
  while (!s.empty() && (s.back() == ' ' || s.back() == ':')) s.pop_back();
  return s;
}

// Drops leading spaces, so that a verdict starts where its column does. A string of spaces alone
// gives an empty one; substr would throw on npos.
std::string TrimmedFront(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

class CertificatePage {
 public:
  CertificatePage(Surface& surface, const Texts& texts, const AutoTestRun& run)
      : s_(surface),
        t_(texts),
        run_(run),
        W_(static_cast<int>(210 * surface.DpiX() / 25.4)),
        H_(static_cast<int>(297 * surface.DpiY() / 25.4)) {}

  void Draw() {
    s_.SetTextColour(kBlack);
    Font(kTitlePoints);
    s_.Text(X(11), Y(3), CertificateJobName(t_, run_));
    Font(kHeadingPoints);
    s_.Text(X(11), Y(5), kGridCode);
    s_.SetPen({PenStyle::Solid, kFramePen, kBlack});
    s_.Line(X(10), Y(7), X(90), Y(7));

    DrawIdentity(Y(9));
    DrawSteps(Y(17));
  }

 private:
  int X(int column) const { return column * W_ / 100; }
  // Multiplies before dividing, which loses less than counting in Row() steps. On A4 at 600 dpi H_
  // is 7015, so Y(17) is 1987, while 17 * Row() would be 17 * 116 = 1972.
  int Y(int row) const { return row * H_ / kRows; }
  int Row() const { return H_ / kRows; }

  void Font(int points) {
    // The surface's font is set only on a change. points_ starts at 0, a size not used here, so
    // the first call goes through; a font set past this method would go unnoticed.
    if (points == points_) return;
    s_.SetFont({kFamily, points});
    points_ = points;
  }

  void DrawIdentity(int top) {
    Font(kTextPoints);
    for (size_t i = 0; i < kIdentity.size(); ++i) {
      const IdentityLine& line = kIdentity[i];
      const std::string& caption = line.fromPage ? t_.sTextV[4][static_cast<size_t>(line.index)]
                                                 : t_.sTestState[static_cast<size_t>(line.index)];
      const int y = top + static_cast<int>(i) * Row();
      s_.Text(X(11), y, Label(caption) + ":");
      s_.Text(X(30), y, ValueOf(line.item));
    }
  }

  std::string ValueOf(Item item) const {
    const LocalTime& t = run_.start;
    switch (item) {
      case Item::Serial:
        return run_.serial;
      case Item::Model:
        return run_.model;
      case Item::Fw:
        return run_.fw;
      case Item::Date:
        return Format("%02d/%02d/%04d", t.day, t.month, t.year);
      case Item::Time:
        return Format("%02d:%02d:%02d", t.hour, t.minute, t.second);
    }
    return {};
  }

  // The grid code's eight steps, then any further step the inverter named.
  std::vector<uint8_t> StepRows() const {
    std::vector<uint8_t> rows;
    for (uint8_t step = 1; step <= kStepCount; ++step) rows.push_back(step);
    // Records of steps 1 to 8 already have their row. A run with records for 1 to 3 and 12 gives
    // rows 1 to 8, then 12.
    for (const AutoTestStep& r : run_.steps)
      if (r.step > kStepCount) rows.push_back(r.step);
    return rows;
  }

  // The first record of the step, or null when the run has none. The pointer goes into run_.steps
  // and holds only while that vector is unchanged.
  const AutoTestStep* RecordOf(uint8_t step) const {
    const auto it = std::find_if(run_.steps.begin(), run_.steps.end(),
                                 [step](const AutoTestStep& r) { return r.step == step; });
    return it == run_.steps.end() ? nullptr : &*it;
  }

  std::string CellOf(Cell cell, uint8_t step, const AutoTestStep* record) const {
    // Comes before the null test because a step is named even without a record; the other cells
    // depend on one.
    if (cell == Cell::Step) return record ? record->title : StepTitle(t_, step);
    if (record == nullptr) {
      // A step with no record: the test ended before it, or the line failed
      // before the run could see it.
      if (cell != Cell::Result) return {};
      return t_.sToolText[run_.testEnded ? tooltext::kStepNotRun : tooltext::kReportStepNotRead];
    }
    switch (cell) {
      case Cell::Limit:
        return record->values.limit;
      case Cell::Test:
        return record->values.test;
      case Cell::Trip:
        return record->values.trip;
      case Cell::Result:
        return record->read ? TrimmedFront(record->verdict)
                            : t_.sToolText[tooltext::kReportStepNotRead];
      case Cell::Step:
        break;
    }
    return {};
  }

  void DrawSteps(int top) {
    const std::vector<uint8_t> rows = StepRows();
    const int rowHeight = 3 * Row() / 2;
    const int pad = Row() / 4;
    // One row more than the steps, for the heading. At 600 dpi rowHeight is 3 * 116 / 2 = 174, so
    // eight steps from top 1987 end at 1987 + 9 * 174 = 3553.
    const int bottom = top + static_cast<int>(rows.size() + 1) * rowHeight;

    s_.Fill(X(10), top, X(90), top + rowHeight, kHeadingShade);
    Font(kTextPoints);
    for (const Column& c : kColumns) {
      const std::string& caption =
          c.label < 0 ? t_.sTestState[14] : t_.sTextV[4][static_cast<size_t>(c.label)];
      s_.Text(X(c.left), top + pad, Label(caption));
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      // The heading takes the first row, hence i + 1. y is the row's upper edge, so the first
      // step's line also closes the heading.
      const int y = top + static_cast<int>(i + 1) * rowHeight;
      const AutoTestStep* record = RecordOf(rows[i]);
      for (const Column& c : kColumns) {
        const std::string cell = CellOf(c.cell, rows[i], record);
        if (!cell.empty()) s_.Text(X(c.left), y + pad, cell);
      }
      s_.SetPen({PenStyle::Solid, kRulePen, kBlack});
      s_.Line(X(10), y, X(90), y);
    }
    s_.SetPen({PenStyle::Solid, kRulePen, kBlack});
    // Starts at 1 because the left edge of the first column is part of the frame.
    for (size_t c = 1; c < kColumns.size(); ++c)
      s_.Line(X(kColumns[c].left - 1), top, X(kColumns[c].left - 1), bottom);
    s_.SetPen({PenStyle::Solid, kFramePen, kBlack});
    s_.Line(X(10), top, X(90), top);
    s_.Line(X(10), bottom, X(90), bottom);
    s_.Line(X(10), top, X(10), bottom);
    s_.Line(X(90), top, X(90), bottom);

    // The overall verdict, as the page showed it.
    Font(kVerdictPoints);
    const int verdictY = bottom + 2 * Row();
    s_.Text(X(11), verdictY, Label(t_.sTextV[4][6]) + ":");
    s_.Text(X(30), verdictY, run_.verdict);
    if (run_.reportIncomplete) {
      Font(kTextPoints);
      s_.Text(X(30), verdictY + 2 * Row(), t_.sToolText[tooltext::kReportIncomplete]);
    }
  }

  Surface& s_;
  const Texts& t_;
  const AutoTestRun& run_;
  int W_, H_;
  int points_ = 0;
};

}  // namespace

std::string CertificateJobName(const Texts& texts, const AutoTestRun& run) {
  // The serial goes in as read, while ReportFilePath replaces separators and control characters in
  // it, so for such a serial this name and the report's differ.
  return texts.sTestState[7] + run.serial;
}

bool DrawAutoTestCertificate(Surface& surface, const Texts& texts, const AutoTestRun& run) {
  // When the job does not start, nothing is drawn and EndDocument is not called.
  if (!surface.BeginDocument(CertificateJobName(texts, run))) return false;
  CertificatePage(surface, texts, run).Draw();
  return surface.EndDocument();
}

}  // namespace pel
