// The printed record as a PDF and the window's chart, drawn by the Qt
// surfaces: a record read from the simulator, saved as PDF in English and
// Chinese under both grid codes, read back as text and font list by poppler
// and rendered to PNG under the build directory for a person to look at.

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "CurveChartPainter.h"
#include "PdfPage.h"
#include "support/FormRig.h"
#include "text/LanguageFile.h"

namespace pel::test {
namespace {

QString Out(const QString& name) {
  const QDir out(QStringLiteral(PELLATOR_SCREENSHOT_DIR));
  out.mkpath(QStringLiteral("."));
  return out.filePath(name);
}

// The standard output of a poppler tool, or nullopt when it is missing or fails.
std::optional<std::string> Poppler(const QString& tool, const QStringList& args) {
  if (QStandardPaths::findExecutable(tool).isEmpty()) return std::nullopt;
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return std::nullopt;
  return p.readAllStandardOutput().toStdString();
}

// A record as a technician has it after a read: identity, limits, a user curve.
void FillInverter(FormRig& rig) {
  rig.SetRegister(43, 150);
  rig.SetRegister(73, 200);
  rig.sim.inverter().SetText(sim::Bank::Holding, 69, "AB01");
  rig.sim.inverter().SetText(sim::Bank::Holding, 23, "PEL0012345");
  rig.SetRegister(3, 80);
  rig.sim.inverter().Set32(sim::Bank::Holding, 6, 46000);
  rig.SetRegister(99, 3);  // the user's curve: PF 1 to 50 %, 0.95 overexcited at 100 %
  const uint16_t points[] = {10, 0, 30, 0, 50, 0, 100, 19500};
  for (uint16_t i = 0; i < 8; ++i) rig.SetRegister(static_cast<uint16_t>(90 + i), points[i]);
  rig.SetRegister(1, 1);  // SPI enabled: every protection value is printed
}

TEST(PrintRecord, PdfOfAFilledRecordInEachLanguageAndGridCode) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "poppler-utils is not installed (scripts/install-deps.sh installs it)";
  const struct {
    uint8_t mode;
    const char* code;
    uint8_t language;
    const char* lang;
  } cases[] = {{formmode::kVde, "vde", 0, "en"},
               {formmode::kCei, "cei", 0, "en"},
               {formmode::kVde, "vde", 3, "zh"},
               {formmode::kCei, "cei", 3, "zh"}};
  for (const auto& c : cases) {
    const std::string name = std::string("record-") + c.code + "-" + c.lang;
    SCOPED_TRACE(name);
    FormRig rig(c.mode);
    if (c.language != 0) {
      ASSERT_TRUE(LoadLanguage(rig.texts, PELLATOR_SOURCE_DIR "/lang", c.language));
      rig.form.OnInitDialog();  // the form opened in that language
    }
    FillInverter(rig);
    ASSERT_GT(rig.Read(), 0);
    ASSERT_EQ(rig.form.Outcome().run, FormRun::Succeeded);

    const QString pdf = Out(QString::fromStdString(name + ".pdf"));
    std::string reason;
    const std::unique_ptr<Surface> page = MakePdfPage(pdf.toStdString(), reason);
    ASSERT_TRUE(page) << reason;
    rig.ui.pdf = page.get();
    ASSERT_TRUE(rig.form.SavePdf(pdf.toStdString()));
    EXPECT_TRUE(rig.ui.messages.empty());

    const std::optional<std::string> info = Poppler(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info);
    const QString infoText = QString::fromStdString(*info);
    EXPECT_TRUE(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << *info;
    EXPECT_TRUE(infoText.contains(QStringLiteral("(A4)"))) << *info;
    // The job's name is the document's title.
    EXPECT_NE(info->find(rig.texts.PrintView[29] + " PEL0012345"), std::string::npos) << *info;

    const std::optional<std::string> text = Poppler(QStringLiteral("pdftotext"), {pdf, "-"});
    ASSERT_TRUE(text);
    const Texts& t = rig.texts;
    const FormData& d = rig.form.data;
    std::vector<std::string> expected = {"Varnholt",
                                         t.PrintView[29],
                                         t.PrintView[9],
                                         t.PrintView[12],
                                         t.PrintView[10],
                                         t.PrintView[11],
                                         t.PrintView[33],
                                         t.PrintText[0],
                                         t.PrintText[20],
                                         t.PrintText[24],
                                         t.PrintText[33],
                                         "PEL0012345",
                                         d.FieldText[12],
                                         d.FieldText[16],
                                         d.FieldText[36],
                                         d.FieldText[3] + t.PrintText[36],
                                         d.FieldText[35] + t.PrintText[37],
                                         t.PrintView[14],
                                         "P1",
                                         "P4",
                                         "100%,0.95",
                                         "10%,1.00",
                                         t.PrintView[1]};
    if (c.mode == formmode::kCei) {
      expected.push_back(t.PrintView[13]);
      expected.push_back(t.PrintText[38]);
      expected.push_back(t.PrintView[32]);
    }
    for (const std::string& e : expected) {
      ASSERT_FALSE(e.empty());
      EXPECT_NE(text->find(e), std::string::npos) << "missing \"" << e << "\"";
    }
    if (c.mode == formmode::kVde) {
      EXPECT_EQ(text->find(t.PrintView[13]), std::string::npos);
    }

    // Every font is in the file; a Chinese record carries a CJK font.
    const std::optional<std::string> fonts = Poppler(QStringLiteral("pdffonts"), {pdf});
    ASSERT_TRUE(fonts);
    const QStringList rows = QString::fromStdString(*fonts).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(rows.isEmpty());
    for (const QString& row : rows) {
      const QStringList cols = row.simplified().split(u' ');
      ASSERT_GE(cols.size(), 5) << row.toStdString();
      EXPECT_EQ(cols[cols.size() - 5], QStringLiteral("yes"))
          << "not embedded: " << row.toStdString();
    }
    if (c.language == 3) {
      EXPECT_NE(fonts->find("WenQuanYi"), std::string::npos) << *fonts;
    }

    const QString png = Out(QString::fromStdString(name));
    ASSERT_TRUE(
        Poppler(QStringLiteral("pdftoppm"), {"-r", "100", "-png", "-singlefile", pdf, png}));
    const QImage picture(png + ".png");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 827);  // 210 mm at 100 dpi
  }
}

TEST(PrintRecord, PdfThatCannotBeCreatedGivesTheReason) {
  std::string reason;
  EXPECT_FALSE(MakePdfPage("/nonexistent-dir/record.pdf", reason));
  EXPECT_FALSE(reason.empty());
}

// The window's chart below the "P4:" static, at the window's scale, for the
// edge cases of the curve; one picture for a person to look at.
TEST(PrintRecord, WindowChartForTheEdgeCases) {
  const struct {
    const char* name;
    std::array<CurvePoint, 4> points;
  } cases[] = {
      {"defaults", {{{1, 0}, {20, 0}, {50, 0}, {100, 1000}}}},
      {"0.95 overexcited", {{{1, 0}, {20, 0}, {50, 0}, {100, 19500}}}},
      {"0.5 underexcited", {{{1, 0}, {20, 0}, {50, 5000}, {100, 0}}}},
      {"no valid point", {{{255, 0}, {255, 0}, {255, 0}, {255, 0}}}},
      {"PF 1 both kinds", {{{10, 20000}, {60, 0}, {100, 20000}, {255, 0}}}},
  };
  const int rowHeight = 200;
  QImage sheet(480, rowHeight * static_cast<int>(std::size(cases)), QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  const Texts texts = BuiltInTexts();
  for (size_t i = 0; i < std::size(cases); ++i) {
    FormData d;
    d.CurvePoints = cases[i].points;
    const QRect p4(10, static_cast<int>(i) * rowHeight, 26, 8);
    PaintCurveChart(painter, p4, d, texts);
  }
  painter.end();
  ASSERT_TRUE(sheet.save(Out(QStringLiteral("chart-window.png"))));

  // The defaults: the field 10 units below the static, 459 x 180, with the
  // curve in green on the axis (origin at 110, 118).
  EXPECT_EQ(sheet.pixelColor(12, 20), QColor(221, 217, 215));
  EXPECT_EQ(sheet.pixelColor(468, 197), QColor(221, 217, 215));
  EXPECT_EQ(sheet.pixelColor(469, 100), QColor(Qt::white));
  EXPECT_EQ(sheet.pixelColor(12, 17), QColor(Qt::white));
  EXPECT_EQ(sheet.pixelColor(230, 118), QColor(44, 109, 73));
  // No valid point: nothing green in its field.
  const int top = 3 * rowHeight;
  for (int y = top + 18; y < top + 198; ++y)
    for (int x = 10; x < 469; ++x)
      ASSERT_NE(sheet.pixelColor(x, y), QColor(44, 109, 73)) << x << "," << y;
}

}  // namespace
}  // namespace pel::test
