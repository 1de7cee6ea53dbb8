#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "firmware/BinaryImageReader.h"
#include "firmware/FwChecksum.h"
#include "firmware/IntelHexReader.h"
#include "firmware/SRecordReader.h"
#include "support/FirmwareFiles.h"
#include "support/ScratchDir.h"

namespace pel {
namespace {

using test::HexRec;
using test::Repeat;
using test::SRec;

enum class Kind { SRecord, IntelHex, Binary };

bool Read(Kind kind, const std::string& path, FwImage& fw) {
  switch (kind) {
    case Kind::SRecord:
      return ParseSRecord(path, fw);
    case Kind::IntelHex:
      return ParseIntelHex(path, fw);
    case Kind::Binary:
      return ReadBinaryImage(path, fw);
  }
  return false;
}

// The length a load reports: the end of the last data record for S-records,
// the highest offset written + 1 for HEX, the file length for binary.
uint32_t LoadedLength(Kind kind, const FwImage& fw) {
  return kind == Kind::SRecord ? fw.FwOffset : fw.FwImageSize;
}

std::vector<uint8_t> Counting(size_t n, uint8_t first = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}

struct FileCase {
  const char* what;
  Kind kind;
  std::string content;
  bool loads;
  uint32_t length;
  std::vector<std::pair<uint32_t, uint8_t>> bytes;  // offset, expected value
};

std::string Lower(std::string record, const std::string& digits) {
  const size_t at = record.find(digits, 4);
  for (size_t i = at; i < at + digits.size(); ++i)
    record[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(record[i])));
  return record;
}

std::string BadChecksum(std::string record) {
  const size_t last = record.find('\r') - 1;
  record[last] = record[last] == '0' ? '1' : '0';
  return record;
}

std::vector<FileCase> SRecordCases() {
  const auto d = Counting(16, 0xA0);
  const std::string s9 = "S9030000FC\r\n";  // as srec_cat writes it
  // clang-format off
  return {
      {"one S1 record at 0 and S9", Kind::SRecord, SRec('1', {0, 0}, d) + s9, true, 16,
       {{0, 0xA0}, {15, 0xAF}, {16, 0x00}, {127, 0x00}}},
      {"S3 address top byte ignored", Kind::SRecord, SRec('3', {0x12, 0, 0, 0x10}, d), true, 0x20,
       {{0x0F, 0x00}, {0x10, 0xA0}, {0x1F, 0xAF}}},
      {"S2 data", Kind::SRecord, SRec('2', {0x01, 0x00, 0x00}, d), true, 0x10010,
       {{0x10000, 0xA0}}},
      {"single LF line ends", Kind::SRecord,
       SRec('1', {0, 0}, d, "\n") + SRec('1', {0, 0x10}, d, "\n"), false, 0, {}},
      {"lower-case data digit reads as 0 and fails the checksum", Kind::SRecord,
       Lower(SRec('1', {0, 0}, {0x0A, 0x01}), "0A01"), false, 0, {}},
      {"empty file", Kind::SRecord, "", true, 0, {}},
      {"no S9 record", Kind::SRecord, SRec('1', {0, 0}, d), true, 16, {}},
      {"anything after S9 is ignored", Kind::SRecord, SRec('1', {0, 0}, d) + s9 + "junk\r\n",
       true, 16, {}},
      {"something else where a record begins", Kind::SRecord,
       SRec('1', {0, 0}, d) + "\r\n" + SRec('1', {0, 0x10}, d), false, 0, {}},
      {"record type not a digit", Kind::SRecord, "SX030000FC\r\n", false, 0, {}},
      {"checksum mismatch", Kind::SRecord, BadChecksum(SRec('1', {0, 0}, d)), false, 0, {}},
      {"S5 count record has its checksum verified", Kind::SRecord,
       SRec('1', {0, 0}, d) + SRec('5', {0, 1}, {}), true, 16, {}},
      {"S5 count record with a bad checksum", Kind::SRecord,
       SRec('1', {0, 0}, d) + BadChecksum(SRec('5', {0, 1}, {})), false, 0, {}},
      {"S0 header data is not stored", Kind::SRecord,
       SRec('0', {0, 0}, {'h', 'd', 'r'}) + SRec('1', {0, 0x10}, {1, 2}), true, 0x12,
       {{0, 0x00}, {2, 0x00}, {0x10, 1}}},
      {"a last record below earlier data cuts the image at its end", Kind::SRecord,
       SRec('1', {0x01, 0x00}, d) + SRec('1', {0, 0}, {7}), true, 1, {{0, 7}, {0x100, 0xA0}}},
      {"S2 data ending at the end of the image", Kind::SRecord, SRec('2', {0x04, 0x0F, 0xF0}, d),
       true, 0x41000, {{0x40FFF, 0xAF}}},
      {"S2 data one byte beyond the image", Kind::SRecord, SRec('2', {0x04, 0x0F, 0xF1}, d), false,
       0, {}},
      {"S3 address beyond the image", Kind::SRecord, SRec('3', {0, 0x04, 0x10, 0x00}, {1}), false,
       0, {}},
      {"S2 record without data beyond the image", Kind::SRecord, SRec('2', {0x05, 0, 0}, {}),
       false, 0, {}},
      {"byte count 126 is taken", Kind::SRecord, SRec('1', {0, 0}, Counting(123)), true, 123,
       {{122, 123}}},
      {"byte count 127 is refused", Kind::SRecord, SRec('1', {0, 0}, Counting(124)), false, 0, {}},
      {"byte count too small for the address", Kind::SRecord, SRec('1', {0}, {}), false, 0, {}},
      {"file cut inside a record", Kind::SRecord,
       SRec('1', {0, 0}, d) + SRec('1', {0, 0x10}, d).substr(0, 20), false, 0, {}},
      {"last record without a line end", Kind::SRecord,
       SRec('1', {0, 0}, d) + SRec('1', {0, 0x10}, d, ""), true, 0x20, {}},
      {"the two line-end characters are not examined", Kind::SRecord,
       SRec('1', {0, 0}, d, "xy") + SRec('1', {0, 0x10}, d), true, 0x20, {}},
  };
  // clang-format on
}

std::vector<FileCase> IntelHexCases() {
  const auto d = Counting(16, 0x30);
  const auto e = Counting(16, 0xC0);
  const std::string eof = ":00000001FF\r\n";
  // clang-format off
  return {
      {"second record 0x40 words above the first", Kind::IntelHex,
       HexRec(0, 0x8000, d) + HexRec(0, 0x8040, e) + eof, true, 0x90,
       {{0, 0x30}, {0x0F, 0x3F}, {0x10, 0xFF}, {0x7F, 0xFF}, {0x80, 0xC0}, {0x8F, 0xCF}}},
      {"type 02 gives address bits 16 to 31", Kind::IntelHex,
       HexRec(4, 0, {0x0F, 0xFF}) + HexRec(0, 0xFFF0, d) + HexRec(2, 0, {0x10, 0x00}) +
           HexRec(0, 0x0000, e) + eof,
       true, 0x30, {{0, 0x30}, {0x20, 0xC0}}},
      {"type 04 the same", Kind::IntelHex,
       HexRec(4, 0, {0x0F, 0xFF}) + HexRec(0, 0xFFF0, d) + HexRec(4, 0, {0x10, 0x00}) +
           HexRec(0, 0x0000, e) + eof,
       true, 0x30, {{0, 0x30}, {0x20, 0xC0}}},
      {"type 03 refused", Kind::IntelHex, HexRec(0, 0, d) + HexRec(3, 0, {0, 0, 0, 0}), false, 0,
       {}},
      {"type 05 refused", Kind::IntelHex, HexRec(0, 0, d) + HexRec(5, 0, {0, 0, 0, 0}), false, 0,
       {}},
      {"lower-case digit", Kind::IntelHex, Lower(HexRec(0, 0, {0xAB, 0x01}), "AB01"), false, 0,
       {}},
      {"single LF line ends", Kind::IntelHex, HexRec(0, 0, d, "\n") + HexRec(0, 0x10, d, "\n"),
       false, 0, {}},
      {"record below the first one", Kind::IntelHex, HexRec(0, 0x100, d) + HexRec(0, 0xF0, d),
       false, 0, {}},
      {"last word of the image", Kind::IntelHex,
       HexRec(0, 0, {1}) + HexRec(4, 0, {0x00, 0x02}) + HexRec(0, 0x07F8, d), true, 0x41000,
       {{0x40FF0, 0x30}, {0x40FFF, 0x3F}}},
      {"one byte beyond the image", Kind::IntelHex,
       HexRec(0, 0, {1}) + HexRec(4, 0, {0x00, 0x02}) + HexRec(0, 0x07F8, Counting(17)), false, 0,
       {}},
      {"far above the image", Kind::IntelHex, HexRec(0, 0, {1}) + HexRec(4, 0, {0x10, 0x00}) +
       HexRec(0, 0, {1}), false, 0, {}},
      {"empty file", Kind::IntelHex, "", true, 0, {}},
      {"checksum mismatch", Kind::IntelHex, BadChecksum(HexRec(0, 0, d)), false, 0, {}},
      {"something else where a record begins", Kind::IntelHex, HexRec(0, 0, d) + "S" +
       HexRec(0, 0x10, d), false, 0, {}},
      {"anything after the end record is ignored", Kind::IntelHex,
       HexRec(0, 0, d) + eof + "junk", true, 16, {}},
      {"no end record", Kind::IntelHex, HexRec(0, 0, d), true, 16, {}},
      {"file cut inside a record", Kind::IntelHex, HexRec(0, 0, d) + HexRec(0, 8, d).substr(0, 15),
       false, 0, {}},
      {"address record without its two bytes", Kind::IntelHex,
       HexRec(0, 0, d) + HexRec(4, 0, {0x01}), false, 0, {}},
  };
  // clang-format on
}

std::string Text(const std::vector<uint8_t>& v) {
  return std::string(v.begin(), v.end());
}

std::vector<FileCase> BinaryCases() {
  // clang-format off
  return {
      {"2048 bytes are too few", Kind::Binary, Text(Repeat(0x5A, 2048)), false, 0, {}},
      {"2049 bytes", Kind::Binary, Text(Repeat(0x5A, 2049)), true, 2049,
       {{2048, 0x5A}, {2049, 0xFF}}},
      {"as large as the image", Kind::Binary, Text(Repeat(0x11, 0x41000)), true, 0x41000,
       {{0x40FFF, 0x11}}},
      {"one byte larger than the image", Kind::Binary, Text(Repeat(0x11, 0x41001)), false, 0, {}},
  };
  // clang-format on
}

class FirmwareReaders : public ::testing::Test {
 protected:
  std::unique_ptr<FwImage> fw = std::make_unique<FwImage>();
  test::ScratchDir dir;
};

TEST_F(FirmwareReaders, SmallFilesLoadOrFailAsTheRulesSay) {
  std::vector<FileCase> cases = SRecordCases();
  for (auto& c : IntelHexCases()) cases.push_back(c);
  for (auto& c : BinaryCases()) cases.push_back(c);
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("f", c.content);
    const bool loaded = Read(c.kind, (dir / "f").string(), *fw);
    EXPECT_EQ(loaded, c.loads);
    if (!c.loads) continue;
    EXPECT_EQ(LoadedLength(c.kind, *fw), c.length);
    for (const auto& [offset, value] : c.bytes) EXPECT_EQ(fw->bytes[offset], value) << offset;
  }
}

