#include "firmware/SRecordReader.h"

#include "firmware/RecordDigits.h"

namespace pel {
namespace {

bool IsDataRecord(uint8_t type) {
  return type >= 1 && type <= 3;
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

}  // namespace

SRecordReader::SRecordReader(FwImage& fw) : fw_(fw) {
  fw_.bytes.fill(0x00);
  fw_.FwOffset = 0;
}

PieceResult SRecordReader::Fail() {
  state_ = State::Failed;
  return PieceResult::Failed;
}

PieceResult SRecordReader::Feed(const uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const uint8_t c = data[i];
    switch (state_) {
      case State::RecordStart:
        if (c != 'S') return Fail();
        state_ = State::Type;
        break;
      case State::Type:
        if (c < '0' || c > '9') return Fail();
        type_ = static_cast<uint8_t>(c - '0');
        addressLength_ = AddressLength(type_);
        index_ = 0;
        address_ = 0;
        sum_ = 0;
        highDigitSeen_ = false;
        state_ = State::Body;
        break;
      case State::Body:
        if (!highDigitSeen_) {
          highDigit_ = RecordDigit(c);
          highDigitSeen_ = true;
          break;
        }
        highDigitSeen_ = false;
        if (!Byte(static_cast<uint8_t>(highDigit_ << 4 | RecordDigit(c)))) return Fail();
        break;
      case State::LineEnd:
        // The two line-end characters are skipped unexamined.
        if (--lineEndLeft_ == 0) state_ = State::RecordStart;
        break;
      case State::Done:
        return PieceResult::Done;
      case State::Failed:
        return PieceResult::Failed;
    }
    if (state_ == State::Done) return PieceResult::Done;
  }
  return PieceResult::More;
}

bool SRecordReader::Byte(uint8_t b) {
  const uint32_t k = index_++;
  if (k == 0) {
    count_ = b;
    // Too long for the record counter, or too short to hold its address and checksum.
    if (count_ > kMaxCount || count_ < addressLength_ + 1) return false;
    sum_ = b;
    return true;
  }
  sum_ = static_cast<uint8_t>(sum_ + b);
  if (k <= addressLength_) {
    address_ = address_ << 8 | b;
    if (k == addressLength_ && IsDataRecord(type_)) {
      // S3 addresses lose their top byte: the image has 24 address bits.
      address_ &= 0xFFFFFF;
      const uint32_t dataLength = count_ - addressLength_ - 1u;
      if (address_ + dataLength > kFwImageCapacity) return false;
      fw_.FwOffset = address_;
    }
    return true;
  }
  if (k < count_) {
    if (IsDataRecord(type_)) fw_.bytes[fw_.FwOffset++] = b;
    return true;
  }
  // The checksum byte: the ones' complement of the sum of the others.
  if (sum_ != 0xFF) return false;
  if (IsDataRecord(type_)) lastDataEnd_ = fw_.FwOffset;
  if (type_ == 9) {
    state_ = State::Done;
  } else {
    state_ = State::LineEnd;
    lineEndLeft_ = 2;
  }
  return true;
}

bool SRecordReader::Finish() {
  // A file that stops inside a record is cut short: its data cannot be trusted.
  if (state_ != State::RecordStart && state_ != State::LineEnd && state_ != State::Done) {
    state_ = State::Failed;
    return false;
  }
  fw_.FwOffset = lastDataEnd_;
  return true;
}

bool ParseSRecord(const std::string& path, FwImage& fw) {
  SRecordReader reader(fw);
  const FileReadResult r = ReadFileInPieces(
      path, [&reader](const uint8_t* data, size_t n) { return reader.Feed(data, n); });
  if (r == FileReadResult::Failed || r == FileReadResult::ReadFailed) return false;
  return reader.Finish();
}

}  // namespace pel
