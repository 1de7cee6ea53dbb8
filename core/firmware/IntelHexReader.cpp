#include "firmware/IntelHexReader.h"

#include <algorithm>

#include "firmware/RecordDigits.h"

namespace pel {
namespace {

constexpr uint8_t kData = 0;
constexpr uint8_t kEndOfFile = 1;
// Both give address bits 16..31: the inverters' tools write 02 where 04 is meant.
constexpr uint8_t kSegmentAddress = 2;
constexpr uint8_t kLinearAddress = 4;
constexpr uint32_t kNoBase = 0xFFFFFFFF;

}  // namespace

IntelHexReader::IntelHexReader(FwImage& fw) : fw_(fw) {
  fw_.bytes.fill(0xFF);
  fw_.FwImageSize = 0;
  fw_.FwBaseAddress = kNoBase;
}

PieceResult IntelHexReader::Fail() {
  state_ = State::Failed;
  return PieceResult::Failed;
}

PieceResult IntelHexReader::Feed(const uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const uint8_t c = data[i];
    switch (state_) {
      case State::RecordStart:
        if (c != ':') return Fail();
        index_ = 0;
        sum_ = 0;
        loadAddress_ = 0;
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

// A data record: where its bytes go, refused when any would fall outside the image.
bool IntelHexReader::StartData() {
  const uint32_t absolute = upperAddress_ + loadAddress_;
  if (fw_.FwBaseAddress == kNoBase) fw_.FwBaseAddress = absolute;
  if (absolute < fw_.FwBaseAddress) return false;  // below the first record: no offset for it
  const uint64_t offset = 2 * static_cast<uint64_t>(absolute - fw_.FwBaseAddress);
  if (offset + count_ > kFwImageCapacity) return false;
  dataOffset_ = static_cast<uint32_t>(offset);
  fw_.FwOffset = dataOffset_;
  return true;
}

bool IntelHexReader::Byte(uint8_t b) {
  const uint32_t k = index_++;
  sum_ = static_cast<uint8_t>(sum_ + b);
  if (k == 0) {
    count_ = b;
    return true;
  }
  const uint32_t checksumIndex = 4u + count_;
  if (k == 1 || k == 2) {
    loadAddress_ = static_cast<uint16_t>(loadAddress_ << 8 | b);
    return true;
  }
  if (k == 3) {
    type_ = b;
    switch (type_) {
      case kData:
        return StartData();
      case kEndOfFile:
        return true;
      case kSegmentAddress:
      case kLinearAddress:
        return count_ >= 2;
      default:
        return false;  // 03 start segment, 05 start linear and anything else
    }
  }
  if (k < checksumIndex) {
    const uint32_t i = k - 4;
    if (type_ == kData) {
      fw_.bytes[dataOffset_ + i] = b;
      fw_.FwImageSize = std::max(fw_.FwImageSize, dataOffset_ + i + 1);
    } else if ((type_ == kSegmentAddress || type_ == kLinearAddress) && i < 2) {
      upperBytes_[i] = b;
    }
    return true;
  }
  // The checksum byte: the two's complement of the sum of the others.
  if (sum_ != 0) return false;
  if (type_ == kEndOfFile) {
    state_ = State::Done;
    return true;
  }
  if (type_ == kSegmentAddress || type_ == kLinearAddress)
    upperAddress_ = static_cast<uint32_t>(upperBytes_[0] << 8 | upperBytes_[1]) << 16;
  state_ = State::LineEnd;
  lineEndLeft_ = 2;
  return true;
}

bool IntelHexReader::Finish() {
  // A file that stops inside a record is cut short: its data cannot be trusted.
  if (state_ != State::RecordStart && state_ != State::LineEnd && state_ != State::Done) {
    state_ = State::Failed;
    return false;
  }
  return true;
}

bool ParseIntelHex(const std::string& path, FwImage& fw) {
  IntelHexReader reader(fw);
  const FileReadResult r = ReadFileInPieces(
      path, [&reader](const uint8_t* data, size_t n) { return reader.Feed(data, n); });
  if (r == FileReadResult::Failed || r == FileReadResult::ReadFailed) return false;
  return reader.Finish();
}

}  // namespace pel
