#pragma once
// Motorola S-record files (".mot"), read as one stream of characters that may
// arrive in pieces of any size: the state of a record carries over.

#include <cstddef>
#include <cstdint>
#include <string>

#include "firmware/FilePieces.h"
#include "firmware/FwImage.h"

namespace pel {

class SRecordReader {
 public:
  // Clears the image to 0x00 and starts at offset 0.
  explicit SRecordReader(FwImage& fw);

  PieceResult Feed(const uint8_t* data, size_t length);
  // The end of the input. True when it ended between records (or after S9);
  // FwOffset is then the end of the last data record, the loaded length.
  bool Finish();

  // A record's byte count is kept in 8 bits as characters, (count + 1) * 2.
  static constexpr uint8_t kMaxCount = 126;

 private:
  enum class State : uint8_t { RecordStart, Type, Body, LineEnd, Done, Failed };

  PieceResult Fail();
  bool Byte(uint8_t b);  // one byte of the record's body; false refuses the record

  FwImage& fw_;
  State state_ = State::RecordStart;
  uint8_t type_ = 0;
  bool highDigitSeen_ = false;
  uint8_t highDigit_ = 0;
  uint32_t index_ = 0;  // body byte: 0 the count, then address, data, checksum
  uint8_t count_ = 0;
  uint8_t addressLength_ = 0;
  uint32_t address_ = 0;
  uint8_t sum_ = 0;
  uint8_t lineEndLeft_ = 0;
  uint32_t lastDataEnd_ = 0;
};

// Reads `path` into `fw`; true on success (FwOffset holds the loaded length).
bool ParseSRecord(const std::string& path, FwImage& fw);

}  // namespace pel
