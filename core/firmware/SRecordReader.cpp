#include "firmware/SRecordReader.h"

#include <cstring>

namespace pel {
namespace {

bool IsDataRecord(uint8_t type) {
  return type >= 1 && type <= 3;
}

bool IsCountRecord(uint8_t type) {
  return type == 5 || type == 6;
}

bool IsEndRecord(uint8_t type) {
  return type >= 7;
}

// Address bytes by record type. The others (4..9) carry nothing we use: only
// their checksum is verified, over every byte.
uint8_t AddressLength(uint8_t type) {
  switch (type) {
    case 0:
    case 1:
      return 2;
    case 2:
      return 3;
    case 3:
      return 4;
    default:
      return 0;
  }
}

uint8_t Type(const uint8_t* head) {
  return static_cast<uint8_t>(head[1] - '0');
}

}  // namespace

SRecordReader::SRecordReader(FwImage& fw) : rules_{fw} {
  fw.bytes.fill(0x00);
  fw.FwOffset = 0;
}

PieceResult SRecordReader::Feed(const uint8_t* data, size_t length) {
  return lexer_.Feed(data, length, rules_);
}

FwFileCause SRecordReader::Rules::Count(const uint8_t* head, uint8_t count, size_t& after) const {
  // Too long for the record counter, or too short to hold its address and checksum.
  if (count > kMaxCount || count < AddressLength(Type(head)) + 1) return FwFileCause::BadByteCount;
  after = count;
  return FwFileCause::None;
}

RecordStep SRecordReader::Rules::Record(const uint8_t* head, const uint8_t* bytes, size_t n,
                                        FwFileCause& why) {
  const uint8_t type = Type(head);
  if (IsDataRecord(type)) {
    const uint8_t addressLength = AddressLength(type);
    uint32_t address = 0;
    for (uint8_t i = 1; i <= addressLength; ++i) address = address << 8 | bytes[i];
    // S3 addresses lose their top byte: the image has 24 address bits.
    address &= 0xFFFFFF;
    const uint32_t dataLength = bytes[0] - addressLength - 1u;
    if (address + dataLength > kFwImageCapacity) {
      why = FwFileCause::BeyondImage;
      return RecordStep::Failed;
    }
    // Stored before the checksum is known, as always: a refused record's
    // data stays in the image, which is then not used.
    std::memcpy(fw.bytes.data() + address, bytes + 1 + addressLength, dataLength);
    fw.FwOffset = address + dataLength;
  }
  // The checksum byte: the ones' complement of the sum of the others.
  uint8_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  if (sum != 0xFF) {
    why = FwFileCause::BadChecksum;
    return RecordStep::Failed;
  }
  if (IsDataRecord(type)) {
    lastDataEnd = fw.FwOffset;
    ++dataRecords;
  }
  endRecordLast = IsEndRecord(type);
  if (IsCountRecord(type)) {
    // Its value: the bytes between the count and the checksum (2 for S5, 3 for S6).
    uint32_t counted = 0;
    for (size_t i = 1; i + 1 < n; ++i) counted = counted << 8 | bytes[i];
    endRecordLast = n - 2 == type - 3u && counted == dataRecords;
  }
  return type == 9 ? RecordStep::End : RecordStep::Next;
}

bool SRecordReader::Finish() {
  if (!lexer_.Finish()) return false;
  // A file with no data at all is that, not one cut short.
  if (rules_.dataRecords == 0 && !rules_.endRecordLast)
    return lexer_.Refuse(FwFileCause::EmptyImage, 0);
  // A file that stops before its end record may have lost records at a line end.
  if (!rules_.endRecordLast) return lexer_.Refuse(FwFileCause::NoEndRecord, lexer_.Line());
  rules_.fw.FwOffset = rules_.lastDataEnd;
  if (rules_.lastDataEnd == 0) return lexer_.Refuse(FwFileCause::EmptyImage, 0);
  return true;
}

bool ParseSRecord(const std::string& path, FwImage& fw) {
  FwFileFailure why;
  return ParseSRecord(path, fw, why);
}

bool ParseSRecord(const std::string& path, FwImage& fw, FwFileFailure& why) {
  SRecordReader reader(fw);
  return ReadFileWith(path, reader, why);
}

}  // namespace pel
