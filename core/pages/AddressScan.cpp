#include "pages/AddressScan.h"

#include <algorithm>

#include "link/AnswerVerdict.h"
#include "link/LineTiming.h"
#include "link/ModbusCodec.h"
#include "link/ModbusFunction.h"
#include "text/Format.h"

namespace pel {

namespace {

constexpr uint16_t kRegisters = 45;
constexpr size_t kRequestLength = 8;
constexpr size_t kAnswerLength = 3 + 2 * kRegisters + 2;

// The request on the wire: the unit's bound starts when it has heard it.
const uint32_t kRequestMs = CeilMs(WireMicros(kRequestLength));
// The earliest the identity answer can be whole: request and answer on the
// wire and the silence between them. No read before it, so that the answer
// is taken whole, not in the pieces the line delivers it in.
const uint32_t kAnswerDueMs = CeilMs(WireMicros(kRequestLength + kAnswerLength) + FrameGapMicros());
// How often the line is looked at after that, and the silence that must
// follow an answer before the next request: both 3.5 characters.
const uint32_t kGapMs = CeilMs(FrameGapMicros());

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

AddressScan::AddressScan(SerialPort& port, Range range, PollWatch* watch, uint32_t boundMs)
    : port_(port), range_(range), watch_(watch), boundMs_(boundMs), address_(range.from) {
  if (range_.from == 0 || range_.to < range_.from) step_ = Step::Done;
}

bool AddressScan::ReadIdentity(const uint8_t* answer, size_t length, uint8_t address,
                               FoundUnit& unit) {
  if (length != kAnswerLength || answer[0] != address || answer[1] != fn::kReadHolding ||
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
  unit.exception = 0;
  return true;
}

void AddressScan::Tick(uint64_t nowMs) {
  if (step_ == Step::Done || nowMs < dueMs_) return;
  if (!started_) {
    started_ = true;
    // What the line carried before the scan answers none of its requests.
    port_.Discard();
    if (watch_) watch_->OnRunStart();
  }
  uint8_t buf[SerialPort::kMaxRead];
  size_t got = 0;
  if (step_ == Step::Await || step_ == Step::Quiet) got = port_.ReadAvailable(buf, sizeof buf);
  switch (step_) {
    case Step::Send:
      Send(nowMs);
      break;
    case Step::Await:
      answer_.insert(answer_.end(), buf, buf + got);
      Await(nowMs);
      break;
    case Step::Quiet:
      Quiet(nowMs, got);
      break;
    case Step::Done:
      break;
  }
}

void AddressScan::Send(uint64_t nowMs) {
  request_[0] = address_;
  request_[1] = fn::kReadHolding;
  request_[2] = 0;
  request_[3] = 0;
  request_[4] = 0;
  request_[5] = kRegisters;
  const uint16_t crc = Crc16(request_, 6);
  request_[6] = static_cast<uint8_t>(crc >> 8);
  request_[7] = static_cast<uint8_t>(crc & 0xFF);
  port_.Write(request_, sizeof request_);
  if (watch_) watch_->OnFrameSent(request_, sizeof request_);
  answer_.clear();
  if (tries_++ == 0) ++tried_;
  boundEndMs_ = nowMs + kRequestMs + boundMs_;
  dueMs_ = std::min<uint64_t>(nowMs + kAnswerDueMs, boundEndMs_);
  step_ = Step::Await;
}

bool AddressScan::AnswerComplete() const {
  if (answer_.size() < 3) return false;
  // An exception answer: slave, function with its top bit, code, check bytes.
  if (answer_[1] & fn::kExceptionBit) return answer_.size() >= 5;
  return answer_.size() >= answer_[2] + 5u;
}

void AddressScan::Await(uint64_t nowMs) {
  // An answer not yet whole is waited for to the end of its bound: a device
  // server or a USB adapter may pause longer than the frame gap within one
  // answer, and a unit taken for damaged too soon would be asked again for
  // nothing.
  if (AnswerComplete() || nowMs >= boundEndMs_) {
    Judge(nowMs);
    return;
  }
  dueMs_ = std::min<uint64_t>(nowMs + kGapMs, boundEndMs_);
}

void AddressScan::Judge(uint64_t nowMs) {
  const AnswerVerdict verdict = JudgeAnswer(answer_.data(), answer_.size(), request_, false);
  if (watch_) watch_->OnAnswerJudged(verdict, answer_.data(), answer_.size());
  if (!answer_.empty()) heard_ = true;
  bool answered = false;
  if (verdict == AnswerVerdict::Accepted) {
    FoundUnit unit;
    answered = ReadIdentity(answer_.data(), kAnswerLength, address_, unit);
    if (answered) found_.push_back(unit);
  } else if (verdict == AnswerVerdict::Exception) {
    // A unit with another register map: it is there, and its address is what
    // the technician is looking for.
    FoundUnit unit;
    unit.address = address_;
    unit.exception = answer_[2];
    found_.push_back(unit);
    answered = true;
  }
  // Bytes that make no good answer were damaged on the line: the unit is
  // there, and is asked again. Silence is not: an absent unit costs one bound.
  retry_ = !answered && heard_ && tries_ < kTries;
  // A damaged answer may still be coming in; so may a chattering line, which
  // is waited for no longer than one bound.
  quietEndMs_ = nowMs + boundMs_;
  dueMs_ = nowMs + kGapMs;
  step_ = Step::Quiet;
}

void AddressScan::Quiet(uint64_t nowMs, size_t got) {
  if (got > 0 && nowMs < quietEndMs_) {
    dueMs_ = nowMs + kGapMs;
    return;
  }
  if (retry_) {
    Send(nowMs);
    return;
  }
  Next();
  if (step_ == Step::Send) Send(nowMs);
}

void AddressScan::Next() {
  tries_ = 0;
  heard_ = false;
  if (address_ >= range_.to) {
    step_ = Step::Done;
    return;
  }
  ++address_;
  step_ = Step::Send;
}

}  // namespace pel
