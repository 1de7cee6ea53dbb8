#pragma once
// The loader that takes binary images in frames of two layouts: short (n, the
// 8-bit sum of bytes 2..n-1, command, payload) and long (0xCC, n, the sum of
// bytes 3..n, command, data). The erase 03 20 20 and the header (size in its
// last four bytes) are acknowledged with 00 CC; "next" 03 23 23 with 00 CC
// and, once ready, 03 40 40; a block (0x24) with 00 CC when programmed; the
// end CC 03 25 25 with 00 CC when exactly the header's size arrived, with
// 00 EE otherwise. A block sent again before the next "next" (its
// acknowledgement was lost) is written over the last one, not after it.

#include <cstdint>
#include <vector>

#include "LoaderBase.h"

namespace pel::sim {

class BinaryLoader : public LoaderBase {
 public:
  explicit BinaryLoader(FirmwareLoaders& loaders) : LoaderBase(loaders, LoaderKind::Binary) {}

  Result Offer(const Input& input, std::vector<uint8_t>& answer) override;
  const char* Name() const override { return "bin-loader"; }

 private:
  enum class State : uint8_t { Erased, AwaitNext, AwaitBlock };
  enum class Busy : uint8_t { None, Erase, Program };

  void OnBusyDone(uint64_t nowMs, std::vector<uint8_t>& answer) override;
  void OnIdleReset() override;
  void Handle(uint8_t command, std::span<const uint8_t> frame, bool longFrame, uint64_t nowMs,
              std::vector<uint8_t>& answer);

  State state_ = State::Erased;
  Busy busy_ = Busy::None;
  uint32_t size_ = 0;
  uint32_t offset_ = 0;  // bytes received
  uint32_t lastOffset_ = 0, lastLength_ = 0;
  uint32_t blocks_ = 0;
};

}  // namespace pel::sim
