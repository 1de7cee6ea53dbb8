#pragma once
// The firmware image: the one buffer a firmware file is read into, with the
// figures the transfer needs. There is one of it in the program; tests make
// fresh ones. Nothing ever reads or writes outside `bytes`.

#include <array>
#include <cstdint>

namespace pel {

constexpr uint32_t kFwImageCapacity = 0x41000;  // 266,240 bytes
// Blocks of the S-record and HEX loaders; the binary loader takes 76 at a time.
constexpr uint32_t kFwBlockSize = 128;
constexpr uint32_t kFwBinBlockSize = 76;
// The loaders keep their own code here: it is neither sent nor summed.
constexpr uint32_t kFwSkipStart = 0x400;
constexpr uint32_t kFwSkipEnd = 0x8000;  // first offset after the skipped range

namespace fwkind {
constexpr uint8_t kNone = 0;
constexpr uint8_t kSRecord = 1;
constexpr uint8_t kIntelHex = 2;
constexpr uint8_t kBinary = 3;
}  // namespace fwkind

struct FwImage {
  std::array<uint8_t, kFwImageCapacity> bytes{};
  uint32_t FwImageSize = 0;   // bytes that belong to the image
  uint32_t FwBlockCount = 0;  // transfer blocks
  uint8_t FwFileKind = fwkind::kNone;
  uint8_t FwChecksum = 0;
  // Write position while a file is read, loaded length after loading, next
  // block during an S-record transfer.
  uint32_t FwOffset = 0;
  // Intel HEX: absolute address of the first data record; all ones before one.
  uint32_t FwBaseAddress = 0xFFFFFFFF;
  // HEX and binary transfers: blocks handled so far.
  uint32_t FwBlockIndex = 0;
};

}  // namespace pel
