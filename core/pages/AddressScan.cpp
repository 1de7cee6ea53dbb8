#include "pages/AddressScan.h"

#include "link/ModbusCodec.h"
#include "text/Format.h"

namespace pel {

namespace {

constexpr uint8_t kReadHolding = 3;
constexpr uint16_t kRegisters = 45;
constexpr size_t kAnswerLength = 3 + 2 * kRegisters + 2;

uint16_t Reg(const uint8_t* answer, int reg) {
  return static_cast<uint16_t>(answer[3 + 2 * reg] << 8 | answer[4 + 2 * reg]);
}

// Characters of registers [first, first + chars / 2), high byte first, up to a NUL.
std::string Text(const uint8_t* answer, int first, int chars) {
  std::string text;
  for (int i = 0; i < chars; ++i) {
    const uint16_t r = Reg(answer, first + i / 2);
    const char c = static_cast<char>(i % 2 == 0 ? r >> 8 : r & 0xFF);
    if (c == '\0') break;
    text += c;
  }
  return text;
}

}  // namespace

AddressScan::AddressScan(SerialPort& port, Range range, uint32_t boundMs, uint32_t gapMs)
    : port_(port), range_(range), boundMs_(boundMs), gapMs_(gapMs), address_(range.from) {
  if (range_.from == 0 || range_.to < range_.from) step_ = Step::Done;
}

bool AddressScan::ReadIdentity(const uint8_t* answer, size_t length, uint8_t address,
                               FoundUnit& unit) {
  if (length != kAnswerLength || answer[0] != address || answer[1] != kReadHolding ||
      answer[2] != 2 * kRegisters)
    return false;
  const uint16_t crc = Crc16(answer, length - 2);
  if (answer[length - 2] != (crc >> 8) || answer[length - 1] != (crc & 0xFF)) return false;
  const uint16_t r28 = Reg(answer, 28);
  const uint16_t r29 = Reg(answer, 29);
  unit.address = address;
  unit.serial = Text(answer, 23, 10);
  unit.model = Format("D%XT%XP%XU%XM%XS%X", (r28 >> 4) & 0xF, r28 & 0xF, (r29 >> 12) & 0xF,
                      (r29 >> 8) & 0xF, (r29 >> 4) & 0xF, r29 & 0xF);
  unit.firmware = Text(answer, 9, 5);
  return true;
}

void AddressScan::Send(uint64_t nowMs) {
  // What is still on its way belongs to no request of ours any more.
  uint8_t scratch[SerialPort::kMaxRead];
  for (int reads = 0; reads < 4; ++reads)
    if (port_.ReadAvailable(scratch, sizeof scratch) == 0) break;
  uint8_t request[8] = {address_, kReadHolding, 0, 0, 0, kRegisters, 0, 0};
  const uint16_t crc = Crc16(request, 6);
  request[6] = static_cast<uint8_t>(crc >> 8);
  request[7] = static_cast<uint8_t>(crc & 0xFF);
  port_.Write(request, sizeof request);
  answer_.clear();
  sentAtMs_ = nowMs;
  ++tried_;
  step_ = Step::Await;
}

void AddressScan::Next() {
  if (address_ >= range_.to) {
    step_ = Step::Done;
    return;
  }
  ++address_;
  step_ = Step::Send;
}

void AddressScan::Tick(uint64_t nowMs) {
  // Whatever the step, the bytes that came in are taken: they tell when the
  // line fell quiet.
  uint8_t buf[SerialPort::kMaxRead];
  size_t got = 0;
  if (step_ != Step::Done && step_ != Step::Send) got = port_.ReadAvailable(buf, sizeof buf);
  switch (step_) {
    case Step::Send:
      Send(nowMs);
      break;
    case Step::Await: {
      answer_.insert(answer_.end(), buf, buf + got);
      FoundUnit unit;
      if (answer_.size() >= kAnswerLength) {
        if (ReadIdentity(answer_.data(), kAnswerLength, address_, unit)) found_.push_back(unit);
        quietFromMs_ = nowMs;
        step_ = Step::Quiet;
      } else if (nowMs - sentAtMs_ >= boundMs_) {
        quietFromMs_ = nowMs;
        step_ = Step::Quiet;
      }
      break;
    }
    case Step::Quiet:
      // A late or long answer still coming in keeps the line busy.
      if (got > 0) quietFromMs_ = nowMs;
      if (nowMs - quietFromMs_ >= gapMs_) Next();
      if (step_ == Step::Send) Send(nowMs);
      break;
    case Step::Done:
      break;
  }
}

}  // namespace pel
