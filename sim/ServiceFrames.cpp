#include "ServiceFrames.h"

#include <cstring>

namespace pel::sim {
namespace {

constexpr uint8_t kHead[] = {'?', '#', '~'};
constexpr uint16_t kSerialRegister = 23;
constexpr uint16_t kModelRegister = 28;

// The whole length of the frame that starts with kind and item, or 0.
size_t FrameLength(uint8_t kind, uint8_t item) {
  if (kind == '2' && (item == 'S' || item == 'D')) return 8;
  if (kind == '3' && item == 'a') return 23;
  if (kind == '3' && (item == 'y' || item == 'k')) return 13;
  return 0;
}

uint16_t Word(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] << 8 | at[1]);
}

void PutWord(std::vector<uint8_t>& out, uint16_t w) {
  out.push_back(static_cast<uint8_t>(w >> 8));
  out.push_back(static_cast<uint8_t>(w & 0xFF));
}

// Characters of registers, two per register, first in the high byte.
void PutText(std::vector<uint8_t>& out, const Inverter& inv, uint16_t reg, size_t chars) {
  for (size_t i = 0; i < chars; ++i) {
    const uint16_t r = inv.holding[reg + i / 2];
    out.push_back(static_cast<uint8_t>(i % 2 == 0 ? r >> 8 : r & 0xFF));
  }
}

}  // namespace

bool UsesServiceFrames(const Inverter& inverter) {
  return inverter.holding[ServiceFrames::kModbusVersionRegister] <
         ServiceFrames::kFirstModbusWriteVersion;
}

LineProtocol::Result ServiceFrames::Offer(const Input& input, std::vector<uint8_t>& answer) {
  const std::span<const uint8_t> b = input.bytes;
  for (size_t i = 0; i < std::size(kHead) && i < b.size(); ++i)
    if (b[i] != kHead[i]) return {};
  size_t length = 0;
  if (b.size() >= 5) {
    length = FrameLength(b[3], b[4]);
    if (length == 0) return {};
  }
  if (length == 0 || b.size() < length) {
    // A frame cut short by the line falling quiet is thrown away unanswered.
    if (input.idle) return {Take::Consumed, b.size()};
    return {Take::NeedMore, 0};
  }
  ++frames;
  if (UsesServiceFrames(inverter_)) Answer(b.data(), length, answer);
  return {Take::Consumed, length};
}

void ServiceFrames::Answer(const uint8_t* f, size_t length, std::vector<uint8_t>& answer) {
  const uint8_t kind = f[3];
  const uint8_t item = f[4];
  answer.assign({'?', '#', '~', kind, item, '~'});
  const bool framed = f[5] == '~' && f[length - 2] == '#' && f[length - 1] == '?';

  if (kind == '2') {
    if (!framed) {
      answer.clear();  // not a read this inverter knows: silence
      return;
    }
    if (item == 'S') {
      PutText(answer, inverter_, kSerialRegister, 10);
    } else {
      PutWord(answer, inverter_.holding[kModelRegister]);
      PutText(answer, inverter_, 9, 5);   // firmware version
      PutText(answer, inverter_, 67, 8);  // firmware build
      PutWord(answer, inverter_.holding[kModelRegister + 1]);
    }
    answer.insert(answer.end(), {'#', '?'});
    return;
  }

  // A write: the second letter follows the first, the word its complement.
  const uint16_t word = Word(f + 7);
  const bool checked = framed && f[6] == item + 1 && Word(f + 9) == 0xFFFF - word;
  if (checked && !locked) {
    if (item == 'a') {
      for (int r = 0; r < 5; ++r)
        inverter_.Set(Bank::Holding, static_cast<uint16_t>(kSerialRegister + r),
                      Word(f + 11 + 2 * r));
    } else {
      inverter_.Set(Bank::Holding, item == 'y' ? kModelRegister : kModelRegister + 1, word);
    }
  }
  answer.insert(answer.end(), checked ? std::initializer_list<uint8_t>{'O', 'K', '#', '?'}
                                      : std::initializer_list<uint8_t>{'E', 'R', '#', '?'});
}

}  // namespace pel::sim
