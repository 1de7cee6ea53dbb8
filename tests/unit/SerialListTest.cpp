/*
 * Checks the path from a list of serial numbers to the units of a batch and its log. CSV text is
 * parsed into rows, a serial list is built from such text, and AssignUnitCodes gives each port its
 * codes and marks the rows it used. The list is then written back as text, and that text is the
 * only thing that carries the marks over to a later batch. The batch log goes the other way, from
 * one unit's record to one quoted row.
 */
#include <gtest/gtest.h>

#include "app/BatchLog.h"
#include "app/SerialList.h"
#include "text/Csv.h"

namespace pel {
namespace {

// Cells as a spreadsheet writes them: quotes, commas and line breaks inside
// quoted fields, CR LF or LF, a last line with or without its end.
TEST(Csv, ReadsWhatItWritesAndWhatSpreadsheetsWrite) {
  const struct {
    const char* text;
    std::vector<CsvRow> rows;
  } cases[] = {
      {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
      {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
      {"\"x,y\",\"say \"\"hi\"\"\"\n", {{"x,y", "say \"hi\""}}},
      {"\"two\nlines\",z\n", {{"two\nlines", "z"}}},
      {"a,,\n", {{"a", "", ""}}},
      {",\n", {{"", ""}}},
      {"", {}},
  };
  // Each text is parsed, then its rows are written with CsvLine and parsed again. The second text
  // may differ from the first in quotes and line ends, so rows are compared, not text.
  for (const auto& c : cases) {
    std::string error;
    const auto rows = ParseCsv(c.text, error);
    ASSERT_TRUE(rows) << c.text << ": " << error;
    EXPECT_EQ(*rows, c.rows) << c.text;
    std::string again;
    for (const CsvRow& r : c.rows) again += CsvLine(r);
    EXPECT_EQ(ParseCsv(again, error), c.rows) << again;
  }
  std::string error;
  EXPECT_FALSE(ParseCsv("a,\"open\n", error));
  EXPECT_EQ(error, "line 2: a quoted field is not closed");
}

struct ListCase {
  const char* name;
  const char* list;
  std::vector<std::string> ports;
  std::vector<UnitCodes> codes;  // empty: refused
  const char* error;             // the refusal, where refused
};

TEST(SerialList, EachLayoutGivesEachPortItsCodesOrRefusesBeforeAnyIsGiven) {
  // Row numbers in the errors count the header as row 1, so the second data row is row 3. A "port"
  // column matches rows by name: /dev/b stands first in the first list, yet /dev/a gets S1.
  // Without it rows are taken from the top, and a "used" column makes rows with a filled cell be
  // passed over. Blank lines and rows of nothing but empty cells do not count, as the list with
  // ",\n" at its end shows.
  const ListCase cases[] = {
      {"by port, in the order of the ports",
       "port,serial,model\n/dev/b,S2,M2\n/dev/a,S1,\n",
       {"/dev/a", "/dev/b"},
       {{"S1", ""}, {"S2", "M2"}},
       ""},
      {"by port, one missing",
       "port,serial\n/dev/a,S1\n",
       {"/dev/a", "/dev/c"},
       {},
       "the list has no row for the port /dev/c"},
      {"in order, blanks around cells and names",
       " Serial , MODEL \n S1 , M1 \n\nS2,M2\n,\n",
       {"p1", "p2"},
       {{"S1", "M1"}, {"S2", "M2"}},
       ""},
      {"in order, too few",
       "serial\nS1\n",
       {"p1", "p2"},
       {},
       "the list has 1 serial number for 2 ports"},
      {"next free rows",
       "serial,model,used\nS1,M,x\nS2,M,\nS3,M,\nS4,M,\n",
       {"p1", "p2"},
       {{"S2", "M"}, {"S3", "M"}},
       ""},
      {"next free, too few",
       "serial,used\nS1,x\nS2,\n",
       {"p1", "p2"},
       {},
       "the list has 1 free serial number for 2 ports"},
      {"a number twice",
       "serial\nS1\nS1\n",
       {"p1"},
       {},
       "row 3: the serial number S1 stands in the list twice"},
      {"no serial column", "sn,model\nS1,M\n", {"p1"}, {}, "the header has no \"serial\" column"},
      {"a port twice",
       "port,serial\np1,S1\np1,S2\n",
       {"p1"},
       {},
       "row 3: the port p1 stands twice"},
      {"a row without its number", "serial,model\n,M\n", {"p1"}, {}, "row 2: no serial number"},
      {"both kinds of list",
       "port,serial,used\np1,S1,\n",
       {"p1"},
       {},
       "a list has either a \"port\" or a \"used\" column, not both"},
  };
  for (const ListCase& c : cases) {
    std::string error;
    auto list = ParseSerialList(c.list, error);
    std::vector<UnitCodes> codes;
    // A list can be refused while it is parsed, such as for a number that stands twice, or when it
    // meets the ports, such as for too few rows. The && stops at the first failure, so error holds
    // the reason of whichever step refused.
    const bool given = list && AssignUnitCodes(*list, c.ports, "T", codes, error);
    EXPECT_EQ(given, !c.codes.empty()) << c.name << ": " << error;
    if (!given) {
      EXPECT_EQ(error, c.error) << c.name;
      continue;
    }
    // The sizes must agree before the loop, which indexes both vectors.
    ASSERT_EQ(codes.size(), c.codes.size()) << c.name;
    for (size_t i = 0; i < codes.size(); ++i) {
      EXPECT_EQ(codes[i].serial, c.codes[i].serial) << c.name;
      EXPECT_EQ(codes[i].model, c.codes[i].model) << c.name;
    }
  }
}

// The rows given are marked with when and where, written back whole; a
// second batch on the written list takes the rows after them, and a refused
// batch marks nothing.
TEST(SerialList, FreeRowsAreMarkedSoThatNoNumberIsGivenTwice) {
  std::string error;
  auto list = ParseSerialList("serial,model,used\r\nS1,\"M,1\",\r\nS2,M,\r\nS3,M,\r\n", error);
  ASSERT_TRUE(list) << error;
  std::vector<UnitCodes> codes;
  // Only one port is served, so only the first row gets a mark: the given time, a blank and the
  // port.
  ASSERT_TRUE(AssignUnitCodes(*list, {"/dev/a"}, "2026-12-19T06:00:00+01:00", codes, error));
  EXPECT_EQ(codes[0].serial, "S1");
  EXPECT_EQ(codes[0].model, "M,1");
  const std::string written = SerialListText(*list);
  // Rows that were not given come back as they were, and "M,1" is quoted again because of its
  // comma.
  EXPECT_EQ(
      written,
      "serial,model,used\r\nS1,\"M,1\",2026-12-19T06:00:00+01:00 /dev/a\r\nS2,M,\r\nS3,M,\r\n");

  auto again = ParseSerialList(written, error);
  ASSERT_TRUE(again) << error;
  // Three ports meet two free rows. The refusal must come before the first row is marked, or S2
  // and S3 would be lost to units that never got them; the text compared next proves it.
  EXPECT_FALSE(AssignUnitCodes(*again, {"p", "q", "r"}, "T", codes, error));
  EXPECT_EQ(SerialListText(*again), written);
  ASSERT_TRUE(AssignUnitCodes(*again, {"p", "q"}, "T", codes, error));
  // S1 is passed over because its mark was read back from the written text.
  EXPECT_EQ(codes[0].serial, "S2");
  EXPECT_EQ(codes[1].serial, "S3");
}

TEST(BatchLog, OneQuotedRowPerUnitUnderItsHeader) {
  // Firmware and checksum are left unset, which gives the two empty cells between model and
  // outcome; the columns after them must not shift.
  BatchUnitRecord u;
  u.time = "2026-12-19T06:00:00+01:00";
  u.port = "/dev/ttyUSB0";
  u.command = "autotest";
  u.serial = "AB123";
  u.model = "P1U2M3S4";
  u.outcome = "failed";
  u.result = "Auto Test Fail";
  // The steps share one cell, joined by "; ". The comma and the quotes in the second step force
  // the cell into quotes, and each inner quote is doubled.
  u.steps = {"1 59.s1: pass", "2 \"27.s1\", late: fail"};
  // 61.25 is exact in binary and lies midway between 61.2 and 61.3; the row expects 61.2.
  u.seconds = 61.25;
  EXPECT_EQ(BatchLogHeader(),
            "time,port,command,serial,model,firmware,checksum,outcome,result,steps,seconds\r\n");
  EXPECT_EQ(BatchLogRow(u),
            "2026-12-19T06:00:00+01:00,/dev/ttyUSB0,autotest,AB123,P1U2M3S4,,,failed,Auto Test "
            "Fail,\"1 59.s1: pass; 2 \"\"27.s1\"\", late: fail\",61.2\r\n");
}

}  // namespace
}  // namespace pel
