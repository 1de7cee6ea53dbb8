// The CSV log: its times, its quoting, its rows written whole and appended to
// only when the columns agree, and read back into a trend store.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <clocale>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "pages/DeviceQuantities.h"
#include "support/DiskFull.h"
#include "support/FullDiskFiles.h"
#include "support/ScratchDir.h"
#include "text/Csv.h"
#include "trend/CsvFormat.h"
#include "trend/CsvLogReader.h"
#include "trend/CsvLogWriter.h"
#include "trend/WallTime.h"

namespace pel {
namespace {

// Times as `date` prints them for the same moments (date -d @SECONDS).
TEST(WallTimeText, ReadsAndWritesIso8601WithTheOffset) {
  // The text shows local time, the UTC moment plus the offset. 1750511109000 ms is 13:05:09 UTC,
  // so an offset of 120 minutes gives 15:05:09+02:00 and one of -150 gives 10:35:09-02:30.
  struct Case {
    WallTime at;
    const char* text;
  };
  // The time of -1000 ms lies a second before 1970 and must come out as 23:59:59 of the day
  // before, which needs division that rounds down and not towards zero.
  const Case cases[] = {
      {{1750511109250, 0}, "2025-06-21T13:05:09.250+00:00"},
      {{1750511109000, 120}, "2025-06-21T15:05:09.000+02:00"},
      {{1750511109000, -150}, "2025-06-21T10:35:09.000-02:30"},
      {{951782400000, 60}, "2000-02-29T01:00:00.000+01:00"},
      {{-1000, 0}, "1969-12-31T23:59:59.000+00:00"},
      {{1750550399999, 60}, "2025-06-22T00:59:59.999+01:00"},  // past local midnight
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatIso8601(c.at), c.text);
    EXPECT_EQ(ParseIso8601(c.text), c.at) << c.text;
  }
}

TEST(WallTimeText, ReadsTheOtherSpellingsAndRefusesATimeWithoutOffset) {
  struct Case {
    const char* text;
    int64_t ms;  // -1: refused
  };
  // A fraction counts by its place, not as a number of milliseconds: .5 is 500 ms. An offset may
  // lack its colon but not its minutes, and characters after the offset spoil the whole text.
  const Case cases[] = {
      {"2025-06-21T13:05:09Z", 1750511109000},
      {"2025-06-21 15:05:09+0200", 1750511109000},
      {"2025-06-21T13:05:09.5Z", 1750511109500},
      {"2025-06-21T13:05:09", -1},
      {"2025-06-21T13:05:09+2", -1},
      {"2025-13-21T13:05:09Z", -1},
      {"2025-06-21T13:05:09Zjunk", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    const auto at = ParseIso8601(c.text);
    if (c.ms < 0)
      EXPECT_FALSE(at) << c.text;
    else
      EXPECT_EQ(at ? at->unixMs : -1, c.ms) << c.text;
  }
}

TEST(CsvText, ARecordSplitsBackIntoTheFieldsAsQuoted) {
  struct Case {
    const char* field;
    const char* written;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CsvField(c.field), c.written);
    const auto back = SplitCsvRecord(std::string(c.written) + ",x");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0], c.field);
  }
  EXPECT_FALSE(SplitCsvRecord("\"open,x"));
}

TEST(CsvText, RowsWriteNumbersWithADotAndLeaveWhatWasNotReadEmpty) {
  const std::vector<LogColumn> columns = {
      {"AC power", "W", 0}, {"Current, R", "A", 1}, {"Energy", "kWh", 1}, {"State", "", 0}};
  // The title is put together first and quoted as a whole, so the comma in "Current, R" brings the
  // unit inside the quotes too. A column without a unit gets no brackets.
  EXPECT_EQ(CsvLogHeader(columns), "Time,AC power (W),\"Current, R (A)\",Energy (kWh),State\r\n");
  // A decimal comma in the process's locale changes nothing.
  const char* before = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because the pointer setlocale returns may go stale with the next call.
  const std::string saved = before ? before : "C";
  // Where the system lacks this locale, setlocale returns null and changes nothing; the row is
  // then checked in the old locale, and the failure message says which it was.
  const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  const std::string row =
      CsvLogRow({1750511109250, 120}, std::vector<double>{3904, 15.7, kNotRead, 1}, columns);
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(row, "2025-06-21T15:05:09.250+02:00,3904,15.7,,1\r\n") << "german locale: " << german;
  // With no decimals -12.5 is an exact tie, which goes to the even -12. The double nearest to 0.05
  // lies slightly above it, so one decimal gives 0.1.
  EXPECT_EQ(CsvLogRow({0, 0}, std::vector<double>{-12.5, 0.05, 18733.4, 0}, columns),
            "1970-01-01T00:00:00.000+00:00,-12,0.1,18733.4,0\r\n");
}

