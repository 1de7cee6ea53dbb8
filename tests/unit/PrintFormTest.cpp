// The printed record on a recording surface at 600 dpi: the page measures,
// the frames of the blocks in both grid codes, the texts at their rows and
// columns, the markers, the chart's place, and the Print button's order.

#include <gtest/gtest.h>

#include <tuple>

#include "gridform/PrintForm.h"
#include "support/FormRig.h"
#include "support/RecordingSurface.h"

namespace pel::test {
namespace {

// Records the draw calls of a printed A4 page and compares them, dot for dot, with literal
// coordinates. FilledRecord supplies the data, Print runs PrintForm on a fresh surface, and Frames
// and At pull rectangles and texts back out of the recording. The PrintForm tests call the drawing
// code directly, while the PrintButton and SaveAsPdf tests go through a FormRig whose fake dialogs
// and surfaces decide whether a job starts. Because the expected positions are plain numbers, a
// change to the page measures moves nearly every table here.
constexpr Rgb kBlack{0, 0, 0};

// A record as the form holds it after a read.
FormData FilledRecord() {
  FormData d;
  d.FieldText[0] = "Demo";
  d.FieldText[1] = "PEL0012345";
  d.FieldText[2] = "1 / RS232-COM1";
  d.FieldText[3] = "80";
  d.FieldText[35] = "3.20";
  // The first four are the P/PEmax percentages of P1 to P4 (fields 4 to 7), the last four their PF
  // values (fields 8 to 11). P4 is therefore fields 7 and 11: 100 % at 0.9.
  const char* points[] = {"1", "20", "50", "100", "1", "1", "1", "0.9"};
  for (int i = 0; i < 8; ++i) d.FieldText[static_cast<size_t>(4 + i)] = points[i];
  // Strings, not literals, before the numbers: g++ 12 at -O3 warns of an
  // overlap (-Wrestrict) there that cannot happen.
  for (int i = 12; i <= 19; ++i)
    d.FieldText[static_cast<size_t>(i)] = std::string("v") + std::to_string(i);
  // Each text carries its own field index, so a swapped column or row shows in the failure: "t36"
  // must stand beside "v12", the first protection row.
  for (int i = 36; i <= 43; ++i)
    d.FieldText[static_cast<size_t>(i)] = std::string("t") + std::to_string(i);
  d.FieldText[20] = "195.5";
  d.FieldText[21] = "253.0";
  d.FieldText[22] = "47.50";
  d.FieldText[23] = "50.05";
  d.FieldText[24] = "30";
  d.FieldText[34] = "0.95";
  // Selects "overexcited" for the 0.95 line. ComboSel[9] is left alone, which the tests rely on to
  // see "Disable" as the SPI status.
  d.ComboSel[6] = 1;
  d.ModeRadio[2] = 1;
  d.CheckState[1] = 1;
  // Must follow the field assignments, because the chart's points are derived from the texts. A
  // test that changes a point afterwards has to call it again.
  ComputeCurvePoints(d);
  return d;
}

// EXPECT rather than ASSERT, since a fatal assertion cannot return from a function with a result.
// A failed print is reported and the page still goes back to the caller.
RecordingSurface Print(const FormData& data, uint8_t mode, const Texts& texts = BuiltInTexts()) {
  RecordingSurface page(600, 600);
  EXPECT_TRUE(PrintForm(page, {data, texts, mode, "Varnholt"}));
  return page;
}

struct Box {
  int l, t, r, b;
  friend bool operator==(const Box&, const Box&) = default;
};

// Checks the pen on the way and keeps the drawing order, so callers compare position and sequence
// at once. Any further Rectangle call on the page would appear here as an extra frame.
std::vector<Box> Frames(const RecordingSurface& page) {
  std::vector<Box> out;
  for (const DrawCall& c : page.Of(Draw::Rectangle)) {
    EXPECT_EQ(c.pen, (Pen{PenStyle::Solid, 6, kBlack}));
    out.push_back({c.x1, c.y1, c.x2, c.y2});
  }
  return out;
}

// The wording of the text at (x, y), or "(none)".
std::string At(const RecordingSurface& page, int x, int y) {
  // A text drawn with empty wording gives "", a place where nothing was drawn gives "(none)".
  // ListValuesWithoutAnItemPrintNothing depends on that difference.
  const std::optional<DrawCall> c = page.TextAt(x, y);
  return c ? c->text : "(none)";
}

TEST(PrintForm, MeasuresOfASixHundredDpiPage) {
  // The measures are truncated to whole dots: 210 mm at 600 dpi is 4960.6, which gives W = 4960,
  // and 297 mm is 7015.7, which gives H = 7015.
  const PageMeasures m = MeasurePage(600, 600);
  EXPECT_EQ(std::tie(m.W, m.H, m.u, m.b, m.q, m.e, m.X, m.L, m.R, m.s),
            std::make_tuple(4960, 7015, 100, 49, 25, 12, 620, 551, 4408, 5));
  EXPECT_EQ(m.Y(3), 300);
  // Row 57 is at 5712, not at 57 * u = 5700. Y has to scale before it truncates; multiplying the
  // rounded u would let the lower rows drift upwards.
  EXPECT_EQ(m.Y(57), 5712);
  EXPECT_EQ(m.Y(62), 6213);
  // Each axis from its own resolution.
  const PageMeasures wide = MeasurePage(1200, 600);
  EXPECT_EQ(std::tie(wide.W, wide.H, wide.b, wide.s), std::make_tuple(9921, 7015, 99, 11));
}

TEST(PrintForm, FramesOfTheBlocksForEachGridCode) {
  // Each top is the heading's row less q, and each height a whole number of u plus q. The first
  // block has 601 - 25 = 576 and 576 + 5 * 100 + 25 = 1101. The next starts at 1102 - 25 = 1077,
  // so neighbouring frames overlap slightly.
  const std::vector<Box> vde = {{551, 576, 4408, 1101},
                                {551, 1077, 4408, 2702},
                                {551, 2680, 4408, 3005},
                                {551, 2981, 4408, 5706},
                                {551, 5687, 4408, 6212}};
  EXPECT_EQ(Frames(Print(FilledRecord(), formmode::kVde)), vde);
  const std::vector<Box> cei = {{551, 576, 4408, 1101},  {551, 1077, 4408, 2702},
                                {551, 2680, 4408, 3005}, {551, 2981, 4408, 5706},
                                {551, 5687, 4408, 6212}, {551, 6188, 4408, 6713}};
  EXPECT_EQ(Frames(Print(FilledRecord(), formmode::kCei)), cei);

  // Row 57 holds the signature line in VDE. In CEI the "Other Setting" block takes that row and
  // pushes the signature line down to row 62, at 6213.
  const RecordingSurface page = Print(FilledRecord(), formmode::kVde);
  EXPECT_EQ(At(page, 620, 5712), "Locus, date, created, stamp, verifies:");
  EXPECT_EQ(page.TextAt(620, 5712)->font, (FontSpec{"Arial", 8}));
  EXPECT_TRUE(page.Texts("Other Setting").empty());
  const RecordingSurface cei0 = Print(FilledRecord(), formmode::kCei);
  EXPECT_EQ(At(cei0, 620, 5712), "Other Setting");
  EXPECT_EQ(At(cei0, 620, 6213), "Locus, date, created, stamp, verifies:");
}

TEST(PrintForm, HeaderRuleAndHeadings) {
  const RecordingSurface page = Print(FilledRecord(), formmode::kVde);
  const DrawCall company = page.TextAt(620, 300).value();
  EXPECT_EQ(company.text, "Varnholt");
  EXPECT_EQ(company.font, (FontSpec{"Arial", 22}));
  EXPECT_EQ(company.textColour, (Rgb{0, 180, 0}));
  const DrawCall title = page.TextAt(2480, 300).value();
  EXPECT_EQ(title.text, "Project Layout");
  EXPECT_EQ(title.textColour, kBlack);
  // Takes the first line recorded, so the header rule has to be drawn before any other line on the
  // page.
  const DrawCall rule = page.Of(Draw::Line).at(0);
  EXPECT_EQ(std::tie(rule.x1, rule.y1, rule.x2, rule.y2), std::make_tuple(551, 501, 4408, 501));
  EXPECT_EQ(rule.pen, (Pen{PenStyle::Solid, 6, kBlack}));
  const struct {
    int y;
    const char* heading;
  } headings[] = {{601, "Inverter"},
                  {1102, "Settings for the NA-Protection"},
                  {2705, "Active power settings"},
                  {3006, "Reactive power settings"}};
  for (const auto& h : headings) {
    EXPECT_EQ(At(page, 620, h.y), h.heading);
    EXPECT_EQ(page.TextAt(620, h.y)->font, (FontSpec{"Arial", 11}));
  }
}

TEST(PrintForm, LabelsAndValuesAtTheirRowsAndColumns) {
  // CEI is used because the LVFRT row at the end of the table belongs to the block that VDE does
  // not print.
  const RecordingSurface page = Print(FilledRecord(), formmode::kCei);
  // Labels at T + r u in 8 point, values at T + e + r u in 7 point.
  const struct {
    // Worked example for "v12": the block's heading is at 1102, so row 4 has its label at 1102 + 4
    // * 100 = 1502 and its value e = 12 lower, at 1514. The column is X + 36b = 620 + 36 * 49 =
    // 2384.
    int x, y;
    const char* text;
    int points;
  } texts[] = {
      {669, 701, "Project name:", 8},
      {1600, 713, "Demo", 7},
      {669, 801, "Serial nomber:", 8},
      {1600, 813, "PEL0012345", 7},
      {1600, 913, "1 / RS232-COM1", 7},
      {718, 1202, "SPI Enable Status:", 8},
      {2384, 1214, "Disable", 7},
      {2384, 1314, "Disable", 7},
      {669, 1402, "Switch-Off limits:", 8},
      {2384, 1402, "Value", 8},
      {2678, 1402, "Timeout(ms)", 8},
      {718, 1502, "Voltage decrease protection (U<)(V):", 8},
      {2384, 1514, "v12", 7},
      {2776, 1514, "t36", 7},
      {2384, 1814, "v15", 7},
      {669, 2302, "Restart limits:", 8},
      {718, 2402, "Voltage (V):", 8},
      {2384, 2402, "more than", 8},
      {3070, 2402, "and less than", 8},
      {2776, 2414, "195.5", 7},
      {3560, 2414, "253.0", 7},
      {2776, 2514, "47.50", 7},
      {3560, 2514, "50.05", 7},
      {669, 2805, "Active power settings:", 8},
      {2090, 2817, "80%", 7},
      {2286, 2817, ";", 7},
      {2335, 2817, "3.20kW", 7},
      {767, 3106, "6kW System", 8},
      {767, 3206, "User  Full Load PF Model", 8},
      {2776, 3318, "30", 7},
      {3168, 3318, "underexcited", 7},
      {2776, 3418, "0.95", 7},
      {3168, 3418, "overexcited", 7},
      {767, 3806, "PF - P/Pmax(%) curve:", 8},
      {865, 4006, "User define charcteristic curve:", 8},
      {1404, 4206, "P1:", 8},
      {1600, 4206, "P/PEmax =", 8},
      {2188, 4206, "%", 8},
      {2384, 4206, "PF = ", 8},
      {1992, 4218, "1", 7},
      {1992, 4518, "100", 7},
      {2776, 4518, "0.9", 7},
      {3168, 4518, "underexcited", 7},
      {718, 5812, "LVFRT Enable Status:", 8},
      {2384, 5824, "Disable", 7},
  };
  for (const auto& t : texts) {
    const std::optional<DrawCall> c = page.TextAt(t.x, t.y);
    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(c) << t.text << " at " << t.x << "," << t.y;
    EXPECT_EQ(c->text, t.text);
    EXPECT_EQ(c->font, (FontSpec{"Arial", t.points})) << t.text;
  }
}

TEST(PrintForm, ProtectionRowsByGridCodeAndSpi) {
  // Rows 4 + k of the protection block: label at X + 2b, value at X + 36b.
  auto row = [](const RecordingSurface& page, int k) {
    return std::make_pair(page.TextAt(718, 1502 + 100 * k).has_value(),
                          page.TextAt(2384, 1514 + 100 * k).has_value());
  };
  FormData spiOn = FilledRecord();
  spiOn.ComboSel[9] = 1;
  const struct {
    const char* name;
    uint8_t mode;
    FormData data;
    // Index k stands for row 4 + k, so the zeros at k = 2, 6 and 7 are rows 6, 10 and 11.
    bool label[8], value[8];
  } cases[] = {
      {"VDE leaves rows 6, 10 and 11 empty",
       formmode::kVde,
       FilledRecord(),
       {1, 1, 0, 1, 1, 1, 0, 0},
       {1, 1, 0, 1, 1, 1, 0, 0}},
      {"CEI with SPI off prints rows 5, 6, 10, 11 without values",
       formmode::kCei,
       FilledRecord(),
       {1, 1, 1, 1, 1, 1, 1, 1},
       {1, 0, 0, 1, 1, 1, 0, 0}},
      {"CEI with SPI on prints every value",
       formmode::kCei,
       spiOn,
       {1, 1, 1, 1, 1, 1, 1, 1},
       {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    const RecordingSurface page = Print(c.data, c.mode);
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(row(page, k), std::make_pair(c.label[k], c.value[k])) << c.name << ", k = " << k;
      // The trip time goes with its value.
      EXPECT_EQ(page.TextAt(2776, 1514 + 100 * k).has_value(), c.value[k]) << c.name;
    }
  }
  EXPECT_EQ(At(Print(spiOn, formmode::kCei), 2384, 1214), "Enable");
}

TEST(PrintForm, MarkersShowTheFlags) {
  FormData d = FilledRecord();
  // Flags 3 and 5 are set together: one checks the curve's own marker at 3825, the other the
  // user-defined choice nested under it at 4025.
  d.ModeRadio = {0, 0, 0, 1, 0, 1, 0, 0};  // user-defined curve: 4203 and 4205
  d.CheckState[1] = 0;
  const RecordingSurface page = Print(d, formmode::kVde);
  const struct {
    int left, top;
    bool checked;
  } markers[] = {{679, 3125, false}, {679, 3225, false}, {679, 3325, false}, {679, 3425, false},
                 {679, 3525, false}, {679, 3825, true},  {777, 3925, false}, {777, 4025, true}};
  // Markers are matched by drawing order, top to bottom, so the indices used further down (0, 1
  // and 5) hold only while that order stays. The size check guards the table lookup in the loop.
  const std::vector<DrawCall> drawn = page.Of(Draw::Marker);
  ASSERT_EQ(drawn.size(), std::size(markers));
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(
        std::tie(drawn[i].x1, drawn[i].y1, drawn[i].x2, drawn[i].y2),
        std::make_tuple(markers[i].left, markers[i].top, markers[i].left + 30, markers[i].top + 30))
        << "marker " << i;
    EXPECT_EQ(drawn[i].checked, markers[i].checked) << "marker " << i;
  }
  d.CheckState[1] = 1;
  d.ModeRadio = {0, 0, 0, 0, 0, 0, 0, 1};
  const std::vector<DrawCall> other = Print(d, formmode::kVde).Of(Draw::Marker);
  EXPECT_TRUE(other[0].checked);
  EXPECT_TRUE(other[1].checked);
  EXPECT_FALSE(other[5].checked);
}

TEST(PrintForm, ChartLiesInTheReactivePowerBlockAtPageScale) {
  FormData d = FilledRecord();
  d.FieldText[5] = "0";  // P2 not right of P1: P2..P4 printed as typed, not charted
  ComputeCurvePoints(d);
  const RecordingSurface page = Print(d, formmode::kVde);
  const DrawCall field = page.Of(Draw::Fill).at(0);
  // The field starts one row below P4's values, at 4518 + 100 = 4618, and ends at 4618 + 980 =
  // 5598, inside the block's lower edge at 5706.
  EXPECT_EQ(std::tie(field.x1, field.y1, field.x2, field.y2),
            std::make_tuple(1240, 4618, 1240 + 2499, 4618 + 980));
  EXPECT_EQ(page.calls.back().kind, Draw::Text);  // the chart comes last
  // The table's row labels read "P1:" with a colon, so the bare "P1" is the chart's own label. It
  // stops there because P2 at 0 is left of P1 at 1.
  EXPECT_EQ(page.Texts("P1").size(), 1u);
  EXPECT_TRUE(page.Texts("P2").empty());
  EXPECT_EQ(At(page, 1992, 4318), "0");
  EXPECT_EQ(At(page, 1992, 4418), "50");
}

TEST(PrintForm, JobNameAndTheStandardCurveOfTheGridCode) {
  FormData d = FilledRecord();
  RecordingSurface vde(600, 600);
  ASSERT_TRUE(PrintForm(vde, {d, BuiltInTexts(), formmode::kVde, "Varnholt"}));
  // The job name is the title, a space and the serial number. The space stays when the serial
  // number is empty, as the unnamed job below shows.
  EXPECT_EQ(vde.jobs, std::vector<std::string>{"Project Layout PEL0012345"});
  EXPECT_EQ(vde.endedJobs, 1);
  EXPECT_EQ(At(vde, 865, 3906), "Standard VDE AR-N 4105 charcteristic curve");
  // A CEI 0-21 record names the CEI curve, as its window does.
  EXPECT_EQ(At(Print(d, formmode::kCei), 865, 3906), "Standard CEI 0-21 charcteristic curve");

  d.FieldText[1].clear();
  RecordingSurface unnamed(600, 600);
  PrintForm(unnamed, {d, BuiltInTexts(), formmode::kVde, "Varnholt"});
  EXPECT_EQ(unnamed.jobs, std::vector<std::string>{"Project Layout "});

  RecordingSurface refused(600, 600);
  // A surface that will not start a job must end PrintForm before anything is drawn.
  refused.startJobs = false;
  EXPECT_FALSE(PrintForm(refused, {d, BuiltInTexts(), formmode::kVde, "Varnholt"}));
  EXPECT_TRUE(refused.calls.empty());
}

TEST(PrintForm, ListValuesWithoutAnItemPrintNothing) {
  FormData d = FilledRecord();
  // Neither index has a list item. The text is still drawn, but with empty wording, so At gives ""
  // and not "(none)".
  d.ComboSel[6] = 7;  // a kind the list has no item for
  d.ComboSel[9] = 200;
  const RecordingSurface page = Print(d, formmode::kCei);
  EXPECT_EQ(At(page, 3168, 3418), "");
  EXPECT_EQ(At(page, 2384, 1214), "");
}

TEST(PrintForm, PrintedInTheWindowsLanguage) {
  Texts german = BuiltInTexts();
  german.PrintView[29] = "Projektlayout";
  german.PrintText[0] = "Projektname:";
  german.PrintView[0] = "untererregt";
  const RecordingSurface page = Print(FilledRecord(), formmode::kVde, german);
  EXPECT_EQ(At(page, 2480, 300), "Projektlayout");
  EXPECT_EQ(At(page, 669, 701), "Projektname:");
  EXPECT_EQ(At(page, 3168, 3318), "untererregt");
  // The job name takes its title from the same text entry as the page heading, so it is translated
  // too.
  EXPECT_EQ(page.jobs.at(0), "Projektlayout PEL0012345");
}

// The Print button: the dialog first, then the form's fields as they stand.
TEST(PrintButton, PrintsWhatTheFieldsShowAfterTheDialog) {
  FormRig rig;
  RecordingSurface printer(600, 600);
  rig.ui.printer = &printer;
  rig.Type(1, "PEL0099999");  // typed, not yet taken into the form data
  rig.form.OnButton(formid::kPrint);
  EXPECT_EQ(rig.ui.printDialogs, 1);
  EXPECT_EQ(printer.jobs, std::vector<std::string>{"Project Layout PEL0099999"});
  EXPECT_EQ(printer.endedJobs, 1);
  EXPECT_EQ(At(printer, 1600, 813), "PEL0099999");
  EXPECT_EQ(At(printer, 1600, 913), "1 / RS232-COM1");
  EXPECT_TRUE(rig.ui.messages.empty());
}

TEST(PrintButton, CancelledDialogPrintsAndReadsNothing) {
  FormRig rig;
  rig.Type(1, "PEL0099999");
  // No printer is set in the rig, which stands for the cancelled dialog. OnPrint must ask before
  // it reads the fields, or the typed serial number would already be in the form data.
  EXPECT_FALSE(rig.form.OnPrint());
  EXPECT_EQ(rig.ui.printDialogs, 1);
  EXPECT_EQ(rig.form.data.FieldText[1], "");  // ReadForm did not run
}

TEST(PrintButton, RefusedJobIsReported) {
  FormRig rig;
  RecordingSurface printer(600, 600);
  printer.startJobs = false;
  rig.ui.printer = &printer;
  EXPECT_FALSE(rig.form.OnPrint());
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(rig.ui.messages[0].caption, "Error");
  // The message names the job that was refused. It ends in a space because no serial number was
  // entered.
  EXPECT_EQ(rig.ui.messages[0].text, "Project Layout ");
}

TEST(SaveAsPdf, WritesThePageToTheFileChosen) {
  const struct {
    const char* answer;
    // The suffix is added only where it is missing, and the comparison ignores case: "Site.PDF"
    // keeps its spelling.
    const char* path;
  } cases[] = {{"/tmp/site", "/tmp/site.pdf"}, {"/tmp/Site.PDF", "/tmp/Site.PDF"}};
  for (const auto& c : cases) {
    // A new rig for each case, so that the recorded filters and paths hold just that case's entry.
    FormRig rig;
    RecordingSurface pdf(600, 600);
    rig.ui.pdf = &pdf;
    rig.save.answer = c.answer;
    EXPECT_TRUE(rig.form.OnSavePdf());
    EXPECT_EQ(rig.save.filters, std::vector<std::string>{"PDF(*.pdf)"});
    EXPECT_EQ(rig.ui.pdfPaths, std::vector<std::string>{c.path});
    EXPECT_EQ(pdf.endedJobs, 1);
    EXPECT_EQ(pdf.Texts("Project Layout").size(), 1u);
  }
}

TEST(SaveAsPdf, CancelAndUnwritableFile) {
  FormRig rig;
  EXPECT_FALSE(rig.form.OnSavePdf());  // the save dialog cancelled
  EXPECT_TRUE(rig.ui.pdfPaths.empty());
  EXPECT_TRUE(rig.ui.messages.empty());

  // Calls SavePdf directly to get past the dialog. With no pdf surface set, the file cannot be
  // opened, and the message must carry the path as text and the reason as detail.
  EXPECT_FALSE(rig.form.SavePdf("/nowhere/record.pdf"));
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(rig.ui.messages[0].text, "/nowhere/record.pdf");
  EXPECT_EQ(rig.ui.messages[0].caption, "Error");
  EXPECT_EQ(rig.ui.messages[0].detail, "Permission denied");
}

}  // namespace
}  // namespace pel::test
