#include "LineResponder.h"

#include <algorithm>
#include <cstdio>

namespace pel::sim {
namespace {

constexpr uint64_t kNever = LineProtocol::kNoTick;
constexpr uint64_t kUnpacedGapUs = 10'000;
constexpr uint64_t kMinGapUs = 4'000;

uint64_t ToUs(uint64_t ms) {
  return ms > kNever / 1000 ? kNever : ms * 1000;
}

}  // namespace

LineResponder::LineResponder(Inverter& inverter) : inverter_(inverter), modbus_(inverter) {}

LineResponder::~LineResponder() = default;

void LineResponder::SetBaud(uint32_t baud) {
  baud_ = baud;
}

uint64_t LineResponder::GapUs() const {
  if (baud_ == 0) return kUnpacedGapUs;
  return std::max<uint64_t>(kMinGapUs, 35'000'000ull / baud_);
}

bool LineResponder::Attach() {
  if (attached_) return false;
  attached_ = true;
  return true;
}

void LineResponder::FromTool(const uint8_t* bytes, size_t length, uint64_t nowMs) {
  AdvanceTo(nowMs);
  // Paced, the tool's bytes wait here for their time on the wire. A tool
  // that writes far faster than the line carries loses the excess, as a full
  // driver queue loses it: the memory held stays bounded whatever it sends.
  const size_t room = kMaxQueuedFromTool - std::min(kMaxQueuedFromTool, incoming_.size());
  if (length > room) {
    droppedFromTool_ += length - room;
    LogFrame("<-", bytes + room, length - room, "dropped: receive queue full");
    length = room;
  }
  if (length == 0) return;
  const uint64_t nowUs = ToUs(nowMs);
  // The adapter's echo is no answer of the inverter: a silent or faulty
  // inverter leaves it as it is.
  if (echo_) {
    const uint64_t start = std::max(nowUs, std::max(lastInUs_, outLastUs_));
    for (size_t i = 0; i < length; ++i) {
      const uint64_t at = baud_ == 0 ? start : start + (i + 1) * 10'000'000ull / baud_;
      out_.push_back({bytes[i], at, false});
    }
    outLastUs_ = out_.back().atUs;
  }
  if (faults_.Silent(nowMs)) {
    LogFrame("<-", bytes, length, "ignored: silent");
    return;
  }
  // The tool's bytes follow each other on the wire: a write made while an
  // earlier one is still going out queues behind it.
  const uint64_t start = std::max(nowUs, lastInUs_);
  for (size_t i = 0; i < length; ++i) {
    const uint64_t at = baud_ == 0 ? start : start + (i + 1) * 10'000'000ull / baud_;
    incoming_.push_back({bytes[i], at});
  }
  lastInUs_ = incoming_.back().atUs;
  AdvanceTo(nowMs);
}

void LineResponder::AdvanceTo(uint64_t nowMs) {
  const uint64_t untilUs = ToUs(nowMs);
  for (;;) {
    const uint64_t gapAt = rx_.empty() || rxIdleOffered_ ? kNever : rxLastUs_ + GapUs();
    const uint64_t arrivalAt = incoming_.empty() ? kNever : incoming_.front().atUs;
    uint64_t tickAt = kNever;
    LineProtocol* ticker = nullptr;
    for (const auto& p : protocols_) {
      const uint64_t t = ToUs(p->NextTickMs());
      if (t < tickAt) {
        tickAt = t;
        ticker = p.get();
      }
    }
    const uint64_t next = std::min({gapAt, arrivalAt, tickAt});
    if (next == kNever || next > untilUs) break;
    nowUs_ = std::max(nowUs_, next);
    // At one instant the gap ends a frame before a new byte can start one.
    if (gapAt == next) {
      rxIdleOffered_ = true;
      Offer(true);
    } else if (arrivalAt == next) {
      // Unpaced, a whole write arrives at once; paced, one byte at a time.
      while (!incoming_.empty() && incoming_.front().atUs == next) {
        rx_.push_back(incoming_.front().value);
        incoming_.pop_front();
      }
      rxLastUs_ = next;
      rxIdleOffered_ = false;
      Offer(false);
    } else {
      std::vector<uint8_t> answer;
      ticker->Tick(nowUs_ / 1000, answer);
      Send(std::move(answer), ticker->Name());
    }
  }
  nowUs_ = std::max(nowUs_, untilUs);
}

void LineResponder::Offer(bool idle) {
  while (!rx_.empty()) {
    // Rebuilt each round: a frame just taken may have switched a loader on.
    std::vector<LineProtocol*> order;
    for (const auto& p : protocols_)
      if (p->Active()) order.push_back(p.get());
    order.push_back(&modbus_);
    for (const auto& p : protocols_)
      if (!p->Active()) order.push_back(p.get());

    const LineProtocol::Input input{std::span<const uint8_t>(rx_), nowUs_ / 1000, rxLastUs_ / 1000,
                                    idle};
    bool waiting = false;
    LineProtocol* taker = nullptr;
    size_t taken = 0;
    std::vector<uint8_t> answer;
    for (LineProtocol* p : order) {
      answer.clear();
      const LineProtocol::Result r = p->Offer(input, answer);
      if (r.take == LineProtocol::Take::Consumed && r.consumed > 0) {
        taker = p;
        taken = std::min(r.consumed, rx_.size());
        break;
      }
      if (r.take != LineProtocol::Take::NotMine) waiting = true;
    }
    if (taker != nullptr) {
      LogFrame("<-", rx_.data(), taken, taker->Name());
      rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(taken));
      Send(std::move(answer), taker->Name());
      continue;
    }
    if (idle && !waiting) {
      LogFrame("<-", rx_.data(), rx_.size(), "not understood, dropped");
      rx_.clear();
    }
    return;
  }
}

