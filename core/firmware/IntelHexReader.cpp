#include "firmware/IntelHexReader.h"

#include <algorithm>
#include <cstring>

namespace pel {
namespace {

constexpr uint8_t kData = 0;
constexpr uint8_t kEndOfFile = 1;
// Both give address bits 16..31: the inverters' tools write 02 where 04 is meant.
constexpr uint8_t kSegmentAddress = 2;
constexpr uint8_t kLinearAddress = 4;
constexpr uint32_t kNoBase = 0xFFFFFFFF;

// Where a data record's bytes go; false when any would fall outside the image.
bool PlaceData(FwImage& fw, uint32_t absolute, uint8_t count, uint32_t& offset) {
  if (fw.FwBaseAddress == kNoBase) fw.FwBaseAddress = absolute;
  if (absolute < fw.FwBaseAddress) return false;  // below the first record: no offset for it
  const uint64_t at = 2 * static_cast<uint64_t>(absolute - fw.FwBaseAddress);
  if (at + count > kFwImageCapacity) return false;
  offset = static_cast<uint32_t>(at);
  return true;
}

}  // namespace

IntelHexReader::IntelHexReader(FwImage& fw) : rules_{fw} {
  fw.bytes.fill(0xFF);
  fw.FwImageSize = 0;
  fw.FwBaseAddress = kNoBase;
}

PieceResult IntelHexReader::Feed(const uint8_t* data, size_t length) {
  return lexer_.Feed(data, length, rules_);
}

FwFileCause IntelHexReader::Rules::Count(const uint8_t*, uint8_t count, size_t& after) const {
  after = count + 4u;
  return FwFileCause::None;
}

RecordStep IntelHexReader::Rules::Record(const uint8_t*, const uint8_t* bytes, size_t n,
                                         FwFileCause& why) {
  const uint8_t count = bytes[0];
  const uint16_t loadAddress = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
  const uint8_t type = bytes[3];
  const uint8_t* data = bytes + 4;
  switch (type) {
    case kData: {
      uint32_t offset = 0;
      if (!PlaceData(fw, upperAddress + loadAddress, count, offset)) {
        why = FwFileCause::BeyondImage;
        return RecordStep::Failed;
      }
      // Stored before the checksum is known, as always: a refused record's
      // data stays in the image, which is then not used.
      std::memcpy(fw.bytes.data() + offset, data, count);
      fw.FwOffset = offset;
      if (count != 0) fw.FwImageSize = std::max(fw.FwImageSize, offset + count);
      break;
    }
    case kEndOfFile:
      break;
    case kSegmentAddress:
    case kLinearAddress:
      if (count < 2) {
        why = FwFileCause::BadByteCount;
        return RecordStep::Failed;
      }
      break;
    default:  // 03 start segment, 05 start linear and anything else
      why = FwFileCause::BadRecordType;
      return RecordStep::Failed;
  }
  // The checksum byte: the two's complement of the sum of the others.
  uint8_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  if (sum != 0) {
    why = FwFileCause::BadChecksum;
    return RecordStep::Failed;
  }
  if (type == kEndOfFile) return RecordStep::End;
  if (type == kSegmentAddress || type == kLinearAddress)
    upperAddress = static_cast<uint32_t>(data[0] << 8 | data[1]) << 16;
  return RecordStep::Next;
}

bool IntelHexReader::Finish() {
  if (!lexer_.Finish()) return false;
  // A file with no data at all is that, not one cut short.
  if (rules_.fw.FwImageSize == 0 && !lexer_.Ended())
    return lexer_.Refuse(FwFileCause::EmptyImage, 0);
  // A file that stops before its end record may have lost records at a line end.
  if (!lexer_.Ended()) return lexer_.Refuse(FwFileCause::NoEndRecord, lexer_.Line());
  if (rules_.fw.FwImageSize == 0) return lexer_.Refuse(FwFileCause::EmptyImage, 0);
  return true;
}

bool ParseIntelHex(const std::string& path, FwImage& fw) {
  FwFileFailure why;
  return ParseIntelHex(path, fw, why);
}

bool ParseIntelHex(const std::string& path, FwImage& fw, FwFileFailure& why) {
  IntelHexReader reader(fw);
  return ReadFileWith(path, reader, why);
}

}  // namespace pel
