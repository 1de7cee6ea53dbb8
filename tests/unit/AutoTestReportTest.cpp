// The self-test's display and report texts, held against the worked examples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "pages/AutoTestReport.h"
#include "pages/AutoTestStatus.h"
#include "support/DiskFull.h"
#include "support/FullDiskFiles.h"
#include "support/HostPaths.h"
#include "support/ScratchDir.h"

namespace pel {
namespace {

class AutoTestTexts : public ::testing::Test {
 protected:
  // googletest builds a new fixture object for each test, so no test sees texts changed by
  // another. The expected strings below contain the built-in wording.
  Texts texts = BuiltInTexts();
};

// Only the character at index 3 decides: "G1.00" has a '0' there and "V1." a zero byte, so both
// give the fallback "AS1.0". The explicit length 5 keeps the zero bytes in the raw strings; "AB1."
// passes the check and is shown up to its zero byte.
TEST_F(AutoTestTexts, FirmwareTextNeedsAPointAsFourthCharacter) {
  const struct {
    std::string raw;
    const char* shown;
  } cases[] = {
      {"G1.00", "AS1.0"},
      {"AB1.2", "AB1.2"},
      {std::string("V1.\0\0", 5), "AS1.0"},
      {std::string("AB1.\0", 5), "AB1."},
  };
  for (const auto& c : cases) EXPECT_EQ(AutoTestFwText(c.raw), c.shown) << c.raw;
}

// Each status lists state, step, result, limit, limit time, the two test values, trip and trip
// time. Frequency steps (3 and 8) show hundredths, so 5150 becomes 51.50 Hz; voltage steps (1, 5
// and 6) show tenths, so 2645 becomes 264.5 V. Results 1 to 4 add their wording to the caption and
// 5 adds none. The trip text is empty in the two cases whose trip value and time are 0.
TEST_F(AutoTestTexts, StepValuesByKind) {
  const struct {
    TestStatus s;
    const char *limit, *test, *trip, *caption;
  } cases[] = {
      // The frequency step of the worked example.
      {{2, 3, 2, 5150, 100, 5149, 5151, 5151, 98},
       "51.50 Hz -- 100 ms",
       "51.49 Hz -- 51.51 Hz",
       "51.51 Hz -- 98 ms",
       "81>s2 Freqency Test OK"},
      {{2, 1, 1, 2645, 200, 2600, 2650, 0, 0},
       "264.5 V -- 200 ms",
       "260.0 V -- 265.0 V",
       "",
       "59.S2 1.15Un Volt Testing"},
      {{2, 6, 4, 920, 200, 900, 910, 921, 180},
       "92.0 V -- 200 ms",
       "90.0 V -- 91.0 V",
       "92.1 V -- 180 ms",
       "27.s2 0.40Un Volt Test Fail"},
      {{2, 8, 3, 4950, 100, 4960, 4955, 4950, 95},
       "49.50 Hz -- 100 ms",
       "49.60 Hz -- 49.55 Hz",
       "49.50 Hz -- 95 ms",
       "81<S1 Freqency Test Stop"},
      {{2, 5, 5, 0, 0, 0, 0, 0, 0}, "0.0 V -- 0 ms", "0.0 V -- 0.0 V", "", "59.S1 1.10Un Volt"},
      // A step without a name shows its number and unscaled values.
      {{2, 9, 2, 1234, 50, 1, 2, 1240, 45},
       "1234 -- 50 ms",
       "1 -- 2",
       "1240 -- 45 ms",
       "9 Test OK"},
  };
  for (const auto& c : cases) {
    const StepValueTexts v = FormatStepValues(c.s);
    EXPECT_EQ(v.limit, c.limit) << int(c.s.step);
    EXPECT_EQ(v.test, c.test) << int(c.s.step);
    EXPECT_EQ(v.trip, c.trip) << int(c.s.step);
    EXPECT_EQ(StepCaption(texts, c.s), c.caption) << int(c.s.step);
  }
  // While the inverter waits (step 0) no values are formatted.
  const StepValueTexts waiting = FormatStepValues({2, 0, 2, 5150, 100, 1, 2, 3, 4});
  // The values passed are not zero, so it is step 0 alone that blanks them; joining the three
  // texts checks them all at once.
  EXPECT_EQ(waiting.limit + waiting.test + waiting.trip, "");
}

// Values start after the three leading bytes, high byte first: 0x14 0x1E is 20 * 256 + 30 = 5150.
// Register 135 holds two values, the state in its high byte and the step in its low byte. The 0xAA
// and 0xBB pairs fill registers 136 and 137, which must not shift or leak into the decoded fields.
TEST_F(AutoTestTexts, StatusBlockIsDecodedFromTheReadAnswer) {
  // 01 04 14, then registers 135..144.
  const uint8_t answer[] = {0x01, 0x04, 0x14, 0x02, 0x03, 0xAA, 0xAA, 0xBB, 0xBB, 0x77, 0x02, 0x14,
                            0x1E, 0x00, 0x64, 0x14, 0x1D, 0x14, 0x1F, 0x14, 0x1F, 0x00, 0x62};
  const TestStatus s = DecodeTestStatus(answer);
  EXPECT_EQ(s.state, 2);
  EXPECT_EQ(s.step, 3);
  EXPECT_EQ(s.result, 2);  // low byte of 138 only
  EXPECT_EQ(s.limit, 5150);
  EXPECT_EQ(s.limitTime, 100);
  EXPECT_EQ(s.test1, 5149);
  EXPECT_EQ(s.test2, 5151);
  EXPECT_EQ(s.trip, 5151);
  EXPECT_EQ(s.tripTime, 98);
}

// Both texts open with their line breaks and end without one, so blocks can be appended one after
// another. The date is printed day first, and single digits get a leading zero. The result is
// passed with a blank of its own, hence three blanks before "Pass".
TEST_F(AutoTestTexts, HeaderAndStepBlockBytes) {
  EXPECT_EQ(ReportHeader(texts, "AB12345678", "AB1.2", {2026, 3, 7, 8, 5, 9}),
            "\r\n\r\n\r\n*******************************************************"
            "\r\n    SerialNO.    :  AB12345678"
            "\r\n    FW Version   :  AB1.2"
            "\r\n    Test Date    :  07/03/2026"
            "\r\n    Start Time   :  08:05:09");
  EXPECT_EQ(
      ReportStepBlock(texts, "81>s2 Freqency", "51.50 Hz -- 100 ms", "51.51 Hz -- 98 ms", " Pass"),
      "\r\n\r\n    81>s2 Freqency"
      "\r\n Limit Value  :  51.50 Hz -- 100 ms"
      "\r\n Trip Value   :  51.51 Hz -- 98 ms"
      "\r\n Step Result  :   Pass");
}

// Both kinds of slash and the control byte become underscores while the dots stay. Without
// separators "../../x" is merely part of a file name and cannot climb out of the directory.
TEST_F(AutoTestTexts, ReportFileNameStaysInTheProgramDirectory) {
  const std::string dir = test::Abs("opt/pel");
  EXPECT_EQ(ReportFilePath(texts, dir, "AB12345678"),
            test::In(dir, "Auto test report of AB12345678.txt"));
  EXPECT_EQ(ReportFilePath(texts, dir, "../../x\\y\x01"),
            test::In(dir, "Auto test report of .._.._x_y_.txt"));
}

// The append adds no separator of its own, so "two" follows directly on the line break of "one".
// It creates a file that does not exist, but not its directory, and then hands back the system's
// wording of the error.
TEST_F(AutoTestTexts, AppendCreatesThenAppendsAndReportsTheReason) {
  test::ScratchDir dir;
  const std::string path = (dir / "r.txt").string();
  std::string reason;
  ASSERT_TRUE(AppendToReport(texts, path, "one\r\n", reason));
  ASSERT_TRUE(AppendToReport(texts, path, "two", reason));
  EXPECT_EQ(dir.Read("r.txt"), "one\r\ntwo");

  EXPECT_FALSE(AppendToReport(texts, (dir / "missing" / "r.txt").string(), "x", reason));
  EXPECT_EQ(reason, "No such file or directory");
}

// Appends of a 100-byte block to a disk that takes `room` bytes in all.
struct FullDiskCase {
  const char* name;
  std::string before;  // the report before the append; empty: no file
  size_t room;
};
// Longer than the space left in each case below (70, 0 and 30 bytes), so no append can succeed.
const std::string kBlock(100, 'b');
const FullDiskCase kFullDiskCases[] = {
    {"block cut in the middle", std::string(50, 'h'), 120},
    {"no room for a byte more", std::string(50, 'h'), 50},
    {"header of a new report cut", "", 30},
};

TEST_F(AutoTestTexts, AppendThatFillsTheDiskIsCutBackToTheLastWholeBlock) {
#ifdef _WIN32
  GTEST_SKIP() << test::kDiskFullNeedsPosix;
#else
  for (const FullDiskCase& c : kFullDiskCases) {
    test::ScratchDir dir;
    const std::string path = (dir / "r.txt").string();
    if (!c.before.empty()) dir.Write("r.txt", c.before);
    std::string reason;
    bool appended = true;
    {
      // The limit applies to the size of the whole file, so `room` is passed as it is, including
      // what the report already holds. The inner block ends it before the checks run.
      test::DiskFull full(c.room);
      appended = AppendToReport(texts, path, kBlock, reason);
    }
    EXPECT_FALSE(appended) << c.name;
    EXPECT_EQ(reason, "File too large") << c.name;
    EXPECT_EQ(dir.Read("r.txt"), c.before) << c.name;
    // A report that did not exist before must not exist afterwards either; reading it back as
    // empty would not show the difference.
    EXPECT_EQ(dir.Exists("r.txt"), !c.before.empty()) << c.name << ": no empty report is left";
  }
#endif
}

// The same full disk made in the file layer, so that it runs where no file
// size limit can be set (Windows): the write puts what fits and fails as a
// full disk does.
TEST_F(AutoTestTexts, AppendToAFullDiskIsCutBackToTheLastWholeBlock) {
  for (const FullDiskCase& c : kFullDiskCases) {
    test::ScratchDir dir;
    const std::string path = (dir / "r.txt").string();
    if (!c.before.empty()) dir.Write("r.txt", c.before);
    test::FullDiskFiles fullDisk;
    // Fill is given the space still free, not the total: 120 - 50 leaves 70 bytes for the 100-byte
    // block. Each `room` is at least the length of `before`, so the unsigned subtraction cannot
    // wrap.
    fullDisk.Fill(c.room - c.before.size());
    std::string reason;
    EXPECT_FALSE(AppendToReport(texts, path, kBlock, reason, fullDisk)) << c.name;
    // The wording of this error differs between platforms, so it is taken from the C library
    // instead of being spelled out.
    EXPECT_EQ(reason, std::strerror(ENOSPC)) << c.name;
    EXPECT_EQ(dir.Read("r.txt"), c.before) << c.name;
    EXPECT_EQ(dir.Exists("r.txt"), !c.before.empty()) << c.name << ": no empty report is left";
  }
}

}  // namespace
}  // namespace pel
