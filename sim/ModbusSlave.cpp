#include "ModbusSlave.h"

#include "link/ModbusCodec.h"

namespace pel::sim {
namespace {

constexpr size_t kFixedRequestLength = 8;  // address, function, 2 x 2 bytes, CRC
constexpr uint16_t kMaxReadCount = 125;    // the most a read answer can carry

uint16_t Word(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] << 8 | at[1]);
}

bool CrcMatches(const uint8_t* frame, size_t length) {
  if (length < 4) return false;
  const uint16_t crc = Crc16(frame, length - 2);
  return frame[length - 2] == (crc >> 8) && frame[length - 1] == (crc & 0xFF);
}

// Requests of these functions are always eight bytes long, so a frame is
// complete as soon as eight bytes are in; others end with the line's gap.
bool HasFixedLength(uint8_t function) {
  return function >= 1 && function <= 6;
}

void Exception(uint8_t address, uint8_t function, uint8_t code, std::vector<uint8_t>& answer) {
  answer.push_back(address);
  answer.push_back(static_cast<uint8_t>(function | 0x80));
  answer.push_back(code);
  AppendCrc(answer);
}

}  // namespace

void AppendCrc(std::vector<uint8_t>& frame) {
  const uint16_t crc = Crc16(frame.data(), frame.size());
  frame.push_back(static_cast<uint8_t>(crc >> 8));
  frame.push_back(static_cast<uint8_t>(crc & 0xFF));
}

LineProtocol::Result ModbusSlave::Offer(const Input& input, std::vector<uint8_t>& answer) {
  const std::span<const uint8_t> b = input.bytes;
  if (b.empty()) return {};
  if (b[0] != inverter_.address && b[0] != 0) {
    // A whole request to another unit of the line is heard and let pass at
    // once, so that a request to us right behind it is not taken for its tail.
    if (b.size() >= kFixedRequestLength && HasFixedLength(b[1]) &&
        CrcMatches(b.data(), kFixedRequestLength))
      return {Take::Consumed, kFixedRequestLength};
    return {};
  }
  if (b.size() >= 2 && HasFixedLength(b[1])) {
    if (b.size() < kFixedRequestLength) return {input.idle ? Take::NotMine : Take::NeedMore, 0};
    // A corrupted request is not answered; its bytes go with the gap.
    if (!CrcMatches(b.data(), kFixedRequestLength)) return {};
    Answer(b.data(), kFixedRequestLength, answer);
    return {Take::Consumed, kFixedRequestLength};
  }
  if (!input.idle) return {Take::NeedMore, 0};
  if (!CrcMatches(b.data(), b.size())) return {};
  Answer(b.data(), b.size(), answer);
  return {Take::Consumed, b.size()};
}

bool ModbusSlave::Answer(const uint8_t* frame, size_t length, std::vector<uint8_t>& answer) {
  ++requests;
  const uint8_t address = frame[0];
  const uint8_t function = frame[1];
  const bool broadcast = address == 0;
  const bool fixed = length == kFixedRequestLength && HasFixedLength(function);

  if (fixed && function == 6) {
    const uint8_t code = inverter_.Write(Word(frame + 2), Word(frame + 4));
    if (broadcast) return false;
    if (code != kNoException) {
      Exception(address, function, code, answer);
    } else {
      answer.insert(answer.end(), frame, frame + kFixedRequestLength);
    }
    return true;
  }
  // Reads and unknown functions sent to everyone get no answer from anyone.
  if (broadcast) return false;
  if (!fixed || (function != 3 && function != 4)) {
    Exception(address, function, kIllegalFunction, answer);
    return true;
  }
  const uint16_t start = Word(frame + 2);
  const uint16_t count = Word(frame + 4);
  if (count == 0 || count > kMaxReadCount) {
    Exception(address, function, kIllegalValue, answer);
    return true;
  }
  std::vector<uint16_t> values;
  const uint8_t code = inverter_.Read(function, start, count, values);
  if (code != kNoException) {
    Exception(address, function, code, answer);
    return true;
  }
  answer.push_back(address);
  answer.push_back(function);
  answer.push_back(static_cast<uint8_t>(2 * count));
  for (const uint16_t v : values) {
    answer.push_back(static_cast<uint8_t>(v >> 8));
    answer.push_back(static_cast<uint8_t>(v & 0xFF));
  }
  AppendCrc(answer);
  return true;
}

}  // namespace pel::sim