void LineResponder::Send(std::vector<uint8_t> answer, const char* from) {
  if (answer.empty()) return;
  if (faults_.Silent(nowUs_ / 1000)) {
    LogFrame("->", answer.data(), answer.size(), "not sent: silent");
    return;
  }
  const FaultDecision d = faults_.Next(answer.size());
  if (d.drop) {
    LogFrame("->", answer.data(), answer.size(), "dropped by the fault plan");
    return;
  }
  std::string note = from;
  if (d.corrupt) {
    answer[d.corruptIndex] ^= d.corruptXor;
    note += ", byte " + std::to_string(d.corruptIndex) + " corrupted";
  }
  if (d.splitAt > 0) note += ", split after byte " + std::to_string(d.splitAt);
  if (d.delayMs > 0) note += ", delayed " + std::to_string(d.delayMs) + " ms";
  LogFrame("->", answer.data(), answer.size(), note.c_str());

  // One transmitter: an answer never overtakes or overlaps an earlier one.
  const uint64_t start = std::max(nowUs_ + ToUs(d.delayMs), outLastUs_);
  for (size_t i = 0; i < answer.size(); ++i) {
    const uint64_t at = baud_ == 0 ? start : start + (i + 1) * 10'000'000ull / baud_;
    out_.push_back({answer[i], at, d.splitAt > 0 && i == d.splitAt});
  }
  outLastUs_ = out_.back().atUs;
}

size_t LineResponder::ToTool(uint8_t* dest, size_t capacity, uint64_t nowMs) {
  AdvanceTo(nowMs);
  const uint64_t nowUs = ToUs(nowMs);
  size_t n = 0;
  while (n < capacity && !out_.empty() && out_.front().atUs <= nowUs) {
    if (out_.front().cutBefore) {
      if (n > 0) break;  // the first part ends this read
      out_.front().cutBefore = false;
    }
    dest[n++] = out_.front().value;
    out_.pop_front();
  }
  return n;
}

uint64_t LineResponder::NextEventMs(bool towardTool) const {
  uint64_t next = kNever;
  if (!rx_.empty() && !rxIdleOffered_) next = std::min(next, rxLastUs_ + GapUs());
  if (!incoming_.empty()) next = std::min(next, incoming_.front().atUs);
  if (towardTool && !out_.empty() && out_.front().atUs > nowUs_)
    next = std::min(next, out_.front().atUs);
  for (const auto& p : protocols_) next = std::min(next, ToUs(p->NextTickMs()));
  if (next == kNever) return kNever;
  return (next + 999) / 1000;
}

bool LineResponder::HeldAtSplit() const {
  return !out_.empty() && out_.front().cutBefore;
}

void LineResponder::DiscardPending(uint64_t nowMs) {
  AdvanceTo(nowMs);
  const uint64_t nowUs = ToUs(nowMs);
  while (!out_.empty() && out_.front().atUs <= nowUs) out_.pop_front();
}

void LineResponder::LogFrame(const char* direction, const uint8_t* bytes, size_t length,
                             const char* note) {
  if (!log_) return;
  std::string line = std::to_string(nowUs_ / 1000) + " ms " + direction;
  char hex[4];
  for (size_t i = 0; i < length; ++i) {
    std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
    line += hex;
  }
  line += "  (";
  line += note;
  line += ")";
  log_(line);
}

}  // namespace pel::sim