struct CsvLogFile : ::testing::Test {
  test::ScratchDir dir;
  std::string path = dir.File("log.csv");
  std::vector<LogColumn> columns = DeviceLogColumns();
  // Column 0 carries the number that tells one row from another when the file is read back; the
  // other columns all hold 1.5.
  std::vector<double> Row(double acPower) {
    std::vector<double> row(columns.size(), 1.5);
    row[0] = acPower;
    return row;
  }
  // Binary mode keeps the carriage return on every system. As getline takes off only the line
  // feed, a line written whole still ends in a carriage return here.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(CsvLogFile, OneHeaderThenARowPerRefreshAppendedWhenTheHeaderMatches) {
  {
    CsvLogWriter log;
    ASSERT_EQ(log.Open(path, columns), CsvLogWriter::Opened::Created);
    ASSERT_TRUE(log.Write({1000, 60}, Row(10)));
    ASSERT_TRUE(log.Write({2000, 60}, Row(20)));
  }
  {
    CsvLogWriter again;
    ASSERT_EQ(again.Open(path, columns), CsvLogWriter::Opened::Appended);
    ASSERT_TRUE(again.Write({3000, 60}, Row(30)));
  }
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("Time,AC power (W),AC apparent power (VA),Voltage R (V),", 0), 0u);
  EXPECT_EQ(lines[0].back(), '\r');
  EXPECT_EQ(lines[3].rfind("1970-01-01T01:00:03.000+01:00,30,", 0), 0u);
}

TEST_F(CsvLogFile, ALastLineWithoutItsEndIsEndedWhenWholeAndTakenOffWhenCut) {
  const std::string header = CsvLogHeader(columns);
  const std::string first = CsvLogRow({1000, 0}, Row(10), columns);
  std::string whole = CsvLogRow({2000, 0}, Row(20), columns);
  whole.resize(whole.size() - 2);  // as a spreadsheet may save it
  // The time takes 29 characters, so the cut keeps 11 more, too few for the 19 commas of a whole
  // row. The missing fields tell it from a row that lacks just its line end.
  const std::string cut = first.substr(0, 40);
  const struct {
    const char* what;
    std::string before;
    std::vector<double> acPowers;  // of the rows read back
  } cases[] = {
      {"ended", header + first, {10, 30}},
      {"a whole row without its end", header + first + whole, {10, 20, 30}},
      {"a row cut short", header + first + cut, {10, 30}},
      {"the header without its end", header.substr(0, header.size() - 2), {30}},
      {"the header and a row cut short", header + cut, {30}},
  };
  // Each case gets the row with 30 appended, which must start on a line of its own. Glued to the
  // unended row 20 it would spoil both, and a cut row left in the middle would make the reader
  // answer BadRow.
  for (const auto& c : cases) {
    dir.Write("log.csv", c.before);
    CsvLogWriter log;
    ASSERT_EQ(log.Open(path, columns), CsvLogWriter::Opened::Appended) << c.what;
    ASSERT_TRUE(log.Write({3000, 0}, Row(30))) << c.what;
    log.Close();
    const CsvLogContent content = ReadCsvLog(path);
    ASSERT_EQ(content.result, CsvLogContent::Result::Ok) << c.what << ": line " << content.line;
    std::vector<double> got;
    for (size_t i = 0; i < content.store->Size(); ++i) got.push_back(content.store->ValueAt(0, i));
    EXPECT_EQ(got, c.acPowers) << c.what;
  }
}