TEST_F(FirmwareReaders, HexBaseAddressIsTheFirstDataRecord) {
  dir.Write("a.hex", HexRec(4, 0, {0x00, 0x03}) + HexRec(0, 0x1234, {1, 2}));
  ASSERT_TRUE(ParseIntelHex((dir / "a.hex").string(), *fw));
  EXPECT_EQ(fw->FwBaseAddress, 0x31234u);
  dir.Write("e.hex", "");
  ASSERT_TRUE(ParseIntelHex((dir / "e.hex").string(), *fw));
  EXPECT_EQ(fw->FwBaseAddress, 0xFFFFFFFFu);
}

TEST_F(FirmwareReaders, NothingOfAnEarlierImageSurvives) {
  dir.Write("big.bin", Text(Repeat(0x77, 0x41000)));
  ASSERT_TRUE(ReadBinaryImage((dir / "big.bin").string(), *fw));
  dir.Write("a.mot", SRec('1', {0, 0}, {1}));
  ASSERT_TRUE(ParseSRecord((dir / "a.mot").string(), *fw));
  EXPECT_EQ(std::count(fw->bytes.begin() + 1, fw->bytes.end(), 0x00), 0x41000 - 1);
  ASSERT_TRUE(ReadBinaryImage((dir / "big.bin").string(), *fw));
  dir.Write("a.hex", HexRec(0, 0, {1}));
  ASSERT_TRUE(ParseIntelHex((dir / "a.hex").string(), *fw));
  EXPECT_EQ(std::count(fw->bytes.begin() + 1, fw->bytes.end(), 0xFF), 0x41000 - 1);
}

