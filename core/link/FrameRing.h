#pragma once
// The last frames on the line, oldest first, for the line monitor: a fixed
// number of records, the oldest overwritten by the newest. Every record has
// a sequence number that only grows, so a viewer that shows the ring in
// batches asks for what came after the last record it took and notices when
// the ring has moved past it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/FrameObserver.h"

namespace pel {

struct FrameRecord {
  uint64_t sequence = 0;
  int64_t ms = 0;  // since the run started
  FrameDirection direction = FrameDirection::Sent;
  std::vector<uint8_t> bytes;
  std::string decoding;
  // No frame: the mark where a new run starts, so that a reader of the list
  // knows where the times begin again at 0.
  bool runStart = false;
};

// "    1234 ms  TX   8  01 03 00 00 00 2D 85 D7  slave 1 read holding 0 count 45"
std::string FormatFrameLine(const FrameRecord& record);

class FrameRing {
 public:
  static constexpr size_t kDefaultCapacity = 10000;

  explicit FrameRing(size_t capacity = kDefaultCapacity);

  void Append(FrameRecord record);  // its sequence number is given here
  void Clear();                     // sequence numbers go on growing

  size_t Size() const { return size_; }
  size_t Capacity() const { return slots_.size(); }
  // The k-th record held, 0 the oldest.
  const FrameRecord& At(size_t k) const;
  // The sequence number the next record will get.
  uint64_t NextSequence() const { return next_; }
  // Index of the first record held with a sequence number of at least
  // `sequence` (Size() when there is none).
  size_t IndexOf(uint64_t sequence) const;

 private:
  std::vector<FrameRecord> slots_;
  size_t first_ = 0;
  size_t size_ = 0;
  uint64_t next_ = 0;
};

}  // namespace pel
