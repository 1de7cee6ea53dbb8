#pragma once
// Why a firmware file was refused, in one line a technician can act on:
// the line of the file where reading stopped and what was wrong there.

#include <cstdint>
#include <string>

namespace pel {

enum class FwFileCause : uint8_t {
  None,
  NotARecord,       // no "S" + type digit or ":" where a record must begin
  BadByteCount,     // a count the record cannot have
  BadRecordType,    // a HEX record type the loaders do not take
  Truncated,        // the line or the file ends inside a record
  CharactersAfter,  // the line goes on after the record's checksum
  BadChecksum,
  BeyondImage,     // data that would lie outside the image
  NoEndRecord,     // the file stops before its end record: cut short
  EmptyImage,      // nothing to flash
  TooShort,        // a binary file of 2048 bytes or fewer
  UnknownKind,     // the name ends in none of "mot", "hex", "bin"
  NotRegularFile,  // a directory, FIFO, device...: never opened
  ReadFailed,      // could not be opened or read
};

struct FwFileFailure {
  uint32_t line = 0;  // 1 for the first line; 0 when no line applies
  FwFileCause cause = FwFileCause::None;

  bool operator==(const FwFileFailure&) const = default;
};

// "line 12: bad checksum", or the cause alone when no line applies.
std::string DescribeFwFileFailure(const FwFileFailure& failure);

}  // namespace pel