TEST_F(FirmwareReaders, MissingFilesAndDirectoriesFail) {
  std::filesystem::create_directory(dir / "d.mot");
  for (Kind kind : {Kind::SRecord, Kind::IntelHex, Kind::Binary}) {
    EXPECT_FALSE(Read(kind, (dir / "d.mot").string(), *fw));
    EXPECT_FALSE(Read(kind, (dir / "missing").string(), *fw));
  }
}

// Feeds `content` to a fresh reader in pieces of `piece` bytes (0: all at once).
template <typename Reader>
bool FeedInPieces(const std::string& content, size_t piece, FwImage& fw) {
  Reader reader(fw);
  const auto* p = reinterpret_cast<const uint8_t*>(content.data());
  const size_t step = piece == 0 ? content.size() : piece;
  for (size_t at = 0; at < content.size(); at += step) {
    const PieceResult r = reader.Feed(p + at, std::min(step, content.size() - at));
    if (r == PieceResult::Failed) return false;
    if (r == PieceResult::Done) break;
  }
  return reader.Finish();
}

template <typename Reader>
void ExpectSameInAnyPieces(const std::string& content) {
  auto whole = std::make_unique<FwImage>();
  const bool ok = FeedInPieces<Reader>(content, 0, *whole);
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
  std::mt19937 random(7);
  auto data = [&random](size_t n) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(random());
    return v;
  };
  std::string mot = SRec('0', {0, 0}, {'x'});
  for (uint32_t a = 0; a < 0x900; a += 32)
    mot += SRec('2', {0, static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a)}, data(32));
  mot += SRec('5', {0, 0x48}, {}) + "S9030000FC\r\n";
  ExpectSameInAnyPieces<SRecordReader>(mot);

  std::string hex = HexRec(4, 0, {0, 1});
  for (uint16_t a = 0xFF00; a != 0x0300; a = static_cast<uint16_t>(a + 16)) {
    if (a == 0) hex += HexRec(4, 0, {0, 2});
    hex += HexRec(0, a, data(32));
  }
  hex += ":00000001FF\r\n";
  ExpectSameInAnyPieces<IntelHexReader>(hex);

  const auto bin = data(3000);
  ExpectSameInAnyPieces<BinaryImageReader>(std::string(bin.begin(), bin.end()));
}

struct ChecksumCase {
  const char* what;
  uint32_t size;
  std::vector<std::pair<uint32_t, uint8_t>> bytes;  // all other bytes 0x00
  uint8_t checksum;
};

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
    auto fw = std::make_unique<FwImage>();
    fw->FwImageSize = c.size;
    for (const auto& [offset, value] : c.bytes) fw->bytes[offset] = value;
    ComputeFwChecksum(*fw);
    EXPECT_EQ(fw->FwChecksum, c.checksum);
  }
}

TEST(FwChecksum, BinaryImageOf2049OnesSumsOnlyItsFirstKilobyte) {
  test::ScratchDir dir;
  dir.Write("ones.bin", Text(Repeat(0x01, 2049)));
  auto fw = std::make_unique<FwImage>();
  ASSERT_TRUE(ReadBinaryImage((dir / "ones.bin").string(), *fw));
  ComputeFwChecksum(*fw);
  EXPECT_EQ(fw->FwChecksum, 0xFF);
}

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
