// Firmware files written by srec_cat from random data, read by our readers and
// compared with what srec_cat itself reads from the same files.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "firmware/IntelHexReader.h"
#include "firmware/SRecordReader.h"
#include "support/FirmwareFiles.h"
#include "support/ScratchDir.h"

namespace pel {
namespace {

struct Range {
  uint32_t start, end;  // [start, end)
};

class FirmwareFilesFromSrecCat : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveSrecCat()) GTEST_SKIP() << "srec_cat is not installed";
  }

  // srec_cat input arguments for random data over `ranges`, as one group.
  std::string RandomInputs(const std::vector<Range>& ranges, uint32_t seed) {
    std::mt19937 random(seed);
    std::ostringstream args;
    args << "'(' ";
    for (size_t i = 0; i < ranges.size(); ++i) {
      std::vector<uint8_t> data(ranges[i].end - ranges[i].start);
      for (auto& b : data) b = static_cast<uint8_t>(random());
      const auto path = dir / ("chunk" + std::to_string(i) + ".bin");
      test::WriteBytes(path, data);
      args << path.string() << " -binary -offset " << ranges[i].start << " ";
    }
    args << "')' ";
    return args.str();
  }

  // A copy of `path` as srec_cat writes it without -crlf (LF line ends) and
  // with lower-case digits, as other Unix tools write them.
  std::string LfLowerCopy(const std::string& path) {
    std::vector<uint8_t> bytes = test::ReadBytes(path);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r') continue;
      out.push_back(bytes[i] >= 'A' && bytes[i] <= 'F' ? bytes[i] - 'A' + 'a' : bytes[i]);
    }
    const std::string copy = path + ".lf" + path.substr(path.size() - 4);
    test::WriteBytes(copy, out);
    return copy;
  }

  test::ScratchDir dir;
  std::unique_ptr<FwImage> fw = std::make_unique<FwImage>();
};

struct SRecordFile {
  int addressLength;  // 2: S1, 3: S2, 4: S3
  uint32_t topByte;   // S3 only: the address byte the reader ignores
  int recordBytes;
  std::vector<Range> ranges;
};

TEST_F(FirmwareFilesFromSrecCat, SRecordImageIsWhatSrecCatReads) {
  const SRecordFile files[] = {
      {2, 0, 16, {{0x0000, 0x1234}, {0x4000, 0x9ABC}}},
      {3, 0, 32, {{0x00100, 0x08000}, {0x10000, 0x30001}}},
      {4, 0x12, 64, {{0x0, 0x20000}, {0x30000, 0x40FFF}}},
      {4, 0x00, 100, {{0x3F000, 0x41000}}},
  };
  uint32_t seed = 1;
  for (const SRecordFile& f : files) {
    SCOPED_TRACE(f.addressLength * 1000 + f.recordBytes);
    const std::string mot = (dir / "f.mot").string(), expected = (dir / "e.bin").string();
    const uint32_t top = f.topByte << 24;
    // Without a start address srec_cat ends the file with its S5/S6 count record.
    ASSERT_TRUE(test::SrecCat(RandomInputs(f.ranges, seed++) + "-offset " + std::to_string(top) +
                              " -o " + mot +
                              " -Motorola -address-length=" + std::to_string(f.addressLength) +
                              " -obs=" + std::to_string(f.recordBytes) + " -crlf"));
    ASSERT_TRUE(test::SrecCat(mot + " -Motorola -offset -" + std::to_string(top) + " -o " +
                              expected + " -binary"));
    ASSERT_LE(std::filesystem::file_size(expected), kFwImageCapacity);
    const std::vector<uint8_t> e = test::ReadBytes(expected);
    ASSERT_EQ(e.size(), f.ranges.back().end);

    for (const std::string& file : {mot, LfLowerCopy(mot)}) {
      SCOPED_TRACE(file);
      ASSERT_TRUE(ParseSRecord(file, *fw));
      EXPECT_EQ(fw->FwOffset, e.size());
      EXPECT_TRUE(std::equal(e.begin(), e.end(), fw->bytes.begin()));
      EXPECT_TRUE(std::all_of(fw->bytes.begin() + static_cast<long>(e.size()), fw->bytes.end(),
                              [](uint8_t b) { return b == 0x00; }));
    }
  }
}

struct HexFile {
  uint32_t base;
  uint32_t recordBytes;  // divides every range's start and length
  std::vector<Range> ranges;
};

TEST_F(FirmwareFilesFromSrecCat, HexImageIsWhatSrecCatReadsAtWordAddresses) {
  const HexFile files[] = {
      {0x0, 16, {{0x0000, 0x0800}, {0x1000, 0x2000}}},
      {0x1F000, 32, {{0x1F000, 0x27000}, {0x28000, 0x30000}}},
      {0x7FFF0000, 16, {{0x7FFF0000, 0x80008000}}},
      {0x100, 64, {{0x100, 0x100 + 133120 - 64}}},
  };
  uint32_t seed = 100;
  for (const HexFile& f : files) {
    SCOPED_TRACE(f.base);
    const std::string hex = (dir / "f.hex").string(), expected = (dir / "e.bin").string();
    const uint32_t span = f.ranges.back().end - f.base;
    ASSERT_TRUE(test::SrecCat(RandomInputs(f.ranges, seed++) + "-o " + hex + " -Intel -obs=" +
                              std::to_string(f.recordBytes) + " -Output_Block_Alignment -crlf"));
    ASSERT_TRUE(test::SrecCat(hex + " -Intel -offset -" + std::to_string(f.base) +
                              " -fill 0xFF 0 " + std::to_string(span) + " -o " + expected +
                              " -binary"));
    ASSERT_LE(std::filesystem::file_size(expected), kFwImageCapacity);
    const std::vector<uint8_t> e = test::ReadBytes(expected);
    ASSERT_EQ(e.size(), span);

    // Each file address is one 16-bit word: a record at address A puts its
    // byte i at 2 * (A - base) + i. srec_cat reads the same byte at A + i.
    std::vector<uint8_t> image(kFwImageCapacity, 0xFF);
    uint32_t size = 0;
    for (uint32_t a = 0; a < span; ++a) {
      const uint32_t record = a - a % f.recordBytes;
      image[2 * record + a % f.recordBytes] = e[a];
      size = 2 * record + a % f.recordBytes + 1;
    }

    for (const std::string& file : {hex, LfLowerCopy(hex)}) {
      SCOPED_TRACE(file);
      ASSERT_TRUE(ParseIntelHex(file, *fw));
      EXPECT_EQ(fw->FwBaseAddress, f.base);
      EXPECT_EQ(fw->FwImageSize, size);
      EXPECT_TRUE(std::equal(image.begin(), image.end(), fw->bytes.begin()));
    }
  }
}

}  // namespace
}  // namespace pel
