/*
 * Puts one frame, sent or received, into a short line of text. DecodeFrame tries Modbus first,
 * where length and CRC must both hold, then the service frames and the three loader dialogues; a
 * decoder that does not recognise the bytes returns an empty string and so leaves them to the
 * next. Bytes that none of them claims are reported as a damaged Modbus frame if they start like
 * one, otherwise by their number. A frame is judged by its own bytes and direction, with nothing
 * remembered between calls.
 */
#include "link/FrameDecoder.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "link/ModbusCodec.h"

namespace pel {
namespace {

uint16_t Word(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Text beyond 95 characters is cut off, so a longer format needs a larger buffer.
std::string Printf(const char* format, auto... values) {
  char text[96];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// The null result doubles as the test for a function the decoder knows: ModbusLength returns 0 on
// it, which keeps null from reaching a %s in ModbusText.
const char* FunctionName(uint8_t function) {
  switch (function) {
    case 3:
      return "read holding";
    case 4:
      return "read input";
    case 6:
      return "write";
    default:
      return nullptr;
  }
}

bool CrcGood(const uint8_t* bytes, size_t covered) {
  return Crc16(bytes, covered) == Word(bytes + covered);
}

// The length a Modbus frame starting with these bytes must have, or 0 when
// its first bytes are not those of a frame the tool speaks.
size_t ModbusLength(FrameDirection direction, const uint8_t* b, size_t length) {
  if (length < 2 || b[0] == 0 || b[0] > 247) return 0;
  const uint8_t function = b[1];
  if (function & 0x80) return FunctionName(function & 0x7F) ? 5 : 0;
  if (!FunctionName(function)) return 0;
  if (direction == FrameDirection::Sent || function == 6) return 8;
  // The third byte is the byte count: 4 data bytes make 4 + 5 = 9. With two bytes it has not
  // arrived yet, and no length can be told.
  return length >= 3 ? static_cast<size_t>(b[2]) + 5 : 0;
}

std::string ModbusText(FrameDirection direction, const uint8_t* b) {
  const uint8_t function = b[1];
  if (function & 0x80)
    return Printf("slave %u %s: exception %u", b[0], FunctionName(function & 0x7F), b[2]);
  if (function == 6)
    return Printf("slave %u write %u = %u%s", b[0], Word(b + 2), Word(b + 4),
                  direction == FrameDirection::Received ? " (echo)" : "");
  if (direction == FrameDirection::Sent)
    return Printf("slave %u %s %u count %u", b[0], FunctionName(function), Word(b + 2),
                  Word(b + 4));
  return Printf("slave %u %s answer, %u registers", b[0], FunctionName(function), b[2] / 2u);
}

// The product-set service frames: "?#~" command "~" ... "#?".
struct ServiceFrame {
  std::string_view head;
  const char* name;
};
constexpr std::array<ServiceFrame, 5> kServiceFrames = {{
    {"?#~3a~b", "write serial"},
    {"?#~2S~#?", "read serial"},
    {"?#~3y~z", "write model word 0"},
    {"?#~3k~l", "write model word 1"},
    {"?#~2D~#?", "read model"},
}};

bool StartsWith(const uint8_t* b, size_t length, std::string_view head) {
  return length >= head.size() && std::memcmp(b, head.data(), head.size()) == 0;
}

std::string ServiceText(FrameDirection direction, const uint8_t* b, size_t length) {
  if (direction == FrameDirection::Sent) {
    if (StartsWith(b, length, "?#acex")) return "loader wake-up ?#acex";
    for (const ServiceFrame& f : kServiceFrames)
      if (StartsWith(b, length, f.head)) return std::string("service ") + f.name;
    return {};
  }
  if (!StartsWith(b, length, "?#")) return {};
  if (length > 6 && b[6] == 'O') return "service answer, acknowledged";
  return "service answer";
}

// The Intel HEX loader's frame: 0A, payload length, command letter, payload,
// 16-bit sum.
std::string HexLoaderText(const uint8_t* b, size_t length) {
  // 0A 00 4F 00 59 passes: payload 0 + 5 = 5 bytes, and 0A + 00 + 4F = 59, which gives the
  // acknowledged 'O'.
  if (length < 5 || b[0] != 0x0A || length != static_cast<size_t>(b[1]) + 5) return {};
  uint32_t sum = 0;
  for (size_t i = 0; i < length - 2; ++i) sum += b[i];
  if ((sum & 0xFFFF) != Word(b + length - 2)) return {};
  const char command = static_cast<char>(b[2]);
  // The block number takes two payload bytes; a shorter 'D' falls through to the general text.
  if (command == 'D' && b[1] >= 2) return Printf("hex loader 'D' block %u", Word(b + 3));
  if (command == 'O' && b[1] == 0) return "hex loader 'O' acknowledged";
  if (command < 0x20 || command > 0x7E) return Printf("hex loader 0x%02X", b[2]);
  return Printf("hex loader '%c'", command);
}

uint8_t Sum8(const uint8_t* b, size_t from, size_t to) {
  uint8_t sum = 0;
  for (size_t i = from; i < to; ++i) sum = static_cast<uint8_t>(sum + b[i]);
  return sum;
}

// The binary loader's short frame (length, sum, command, payload), its long
// frame (CC, length, sum, command, data) and its acknowledgement 00 CC.
std::string BinaryLoaderText(const uint8_t* b, size_t length) {
  if (length == 2 && b[0] == 0x00 && b[1] == 0xCC) return "bin loader acknowledged";
  // The first byte counts the whole frame and the sum starts behind itself: 03 40 40 has length 3
  // and sum 40, the ready answer.
  if (length >= 3 && b[0] == length && Sum8(b, 2, length) == b[1]) {
    if (b[2] == 0x40) return "bin loader 0x40 ready";
    return Printf("bin loader 0x%02X", b[2]);
  }
  // Here the length leaves out the leading CC: CC 04 26 24 02 is 5 bytes long, its sum is 24 + 02
  // = 26, and one data byte remains.
  if (length >= 4 && b[0] == 0xCC && b[1] == length - 1 && Sum8(b, 3, length) == b[2]) {
    if (b[3] == 0x24)
      return Printf("bin loader 0x24 block, %u bytes", static_cast<unsigned>(length - 4));
    return Printf("bin loader 0x%02X", b[3]);
  }
  return {};
}

// The S-record loader speaks single bytes; its blocks are 128 bytes as they
// stand, and its header is eight bytes that begin with four zero bytes.
std::string SRecordLoaderText(FrameDirection direction, const uint8_t* b, size_t length) {
  if (length == 1) {
    const uint8_t c = b[0];
    if (c == 0x11) return "srec loader 0x11";
    if (c == 0x07) return "srec loader 0x07 error";
    if (c >= 0x20 && c <= 0x7E) return Printf("srec loader '%c'", static_cast<char>(c));
    return Printf("srec loader 0x%02X", c);
  }
  if (direction != FrameDirection::Sent) return {};
  // The size is a 32-bit number, high word first: 00 01 00 00 in the last four bytes is 65536.
  if (length == 8 && Word(b) == 0 && Word(b + 2) == 0)
    return Printf("srec loader header, %u bytes",
                  static_cast<unsigned>(Word(b + 4)) << 16 | Word(b + 6));
  if (length == 128) return "srec loader block";
  return {};
}

}  // namespace

std::string DecodeFrame(FrameDirection direction, const uint8_t* b, size_t length) {
  if (length == 0) return "empty";
  const size_t modbus = ModbusLength(direction, b, length);
  // A whole Modbus frame with good check bytes is one whatever else it might
  // look like.
  if (modbus != 0 && length == modbus && CrcGood(b, modbus - 2)) return ModbusText(direction, b);
  // All four texts are built before the loop looks at the first, so each decoder must cope with
  // any bytes of length 1 or more. The first non-empty text wins; the S-record decoder has to stay
  // last, as it claims any single byte.
  for (const std::string& text :
       {ServiceText(direction, b, length), HexLoaderText(b, length), BinaryLoaderText(b, length),
        SRecordLoaderText(direction, b, length)})
    if (!text.empty()) return text;
  if (modbus != 0) {
    if (length != modbus) return "length wrong";
    return "CRC bad";
  }
  return Printf("%u bytes", static_cast<unsigned>(length));
}

}  // namespace pel