TEST_F(CsvLogFile, ALogWithOtherColumnsOrNoFileAtAllIsRefused) {
  dir.Write("other.csv", "Time,Something else (V)\r\n2025-06-21T13:05:09Z,1\r\n");
  CsvLogWriter log;
  EXPECT_EQ(log.Open(dir.File("other.csv"), columns), CsvLogWriter::Opened::OtherColumns);
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(dir.Read("other.csv"), "Time,Something else (V)\r\n2025-06-21T13:05:09Z,1\r\n");
  EXPECT_EQ(log.Open(dir.Dir(), columns), CsvLogWriter::Opened::NotRegular);
#ifndef _WIN32
  // A FIFO would wait for a reader for ever; Windows has none in its file tree.
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  EXPECT_EQ(log.Open(dir.File("pipe"), columns), CsvLogWriter::Opened::NotRegular);
#endif
  EXPECT_EQ(log.Open(dir.File("no/such/folder.csv"), columns), CsvLogWriter::Opened::Failed);
  EXPECT_FALSE(log.Error().empty());
}

// A full disk while a row is written: the log stops, says why, and keeps
// only the rows it wrote whole. `fill` leaves room for a part of the next
// row only and returns what fills it (a scope), made with a file size limit
// or in the file layer.
template <typename Fill>
void ExpectAFullDiskStopsTheLog(CsvLogFile& t, CsvLogWriter& log, Fill fill) {
  ASSERT_EQ(log.Open(t.path, t.columns), CsvLogWriter::Opened::Created);
  ASSERT_TRUE(log.Write({1000, 0}, t.Row(10)));
  const auto size = std::filesystem::file_size(t.path);
  {
    // The result needs a name so that it lives to the end of the block; a discarded one would lift
    // the limit before the write. The 40 bytes cannot hold a row, whose time and commas alone take
    // 48.
    [[maybe_unused]] const auto full = fill(size, 40);
    EXPECT_FALSE(log.Write({2000, 0}, t.Row(20)));
  }
  EXPECT_FALSE(log.IsOpen());
  EXPECT_FALSE(log.Error().empty());
  EXPECT_FALSE(log.Write({3000, 0}, t.Row(30)));
  // The length has to be checked as well as the content, because the reader drops a last row cut
  // short without complaint and would hide one left behind.
  EXPECT_EQ(std::filesystem::file_size(t.path), size);
  const auto content = ReadCsvLog(t.path);
  ASSERT_EQ(content.result, CsvLogContent::Result::Ok);
  EXPECT_EQ(content.store->Size(), 1u);
}

TEST_F(CsvLogFile, AFullDiskStopsTheLogAndLeavesOnlyWholeRows) {
#ifdef _WIN32
  GTEST_SKIP() << test::kDiskFullNeedsPosix;
#else
  CsvLogWriter log;
  // DiskFull is given the largest length the file may reach, so the room is added to the present
  // size. The unique_ptr hands the limit to the caller, whose block ends it.
  ExpectAFullDiskStopsTheLog(*this, log, [](uintmax_t size, size_t room) {
    return std::make_unique<test::DiskFull>(size + room);
  });
#endif
}

// The same through the file layer, so that it runs on every system.
TEST_F(CsvLogFile, AFullDiskInTheFileLayerStopsTheLogAndLeavesOnlyWholeRows) {
  test::FullDiskFiles files;
  CsvLogWriter log(files);
  ExpectAFullDiskStopsTheLog(*this, log, [&files](uintmax_t, size_t room) {
    files.Fill(room);
    return 0;
  });
  EXPECT_EQ(log.Error(), std::generic_category().message(ENOSPC));
}

