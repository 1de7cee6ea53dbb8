/*
 * Turns captured frames into text lines and keeps them in a circular buffer, where index k counts
 * from the oldest slot and wraps modulo the capacity.
 */
#include "link/FrameRing.h"

#include <cstdio>

namespace pel {

std::string FormatFrameLine(const FrameRecord& r) {
  if (r.runStart) return "-------- run --------";
  char head[48];
  std::snprintf(head, sizeof head, "%8lld ms  %s %3zu  ", static_cast<long long>(r.ms),
                r.direction == FrameDirection::Sent ? "TX" : "RX", r.bytes.size());
  std::string line = head;
  line.reserve(line.size() + r.bytes.size() * 3 + r.decoding.size() + 2);
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < r.bytes.size(); ++i) {
    if (i) line += ' ';
    line += kHex[r.bytes[i] >> 4];
    line += kHex[r.bytes[i] & 0x0F];
  }
  line += "  ";
  line += r.decoding;
  return line;
}

// A capacity of 0 becomes 1, because every index is taken modulo the slot count.
FrameRing::FrameRing(size_t capacity) : slots_(capacity == 0 ? 1 : capacity) {}

void FrameRing::Append(FrameRecord record) {
  record.sequence = next_++;
  if (size_ < slots_.size()) {
    slots_[(first_ + size_) % slots_.size()] = std::move(record);
    ++size_;
  } else {
    // Full: the oldest slot is overwritten and the next one becomes the oldest; with 3 slots,
    // first_ goes from 2 to 0.
    slots_[first_] = std::move(record);
    first_ = (first_ + 1) % slots_.size();
  }
}

void FrameRing::Clear() {
  first_ = 0;
  size_ = 0;
}

const FrameRecord& FrameRing::At(size_t k) const {
  return slots_[(first_ + k) % slots_.size()];
}

size_t FrameRing::IndexOf(uint64_t sequence) const {
  // After Clear the slots still hold old records, so At(0) must not be asked.
  if (size_ == 0) return 0;
  const uint64_t oldest = At(0).sequence;
  if (sequence <= oldest) return 0;
  // Sequences held are consecutive, so the distance is the index: oldest 5, asked 7, gives 2.
  const uint64_t offset = sequence - oldest;
  return offset >= size_ ? size_ : static_cast<size_t>(offset);
}

}  // namespace pel
