#include "pages/ServiceFrames.h"

namespace pel {
namespace {

// Every frame opens with "?#~", then "3" for a write or "2" for a read, and
// closes with "#?". A write names its item by a letter pair, the second the
// first plus one.
size_t Head(uint8_t* tx, char kind, char item) {
  tx[0] = '?';
  tx[1] = '#';
  tx[2] = '~';
  tx[3] = static_cast<uint8_t>(kind);
  tx[4] = static_cast<uint8_t>(item);
  tx[5] = '~';
  if (kind == '2') return 6;
  tx[6] = static_cast<uint8_t>(item + 1);
  return 7;
}

void Tail(FrameBuf& frame, size_t n) {
  uint8_t* tx = frame.TxBuf();
  tx[n++] = '#';
  tx[n++] = '?';
  frame.TxLen = static_cast<uint8_t>(n);
}

// A word goes high byte first, followed by its complement (0xFFFF minus it).
size_t PutWordWithComplement(uint8_t* tx, size_t n, uint16_t value) {
  const uint16_t complement = static_cast<uint16_t>(0xFFFF - value);
  tx[n++] = static_cast<uint8_t>(value >> 8);
  tx[n++] = static_cast<uint8_t>(value & 0xFF);
  tx[n++] = static_cast<uint8_t>(complement >> 8);
  tx[n++] = static_cast<uint8_t>(complement & 0xFF);
  return n;
}

}  // namespace

void BuildWriteSerial(FrameBuf& frame, const std::string& serial10) {
  uint8_t* tx = frame.TxBuf();
  size_t n = Head(tx, '3', 'a');
  n = PutWordWithComplement(tx, n, 0);
  for (size_t i = 0; i < 10; ++i)
    tx[n++] = i < serial10.size() ? static_cast<uint8_t>(serial10[i]) : '0';
  Tail(frame, n);
}

void BuildReadSerial(FrameBuf& frame) {
  Tail(frame, Head(frame.TxBuf(), '2', 'S'));
}

void BuildWriteModelWord(FrameBuf& frame, int word, uint16_t value) {
  uint8_t* tx = frame.TxBuf();
  size_t n = Head(tx, '3', word == 0 ? 'y' : 'k');
  n = PutWordWithComplement(tx, n, value);
  Tail(frame, n);
}

void BuildReadModel(FrameBuf& frame) {
  Tail(frame, Head(frame.TxBuf(), '2', 'D'));
}

bool ServiceAcknowledged(const FrameBuf& frame) {
  return frame.RxBuf()[service::kAckOffset] == 'O';
}

std::string ServiceSerialAnswer(const FrameBuf& frame) {
  const uint8_t* rx = frame.RxBuf() + service::kSerialOffset;
  return std::string(reinterpret_cast<const char*>(rx), 10);
}

uint16_t ServiceModelWordAnswer(const FrameBuf& frame) {
  const uint8_t* rx = frame.RxBuf() + service::kModelWordOffset;
  return static_cast<uint16_t>(rx[0] << 8 | rx[1]);
}

}  // namespace pel
