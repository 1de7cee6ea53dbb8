#pragma once
// Intel HEX files (".hex"), read as one stream of characters that may arrive
// in pieces of any size. Addresses in these files count 16-bit words: each
// address is two image bytes, counted from the first data record's address.

#include <cstddef>
#include <cstdint>
#include <string>

#include "firmware/FilePieces.h"
#include "firmware/FwImage.h"

namespace pel {

class IntelHexReader {
 public:
  // Clears the image to 0xFF, FwImageSize to 0 and FwBaseAddress to all ones.
  explicit IntelHexReader(FwImage& fw);

  PieceResult Feed(const uint8_t* data, size_t length);
  // The end of the input: true when it ended between records (or after the
  // end-of-file record). FwImageSize is then the highest offset written + 1.
  bool Finish();

 private:
  enum class State : uint8_t { RecordStart, Body, LineEnd, Done, Failed };

  PieceResult Fail();
  bool Byte(uint8_t b);
  bool StartData();

  FwImage& fw_;
  State state_ = State::RecordStart;
  bool highDigitSeen_ = false;
  uint8_t highDigit_ = 0;
  uint32_t index_ = 0;  // record byte: 0 count, 1-2 load address, 3 type, data, checksum
  uint8_t count_ = 0;
  uint16_t loadAddress_ = 0;
  uint8_t type_ = 0;
  uint8_t sum_ = 0;
  uint8_t upperBytes_[2] = {0, 0};
  uint32_t upperAddress_ = 0;
  uint32_t dataOffset_ = 0;
  uint8_t lineEndLeft_ = 0;
};

// Reads `path` into `fw`; true on success.
bool ParseIntelHex(const std::string& path, FwImage& fw);

}  // namespace pel
