#pragma once
// The loader that takes HEX images in frames: 0x0A, payload length L, a
// command letter, the payload and the 16-bit sum of all before it (high byte
// first). "F" prepares, "W" erases, "S" gives the base address and the block
// count, "D" one numbered block of 128 bytes, "E" ends; each is acknowledged
// with 0A 00 4F 00 59 ("O"). "E" is acknowledged only when every block has
// arrived; otherwise, as for a block outside the count, the loader answers
// "N" (0A 00 4E 00 58). Frames with a wrong sum are ignored.

#include <cstdint>
#include <vector>

#include "LoaderBase.h"

namespace pel::sim {

class HexLoader : public LoaderBase {
 public:
  explicit HexLoader(FirmwareLoaders& loaders) : LoaderBase(loaders, LoaderKind::Hex) {}

  Result Offer(const Input& input, std::vector<uint8_t>& answer) override;
  const char* Name() const override { return "hex-loader"; }

  // A frame with the command and no payload (the acknowledgement is "O").
  static std::vector<uint8_t> Frame(uint8_t command);

 private:
  enum class Busy : uint8_t { None, Erase, Program };

  void OnBusyDone(uint64_t nowMs, std::vector<uint8_t>& answer) override;
  void OnIdleReset() override;
  void Handle(uint8_t command, std::span<const uint8_t> payload, uint64_t nowMs,
              std::vector<uint8_t>& answer);

  Busy busy_ = Busy::None;
  uint32_t baseAddress_ = 0;
  uint32_t blockCount_ = 0;
  uint32_t lastBlock_ = 0;
  std::vector<bool> received_;
};

}  // namespace pel::sim
