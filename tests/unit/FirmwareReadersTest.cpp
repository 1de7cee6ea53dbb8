/*
 * Runs the S-record, Intel HEX and binary readers, and the checksum over the image they fill, on
 * small files built in memory. Tables of FileCase rows pass through one dispatcher, Read, which
 * writes into an FwImage and, on refusal, gives a line number and a cause that the tests compare.
 * Other tests check what remains of an earlier image, which paths are opened at all, and that line
 * ends and digit case make no difference. The Feed and Finish interface is driven directly to show
 * that the cutting of the input into blocks does not change the result. The last tests set or load
 * image bytes, call ComputeFwChecksum and compare one byte.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "firmware/BinaryImageReader.h"
#include "firmware/FwChecksum.h"
#include "firmware/FwFileFailure.h"
#include "firmware/IntelHexReader.h"
#include "firmware/SRecordReader.h"
#include "support/FirmwareFiles.h"
#include "support/ScratchDir.h"

namespace pel {
namespace {

using test::HexRec;
using test::Repeat;
using test::SRec;

// Selects the reader for a table row. LoadedLength depends on it too, because the readers report
// the loaded length in different fields.
enum class Kind { SRecord, IntelHex, Binary };

bool Read(Kind kind, const std::string& path, FwImage& fw, FwFileFailure& why) {
  switch (kind) {
    case Kind::SRecord:
      return ParseSRecord(path, fw, why);
    case Kind::IntelHex:
      return ParseIntelHex(path, fw, why);
    case Kind::Binary:
      return ReadBinaryImage(path, fw, why);
  }
  // Reached only if kind holds none of the enumerators; the switch has no default, so a compiler
  // can still warn when a new Kind is left out.
  return false;
}

// The length a load reports: the end of the last data record for S-records,
// the highest offset written + 1 for HEX, the file length for binary.
uint32_t LoadedLength(Kind kind, const FwImage& fw) {
  // FwOffset follows the last data record, so it can be smaller than the highest byte written:
  // data at 0x100 followed by a single byte at 0 gives 1.
  return kind == Kind::SRecord ? fw.FwOffset : fw.FwImageSize;
}

// The values rise by one from first and wrap modulo 256, so each byte tells its own offset.
// Counting(16, 0xA0) is A0 to AF, and Counting(123) ends with the value 123 at offset 122.
std::vector<uint8_t> Counting(size_t n, uint8_t first = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}

// One file and what its reader must make of it. length and bytes are compared only when loads is
// true, while failure is compared in both cases, so a row that loads leaves it empty and the
// reader must then report nothing.
struct FileCase {
  const char* what;
  Kind kind;
  std::string content;
  bool loads;
  uint32_t length;
  // Offsets may lie outside the loaded data: such entries pin the fill value, 0x00 for S-records
  // and 0xFF for HEX and binary.
  std::vector<std::pair<uint32_t, uint8_t>> bytes;  // offset, expected value
  FwFileFailure failure;                            // of a refused file
};

FwFileFailure At(uint32_t line, FwFileCause cause) {
  return {line, cause};
}

// Changes the last checksum digit of a record into another valid hex digit, so that the reader
// fails on the sum and not on an odd character. The record must contain a CR, since the digit is
// found as the character before the first one; without it the index would be far out of range.
std::string BadChecksum(std::string record) {
  const size_t last = record.find('\r') - 1;
  record[last] = record[last] == '0' ? '1' : '0';
  return record;
}

using C = FwFileCause;

std::vector<FileCase> SRecordCases() {
  const auto d = Counting(16, 0xA0);
  const std::string s9 = "S9030000FC\r\n";  // as srec_cat writes it
  // clang-format off
  return {
      {"one S1 record at 0 and S9", Kind::SRecord, SRec('1', {0, 0}, d) + s9, true, 16,
       {{0, 0xA0}, {15, 0xAF}, {16, 0x00}, {127, 0x00}}, {}},
      {"S3 address top byte ignored", Kind::SRecord, SRec('3', {0x12, 0, 0, 0x10}, d) + s9, true,
       0x20, {{0x0F, 0x00}, {0x10, 0xA0}, {0x1F, 0xAF}}, {}},
      {"S2 data ended by S8", Kind::SRecord,
       SRec('2', {0x01, 0x00, 0x00}, d) + SRec('8', {0, 0, 0}, {}), true, 0x10010,
       {{0x10000, 0xA0}}, {}},
      {"S3 data ended by S7", Kind::SRecord, SRec('3', {0, 0, 0, 0}, d) + SRec('7', {0, 0, 0, 0}, {}),
       true, 16, {}, {}},
      {"S7 followed by more data", Kind::SRecord,
       SRec('3', {0, 0, 0, 0}, d) + SRec('7', {0, 0, 0, 0}, {}) + SRec('1', {0, 0x10}, d), false,
       0, {}, At(4, C::NoEndRecord)},
      {"anything after S9 is ignored", Kind::SRecord, SRec('1', {0, 0}, d) + s9 + "junk\r\n",
       true, 16, {}, {}},
      {"a blank line where a record begins", Kind::SRecord,
       SRec('1', {0, 0}, d) + "\r\n" + SRec('1', {0, 0x10}, d), false, 0, {},
       At(2, C::NotARecord)},
      {"record type not a digit", Kind::SRecord, "SX030000FC\r\n", false, 0, {},
       At(1, C::NotARecord)},
      {"checksum mismatch", Kind::SRecord, SRec('0', {0, 0}, {}) + BadChecksum(SRec('1', {0, 0}, d)),
       false, 0, {}, At(2, C::BadChecksum)},
      {"the last record, S5, counts every data record", Kind::SRecord,
       SRec('1', {0, 0}, d) + SRec('5', {0, 1}, {}), true, 16, {}, {}},
      {"an S5 that misses a data record does not end the file", Kind::SRecord,
       SRec('1', {0, 0}, d) + SRec('1', {0, 0x10}, d) + SRec('5', {0, 1}, {}), false, 0, {},
       At(4, C::NoEndRecord)},
      {"S5 count record with a bad checksum", Kind::SRecord,
       SRec('1', {0, 0}, d) + BadChecksum(SRec('5', {0, 1}, {})), false, 0, {},
       At(2, C::BadChecksum)},
      {"S0 header data is not stored", Kind::SRecord,
       SRec('0', {0, 0}, {'h', 'd', 'r'}) + SRec('1', {0, 0x10}, {1, 2}) + s9, true, 0x12,
       {{0, 0x00}, {2, 0x00}, {0x10, 1}}, {}},
      {"a last record below earlier data cuts the image at its end", Kind::SRecord,
       SRec('1', {0x01, 0x00}, d) + SRec('1', {0, 0}, {7}) + s9, true, 1,
       {{0, 7}, {0x100, 0xA0}}, {}},
      {"S2 data ending at the end of the image", Kind::SRecord,
       SRec('2', {0x04, 0x0F, 0xF0}, d) + s9, true, 0x41000, {{0x40FFF, 0xAF}}, {}},
      {"S2 data one byte beyond the image", Kind::SRecord, SRec('2', {0x04, 0x0F, 0xF1}, d), false,
       0, {}, At(1, C::BeyondImage)},
      {"S3 address beyond the image", Kind::SRecord, SRec('3', {0, 0x04, 0x10, 0x00}, {1}), false,
       0, {}, At(1, C::BeyondImage)},
      {"S2 record without data beyond the image", Kind::SRecord, SRec('2', {0x05, 0, 0}, {}),
       false, 0, {}, At(1, C::BeyondImage)},
      {"byte count 126 is taken", Kind::SRecord, SRec('1', {0, 0}, Counting(123)) + s9, true, 123,
       {{122, 123}}, {}},
      {"byte count 127 is refused", Kind::SRecord, SRec('1', {0, 0}, Counting(124)), false, 0, {},
       At(1, C::BadByteCount)},
      {"byte count too small for the address", Kind::SRecord, SRec('1', {0}, {}), false, 0, {},
       At(1, C::BadByteCount)},
      {"file cut inside a record", Kind::SRecord,
       SRec('1', {0, 0}, d) + SRec('1', {0, 0x10}, d).substr(0, 20), false, 0, {},
       At(2, C::Truncated)},
      {"a line shorter than its byte count", Kind::SRecord,
       SRec('1', {0, 0}, d).substr(0, 20) + "\n" + s9, false, 0, {}, At(1, C::Truncated)},
      {"last record without a line end", Kind::SRecord,
       SRec('1', {0, 0}, d) + SRec('1', {0, 0x10}, d) + "S9030000FC", true, 0x20, {}, {}},
      {"characters after the checksum", Kind::SRecord, SRec('1', {0, 0}, d, "xy\r\n") + s9, false,
       0, {}, At(1, C::CharactersAfter)},
      // Files that would erase the inverter and program nothing, or part of an image.
      {"empty file", Kind::SRecord, "", false, 0, {}, At(0, C::EmptyImage)},
      {"header only", Kind::SRecord, SRec('0', {0, 0}, {'h'}), false, 0, {},
       At(0, C::EmptyImage)},
      {"end record only", Kind::SRecord, s9, false, 0, {}, At(0, C::EmptyImage)},
      {"header and end record", Kind::SRecord, SRec('0', {0, 0}, {'h'}) + s9, false, 0, {},
       At(0, C::EmptyImage)},
      {"cut at a line boundary before S9", Kind::SRecord,
       SRec('1', {0, 0}, d) + SRec('1', {0, 0x10}, d), false, 0, {}, At(3, C::NoEndRecord)},
  };
  // clang-format on
}

// Record addresses count 16-bit words relative to the first data record. From 0x8000 to 0x8040 is
// 0x40 words, so the second record lands at byte 0x80, ends at 0x90, and the gap reads 0xFF. Types
// 02 and 04 both supply the upper 16 address bits: 0x0FFFFFF0 to 0x10000000 is 0x10 words, or byte
// 0x20. At the upper limit, word 0x207F8 is byte 0x40FF0, where 16 bytes fill the image and 17 do
// not fit. A record below the first one would need a negative offset and is refused as beyond the
// image.
std::vector<FileCase> IntelHexCases() {
  const auto d = Counting(16, 0x30);
  const auto e = Counting(16, 0xC0);
  const std::string eof = ":00000001FF\r\n";
  // clang-format off
  return {
      {"second record 0x40 words above the first", Kind::IntelHex,
       HexRec(0, 0x8000, d) + HexRec(0, 0x8040, e) + eof, true, 0x90,
       {{0, 0x30}, {0x0F, 0x3F}, {0x10, 0xFF}, {0x7F, 0xFF}, {0x80, 0xC0}, {0x8F, 0xCF}}, {}},
      {"type 02 gives address bits 16 to 31", Kind::IntelHex,
       HexRec(4, 0, {0x0F, 0xFF}) + HexRec(0, 0xFFF0, d) + HexRec(2, 0, {0x10, 0x00}) +
           HexRec(0, 0x0000, e) + eof,
       true, 0x30, {{0, 0x30}, {0x20, 0xC0}}, {}},
      {"type 04 the same", Kind::IntelHex,
       HexRec(4, 0, {0x0F, 0xFF}) + HexRec(0, 0xFFF0, d) + HexRec(4, 0, {0x10, 0x00}) +
           HexRec(0, 0x0000, e) + eof,
       true, 0x30, {{0, 0x30}, {0x20, 0xC0}}, {}},
      {"type 03 refused", Kind::IntelHex, HexRec(0, 0, d) + HexRec(3, 0, {0, 0, 0, 0}), false, 0,
       {}, At(2, C::BadRecordType)},
      {"type 05 refused", Kind::IntelHex, HexRec(0, 0, d) + HexRec(5, 0, {0, 0, 0, 0}), false, 0,
       {}, At(2, C::BadRecordType)},
      {"record below the first one", Kind::IntelHex, HexRec(0, 0x100, d) + HexRec(0, 0xF0, d),
       false, 0, {}, At(2, C::BeyondImage)},
      {"last word of the image", Kind::IntelHex,
       HexRec(0, 0, {1}) + HexRec(4, 0, {0x00, 0x02}) + HexRec(0, 0x07F8, d) + eof, true, 0x41000,
       {{0x40FF0, 0x30}, {0x40FFF, 0x3F}}, {}},
      {"one byte beyond the image", Kind::IntelHex,
       HexRec(0, 0, {1}) + HexRec(4, 0, {0x00, 0x02}) + HexRec(0, 0x07F8, Counting(17)), false, 0,
       {}, At(3, C::BeyondImage)},
      {"far above the image", Kind::IntelHex, HexRec(0, 0, {1}) + HexRec(4, 0, {0x10, 0x00}) +
       HexRec(0, 0, {1}), false, 0, {}, At(3, C::BeyondImage)},
      {"checksum mismatch", Kind::IntelHex, BadChecksum(HexRec(0, 0, d)), false, 0, {},
       At(1, C::BadChecksum)},
      {"something else where a record begins", Kind::IntelHex, HexRec(0, 0, d) + "S" +
       HexRec(0, 0x10, d), false, 0, {}, At(2, C::NotARecord)},
      {"anything after the end record is ignored", Kind::IntelHex,
       HexRec(0, 0, d) + eof + "junk", true, 16, {}, {}},
      {"file cut inside a record", Kind::IntelHex, HexRec(0, 0, d) + HexRec(0, 8, d).substr(0, 15),
       false, 0, {}, At(2, C::Truncated)},
      {"address record without its two bytes", Kind::IntelHex,
       HexRec(0, 0, d) + HexRec(4, 0, {0x01}), false, 0, {}, At(2, C::BadByteCount)},
      {"empty file", Kind::IntelHex, "", false, 0, {}, At(0, C::EmptyImage)},
      {"end record only", Kind::IntelHex, eof, false, 0, {}, At(0, C::EmptyImage)},
      {"cut at a line boundary before the end record", Kind::IntelHex,
       HexRec(0, 0, d) + HexRec(0, 8, d), false, 0, {}, At(3, C::NoEndRecord)},
  };
  // clang-format on
}

std::string Text(const std::vector<uint8_t>& v) {
  // The iterator-range constructor keeps zero bytes, where building from a char pointer would stop
  // at the first one.
  return std::string(v.begin(), v.end());
}

// Both limits are tested from each side: 2048 bytes are refused and 2049 load, 0x41000 load and
// 0x41001 are refused. With 2049 bytes, offset 2049 is the first one outside the file and must
// read 0xFF.
std::vector<FileCase> BinaryCases() {
  // clang-format off
  return {
      {"2048 bytes are too few", Kind::Binary, Text(Repeat(0x5A, 2048)), false, 0, {},
       At(0, C::TooShort)},
      {"2049 bytes", Kind::Binary, Text(Repeat(0x5A, 2049)), true, 2049,
       {{2048, 0x5A}, {2049, 0xFF}}, {}},
      {"as large as the image", Kind::Binary, Text(Repeat(0x11, 0x41000)), true, 0x41000,
       {{0x40FFF, 0x11}}, {}},
      {"one byte larger than the image", Kind::Binary, Text(Repeat(0x11, 0x41001)), false, 0, {},
       At(0, C::BeyondImage)},
  };
  // clang-format on
}

// Googletest builds a new fixture for each test, so tests share neither the image nor the
// directory. Within one test both are reused, so each load meets the bytes the previous one left.
class FirmwareReaders : public ::testing::Test {
 protected:
  // On the heap because a single image holds 0x41000 bytes, about 260 KB, which is a lot for a
  // stack frame.
  std::unique_ptr<FwImage> fw = std::make_unique<FwImage>();
  test::ScratchDir dir;
};

// The three tables run against the same image without a reset in between, so the fill values a row
// expects also depend on the reader clearing what the row before wrote.
TEST_F(FirmwareReaders, SmallFilesLoadOrFailAsTheRulesSay) {
  std::vector<FileCase> cases = SRecordCases();
  for (auto& c : IntelHexCases()) cases.push_back(c);
  for (auto& c : BinaryCases()) cases.push_back(c);
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("f", c.content);
    // New for each row, so a cause reported for an earlier file cannot pass for this one's.
    FwFileFailure why;
    const bool loaded = Read(c.kind, (dir / "f").string(), *fw, why);
    EXPECT_EQ(loaded, c.loads);
    // Compared as text so that a mismatch prints a readable line and cause. For a file that loads,
    // both sides are the description of an empty failure.
    EXPECT_EQ(DescribeFwFileFailure(why), DescribeFwFileFailure(c.failure));
    // A refused file has no defined length or bytes in the table, so there is nothing further to
    // compare.
    if (!c.loads) continue;
    EXPECT_EQ(LoadedLength(c.kind, *fw), c.length);
    for (const auto& [offset, value] : c.bytes) EXPECT_EQ(fw->bytes[offset], value) << offset;
  }
}

// The base keeps the word address as the file gives it: upper half 0x0003 and record address
// 0x1234 make 0x31234, not doubled to bytes. A file without data records must leave 0xFFFFFFFF,
// which also shows that the base of the earlier load is dropped.
TEST_F(FirmwareReaders, HexBaseAddressIsTheFirstDataRecord) {
  dir.Write("a.hex", HexRec(4, 0, {0x00, 0x03}) + HexRec(0, 0x1234, {1, 2}) + ":00000001FF\r\n");
  ASSERT_TRUE(ParseIntelHex((dir / "a.hex").string(), *fw));
  EXPECT_EQ(fw->FwBaseAddress, 0x31234u);
  dir.Write("e.hex", ":00000001FF\r\n");
  ASSERT_FALSE(ParseIntelHex((dir / "e.hex").string(), *fw));
  EXPECT_EQ(fw->FwBaseAddress, 0xFFFFFFFFu);
}

// Fills the whole image with 0x77, then loads a file of one byte. The other 0x41000 - 1 bytes must
// all hold the new format's fill value, 0x00 after an S-record load and 0xFF after HEX. The big
// file is loaded again in between, so that the HEX reader also starts from a full image.
TEST_F(FirmwareReaders, NothingOfAnEarlierImageSurvives) {
  dir.Write("big.bin", Text(Repeat(0x77, 0x41000)));
  ASSERT_TRUE(ReadBinaryImage((dir / "big.bin").string(), *fw));
  dir.Write("a.mot", SRec('1', {0, 0}, {1}) + "S9030000FC\r\n");
  ASSERT_TRUE(ParseSRecord((dir / "a.mot").string(), *fw));
  EXPECT_EQ(std::count(fw->bytes.begin() + 1, fw->bytes.end(), 0x00), 0x41000 - 1);
  ASSERT_TRUE(ReadBinaryImage((dir / "big.bin").string(), *fw));
  dir.Write("a.hex", HexRec(0, 0, {1}) + ":00000001FF\r\n");
  ASSERT_TRUE(ParseIntelHex((dir / "a.hex").string(), *fw));
  EXPECT_EQ(std::count(fw->bytes.begin() + 1, fw->bytes.end(), 0xFF), 0x41000 - 1);
}

// The rule is the same for the three readers, and the cause tells the cases apart: a path that
// exists but is a directory or a FIFO is NotRegularFile, while a path that does not exist is
// ReadFailed.
TEST_F(FirmwareReaders, OnlyRegularFilesAreOpened) {
  std::filesystem::create_directory(dir / "d.mot");
  std::vector<std::pair<const char*, FwFileCause>> cases = {
      {"d.mot", C::NotRegularFile},
      {"missing", C::ReadFailed},
  };
#ifndef _WIN32
  // Opening a FIFO would wait for a writer for ever.
  ASSERT_EQ(mkfifo((dir / "f.mot").c_str(), 0600), 0);
  // A link is judged by its target, so a link to a FIFO has to be refused just like the FIFO
  // itself.
  std::filesystem::create_symlink(dir / "f.mot", dir / "link.mot");
  cases.insert(cases.end(), {{"f.mot", C::NotRegularFile}, {"link.mot", C::NotRegularFile}});
#endif
  for (Kind kind : {Kind::SRecord, Kind::IntelHex, Kind::Binary}) {
    for (const auto& [name, cause] : cases) {
      SCOPED_TRACE(name);
      FwFileFailure why;
      EXPECT_FALSE(Read(kind, (dir / name).string(), *fw, why));
      EXPECT_EQ(why, At(0, cause));
    }
  }
}

// Windows has no FIFO; its file that is there but cannot be opened is one
// that another program holds without sharing it (an editor, a virus scanner).
TEST_F(FirmwareReaders, FileHeldByAnotherProgramIsAReadFailure) {
#ifndef _WIN32
  GTEST_SKIP() << "a file held without sharing is a Windows case: POSIX opens it all the same";
#else
  const std::string held = dir.Write("held.mot", SRec('1', {0, 0}, {1}) + "S9030000FC\r\n");
  // The share mode 0 makes Windows refuse further opens of the file until this handle is closed,
  // which is the state the readers must report as ReadFailed.
  const HANDLE handle = CreateFileW(std::filesystem::path(held).c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  for (Kind kind : {Kind::SRecord, Kind::IntelHex, Kind::Binary}) {
    FwFileFailure why;
    // EXPECT rather than ASSERT: a failed ASSERT would leave the test before CloseHandle and keep
    // the file locked.
    EXPECT_FALSE(Read(kind, held, *fw, why));
    EXPECT_EQ(why, At(0, C::ReadFailed));
  }
  // Must come before the last read, which shows that the refusal was due to the handle and not to
  // the file's content.
  CloseHandle(handle);
  FwFileFailure why;
  EXPECT_TRUE(Read(Kind::SRecord, held, *fw, why)) << "readable again once let go";
#endif
}

TEST(FwFileFailure, ReadsAsOneLine) {
  EXPECT_EQ(DescribeFwFileFailure({12, FwFileCause::BadChecksum}), "line 12: bad checksum");
  EXPECT_EQ(DescribeFwFileFailure({3, FwFileCause::Truncated}), "line 3: truncated record");
  EXPECT_EQ(DescribeFwFileFailure({0, FwFileCause::NotRegularFile}), "not a regular file");
}

// The file with another line end and, optionally, lower-case digits.
std::string Variant(const std::string& crlfUpper, const std::string& lineEnd, bool lower) {
  std::string out;
  for (size_t i = 0; i < crlfUpper.size(); ++i) {
    const char c = crlfUpper[i];
    // A CR and LF pair is replaced as one unit, and the extra increment skips the LF; a CR without
    // an LF after it is copied unchanged.
    if (c == '\r' && i + 1 < crlfUpper.size() && crlfUpper[i + 1] == '\n') {
      out += lineEnd;
      ++i;
    } else {
      // Only A to F change, so the S that opens an S-record stays upper case and just the hex
      // digits vary.
      out += lower && c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  return out;
}

struct Variation {
  const char* lineEnd;
  bool lower;
};
// CRLF with upper-case digits is missing because it is the reference the others are compared with.
constexpr Variation kVariations[] = {
    {"\r\n", true}, {"\n", false}, {"\n", true}, {"\r", false}, {"\r", true},
};

// The addresses and data are chosen to contain the digits A to F, as 0xABCD and 0xBEEF do;
// otherwise the lower-case variants would equal the original. The two HEX records start 0x20
// words, or 64 bytes, apart and hold 32 bytes each, so a 32-byte gap is part of the comparison.
TEST_F(FirmwareReaders, LineEndsAndDigitCaseGiveTheSameImage) {
  const auto d = Counting(32, 0xA5);
  const std::pair<Kind, std::string> files[] = {
      {Kind::SRecord, SRec('0', {0, 0}, {'h'}) + SRec('1', {0, 0}, d) +
                          SRec('2', {0, 0xAB, 0xCD}, d) + "S9030000FC\r\n"},
      {Kind::IntelHex,
       HexRec(4, 0, {0, 0xA}) + HexRec(0, 0xBEEF, d) + HexRec(0, 0xBF0F, d) + ":00000001FF\r\n"},
  };
  for (const auto& [kind, crlfUpper] : files) {
    dir.Write("ref", crlfUpper);
    auto reference = std::make_unique<FwImage>();
    FwFileFailure why;
    ASSERT_TRUE(Read(kind, (dir / "ref").string(), *reference, why)) << DescribeFwFileFailure(why);
    for (const Variation& v : kVariations) {
      // The line end is printed as its character code, 10 for LF and 13 for CR, since the
      // characters themselves would not show in the trace.
      SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " " << (v.lower ? "lower " : "")
                                      << static_cast<int>(v.lineEnd[0]));
      const std::string content = Variant(crlfUpper, v.lineEnd, v.lower);
      // Makes sure the variant really differs from the reference, so that the comparison below
      // proves something.
      ASSERT_NE(content, crlfUpper);
      dir.Write("f", content);
      EXPECT_TRUE(Read(kind, (dir / "f").string(), *fw, why)) << DescribeFwFileFailure(why);
      EXPECT_EQ(fw->bytes, reference->bytes);
      EXPECT_EQ(LoadedLength(kind, *fw), LoadedLength(kind, *reference));
      EXPECT_EQ(fw->FwBaseAddress, reference->FwBaseAddress);
    }
  }
}

// Feeds `content` to a fresh reader in pieces of `piece` bytes (0: all at once).
template <typename Reader>
bool FeedInPieces(const std::string& content, size_t piece, FwImage& fw) {
  Reader reader(fw);
  const auto* p = reinterpret_cast<const uint8_t*>(content.data());
  // With empty content and piece 0 the step would be 0, but the loop body then does not run at
  // all.
  const size_t step = piece == 0 ? content.size() : piece;
  for (size_t at = 0; at < content.size(); at += step) {
    const PieceResult r = reader.Feed(p + at, std::min(step, content.size() - at));
    if (r == PieceResult::Failed) return false;
    // Done means the reader wants no more input, for instance after an end record. Finish still
    // has to be called, because it gives the final verdict.
    if (r == PieceResult::Done) break;
  }
  return reader.Finish();
}

template <typename Reader>
void ExpectSameInAnyPieces(const std::string& content) {
  auto whole = std::make_unique<FwImage>();
  const bool ok = FeedInPieces<Reader>(content, 0, *whole);
  // Without this, content that fails in the same way for each piece size would count as agreement.
  EXPECT_TRUE(ok);
  for (size_t piece : {1, 2, 3, 7, 511, 512, 513}) {
    SCOPED_TRACE(piece);
    auto fw = std::make_unique<FwImage>();
    EXPECT_EQ(FeedInPieces<Reader>(content, piece, *fw), ok);
    EXPECT_EQ(fw->bytes, whole->bytes);
    EXPECT_EQ(fw->FwOffset, whole->FwOffset);
    EXPECT_EQ(fw->FwImageSize, whole->FwImageSize);
    EXPECT_EQ(fw->FwBaseAddress, whole->FwBaseAddress);
  }
}

TEST(FirmwareReaderPieces, ByteAtATimeReadsLikeOneBlock) {
  // A fixed seed gives the same data on each run, so a failure can be repeated.
  std::mt19937 random(7);
  auto data = [&random](size_t n) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(random());
    return v;
  };
  std::string mot = SRec('0', {0, 0}, {'x'});
  // Steps of 32 up to 0x900 make 72 records, which is the 0x48 in the S5 count record below; a
  // change to the range has to change that count too.
  for (uint32_t a = 0; a < 0x900; a += 32)
    mot += SRec('2', {0, static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a)}, data(32));
  mot += SRec('5', {0, 0x48}, {}) + "S9030000FC\r\n";
  ExpectSameInAnyPieces<SRecordReader>(mot);
  // A CR at the end of one piece and its LF at the start of the next, too.
  ExpectSameInAnyPieces<SRecordReader>(Variant(mot, "\n", true));
  ExpectSameInAnyPieces<SRecordReader>(Variant(mot, "\r", false));

  std::string hex = HexRec(4, 0, {0, 1});
  // The 16-bit address steps by 16 words per 32-byte record and is meant to wrap: after 0xFFF0
  // comes 0, where a type 04 record raises the upper half from 1 to 2. The addresses therefore run
  // on without a gap from 0x1FF00 to 0x202FF. Without the cast the sum would be an int.
  for (uint16_t a = 0xFF00; a != 0x0300; a = static_cast<uint16_t>(a + 16)) {
    if (a == 0) hex += HexRec(4, 0, {0, 2});
    hex += HexRec(0, a, data(32));
  }
  hex += ":00000001FF\r\n";
  ExpectSameInAnyPieces<IntelHexReader>(hex);
  ExpectSameInAnyPieces<IntelHexReader>(Variant(hex, "\n", true));
  ExpectSameInAnyPieces<IntelHexReader>(Variant(hex, "\r", false));

  // More than the 2048 bytes that are too few for a binary image, so the load succeeds.
  const auto bin = data(3000);
  ExpectSameInAnyPieces<BinaryImageReader>(std::string(bin.begin(), bin.end()));
}

struct ChecksumCase {
  const char* what;
  uint32_t size;
  std::vector<std::pair<uint32_t, uint8_t>> bytes;  // all other bytes 0x00
  uint8_t checksum;
};

// The checksum is 0xFF minus the low byte of the sum over offsets 0 to 0x3FF and from 0x8000 up to
// the size. In the third row only the 0x10 at 0x3FF counts, giving 0xEF. In the wrapping row 0xFF
// + 0x02 is 0x101, of which 0x01 remains, giving 0xFE.
TEST(FwChecksum, SumsTheImageOutsideTheLoadersRange) {
  const ChecksumCase cases[] = {
      {"128 bytes of 0x00", 128, {}, 0xFF},
      {"one byte 0x01", 128, {{5, 0x01}}, 0xFE},
      {"0x3FF counts, 0x400 and 0x7FFF do not",
       0x8400,
       {{0x3FF, 0x10}, {0x400, 0x20}, {0x7FFF, 0x40}},
       0xEF},
      {"0x8000 counts again", 0x8400, {{0x8000, 0x02}}, 0xFD},
      {"bytes beyond the size do not count", 0x100, {{0x100, 0x02}}, 0xFF},
      {"the sum wraps at 8 bits", 128, {{0, 0xFF}, {1, 0x02}}, 0xFE},
  };
  for (const ChecksumCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new image per row, so that bytes set for one row do not add to the next sum.
    auto fw = std::make_unique<FwImage>();
    fw->FwImageSize = c.size;
    for (const auto& [offset, value] : c.bytes) fw->bytes[offset] = value;
    ComputeFwChecksum(*fw);
    EXPECT_EQ(fw->FwChecksum, c.checksum);
  }
}

// 1024 ones add up to 0x400, whose low byte is 0, hence 0xFF. If the other 1025 bytes counted as
// well, the sum would be 0x801 and the result 0xFE.
TEST(FwChecksum, BinaryImageOf2049OnesSumsOnlyItsFirstKilobyte) {
  test::ScratchDir dir;
  dir.Write("ones.bin", Text(Repeat(0x01, 2049)));
  auto fw = std::make_unique<FwImage>();
  ASSERT_TRUE(ReadBinaryImage((dir / "ones.bin").string(), *fw));
  ComputeFwChecksum(*fw);
  EXPECT_EQ(fw->FwChecksum, 0xFF);
}

// The sum has to stop at the image's end, 0x41000, whatever size is set. The total is then
// 0x39400, with low byte 0, so the expected value is 0xFF.
TEST(FwChecksum, SizeFromAPeerBeyondTheImageStaysInside) {
  auto fw = std::make_unique<FwImage>();
  fw->bytes.fill(0x01);
  fw->FwImageSize = 0xFFFFFFFF;
  ComputeFwChecksum(*fw);
  // 0x400 + (0x41000 - 0x8000) bytes of 0x01, modulo 256.
  EXPECT_EQ(fw->FwChecksum, static_cast<uint8_t>(0xFF - ((0x400 + 0x39000) & 0xFF)));
}

}  // namespace
}  // namespace pel
