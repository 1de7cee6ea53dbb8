#pragma once
// Registers by their own numbers, wherever they were read from: the answer
// in the frame buffer that a page has just received, or the registers a
// snapshot kept from several reads. A page's texts are made from one, so the
// page and the snapshot show the same registers the same way.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "link/FrameBuf.h"
#include "link/ModbusCodec.h"

namespace pel {

using RegisterSource = std::function<uint16_t(int reg)>;
// Where a text made from registers goes: the value control it is shown in.
using ValueSink = std::function<void(int control, std::string_view text)>;

// The registers of the read answer in `frame`, the first of them `first`.
inline RegisterSource AnswerRegisters(const FrameBuf& frame, int first) {
  return [&frame, first](int reg) { return AnswerRegister(frame, reg - first); };
}
// Registers 0.. kept in `registers`.
inline RegisterSource KeptRegisters(std::span<const uint16_t> registers) {
  return [registers](int reg) { return registers[static_cast<size_t>(reg)]; };
}

}  // namespace pel
