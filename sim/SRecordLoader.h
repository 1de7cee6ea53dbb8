#pragma once
// The loader that takes S-record images, byte by byte: "A" is answered "O";
// "W" erases and is answered "O" when done; an 8-byte header (four zero bytes,
// the image size high byte first) is answered 0x11; then each 0x11 from the
// tool is followed by a 128-byte block, programmed and answered 0x11, the
// blocks running from 0 to 0x3FF and from 0x8000 to the size (the loader
// keeps its own code in between). The tool's 0x11 after the last block is
// answered with the 8-bit sum of everything received. 0x07 refuses.

#include <cstdint>
#include <vector>

#include "LoaderBase.h"

namespace pel::sim {

class SRecordLoader : public LoaderBase {
 public:
  explicit SRecordLoader(FirmwareLoaders& loaders) : LoaderBase(loaders, LoaderKind::SRecord) {}

  Result Offer(const Input& input, std::vector<uint8_t>& answer) override;
  const char* Name() const override { return "srec-loader"; }

  static constexpr uint8_t kOk = 'O';
  static constexpr uint8_t kRelease = 0x11;
  static constexpr uint8_t kRefuse = 0x07;

 private:
  enum class State : uint8_t { Hello, Erasing, Header, Released, Block, Programming };

  void OnBusyDone(uint64_t nowMs, std::vector<uint8_t>& answer) override;
  void OnIdleReset() override;
  uint8_t Sum() const;

  State state_ = State::Hello;
  uint32_t size_ = 0;
  uint32_t offset_ = 0;  // of the next block
  uint32_t block_ = 0;   // blocks programmed
};

}  // namespace pel::sim