TEST_F(CsvLogFile, AKilledWriterLeavesEveryRowItWroteWhole) {
#ifdef _WIN32
  GTEST_SKIP() << "the writer is a forked copy of this test killed mid-row (fork, SIGKILL), "
                  "which Windows has no call for";
#else
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child must not run on into the checks below: it writes until it is killed, or leaves by
  // _exit, which skips the destructors and exit handlers it copied from the parent.
  if (child == 0) {
    CsvLogWriter log;
    if (log.Open(path, columns) != CsvLogWriter::Opened::Created) _exit(3);
    for (int i = 0;; ++i) {
      if (!log.Write({i * 1000LL, 0}, Row(i))) _exit(4);
      // Rows 0 to 50 are 51 rows, hence the check for more than 50 below. The child goes on
      // writing, so the kill can land at any point of a row.
      if (i == 50) (void)!write(ready[1], "x", 1);  // enough rows: kill me whenever
    }
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(ready[0]);
  close(ready[1]);
  ASSERT_TRUE(WIFSIGNALED(status));
  const auto content = ReadCsvLog(path);
  ASSERT_EQ(content.result, CsvLogContent::Result::Ok);
  ASSERT_GT(content.store->Size(), 50u);
  // Every row that is there is whole and in order.
  const auto lines = Lines();
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].back(), '\r') << i;
    EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 19) << i;
  }
  // Row i was written with i as its first value, so a lost, doubled or swapped row shows up as a
  // wrong number.
  for (size_t i = 0; i < content.store->Size(); ++i)
    EXPECT_EQ(content.store->ValueAt(0, i), static_cast<double>(i));
#endif
}

TEST(CsvLogRead, GivesTheColumnsTimesAndGaps) {
  const std::string text =
      "Time,AC power (W),\"PV1 energy today (kWh)\",State\r\n"
      "2025-06-21T15:05:09.250+02:00,3904,12.5,1\r\n"
      "2025-06-21T15:05:10.250+02:00,3910,,1\r\n"
      "\r\n"
      "2025-06-21T15:05:11.250+02:00,-3,1.25,3\r\n";
  const auto content = ParseCsvLog(text);
  ASSERT_EQ(content.result, CsvLogContent::Result::Ok);
  const TrendStore& s = *content.store;
  ASSERT_EQ(s.Columns().size(), 3u);
  // The quotes around the title are dropped and the unit is taken from its brackets. The 2
  // decimals match the longest fraction in the column, that of 1.25.
  EXPECT_EQ(s.Columns()[1], (LogColumn{"PV1 energy today", "kWh", 2}));
  EXPECT_EQ(s.Columns()[2], (LogColumn{"State", "", 0}));
  ASSERT_EQ(s.Size(), 3u);
  EXPECT_EQ(s.TimeAt(0), 1750511109250);
  EXPECT_EQ(s.OffsetMinutes(), 120);
  EXPECT_EQ(s.ValueAt(0, 2), -3);
  EXPECT_TRUE(std::isnan(s.ValueAt(1, 1)));
  EXPECT_EQ(s.ValueAt(1, 2), 1.25);
}

TEST(CsvLogRead, RefusesWhatIsNotALogAndNamesTheDamagedLine) {
  struct Case {
    const char* what;
    std::string text;
    CsvLogContent::Result result;
    // Lines count from 1 with the header as the first; 0 means that no line is to blame.
    size_t line;
  };
  const std::string header = "Time,AC power (W),State\r\n";
  // The quoted 3,5 is a single field, so the count of fields is right and the number itself is
  // refused. A last row cut short is left out without an error, so a log broken off while being
  // written stays readable.
  const Case cases[] = {
      {"empty", "", CsvLogContent::Result::NotALog, 0},
      {"no time column", "Date,AC power (W)\r\n", CsvLogContent::Result::NotALog, 0},
      {"a number with a comma", header + "2025-06-21T13:05:09Z,\"3,5\",1\r\n",
       CsvLogContent::Result::BadRow, 2},
      {"a field short", header + "2025-06-21T13:05:09Z,1,1\r\n2025-06-21T13:05:10Z,1\r\n",
       CsvLogContent::Result::BadRow, 3},
      {"a time without offset", header + "2025-06-21T13:05:09,1,1\r\n",
       CsvLogContent::Result::BadRow, 2},
      {"the last row cut short", header + "2025-06-21T13:05:09Z,1,1\r\n2025-06-21T13:0",
       CsvLogContent::Result::Ok, 0},
  };
  for (const Case& c : cases) {
    const auto content = ParseCsvLog(c.text);
    EXPECT_EQ(content.result, c.result) << c.what;
    EXPECT_EQ(content.line, c.line) << c.what;
  }
}

}  // namespace
}  // namespace pel
