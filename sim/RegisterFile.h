#pragma once
// Register values for pellator-sim --registers FILE: a small text file that
// sets the registers an exercise needs, over the factory values.
//
//   # comment (to the end of the line)
//   holding 23 = 0x4142              one register: 0..65535, -32768..-1, 0x...
//   input 3 = 3500
//   input 5 s32 = -1000              two registers, high half first (s32 or u32)
//   holding 23 text = "AB12345678"   two characters per register, first in the
//                                    high byte; escapes \" \\ \0 \xHH
//   live off                         the live values stop drifting
//
// Register numbers are decimal or 0x hex. Every register a file sets keeps
// its value: the live values leave it alone.
//
// A file is a regular file of at most 1 MiB with lines of at most 4096
// characters; anything else is refused before it is read as a whole.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Inverter.h"
#include "LiveValues.h"

namespace pel::sim {

inline constexpr size_t kMaxRegisterFileBytes = 1024 * 1024;
inline constexpr size_t kMaxRegisterLine = 4096;

struct RegisterAssignment {
  int line = 0;
  Bank bank = Bank::Holding;
  uint16_t reg = 0;
  std::vector<uint16_t> values;  // from reg on
};

struct RegisterFile {
  std::vector<RegisterAssignment> assignments;
  std::optional<bool> live;  // "live on" / "live off"
};

// On an error returns false with "line N: what" in `error`.
bool ParseRegisterFile(std::string_view text, RegisterFile& out, std::string& error);
bool LoadRegisterFile(const std::string& path, RegisterFile& out, std::string& error);
// Writes the values (no hooks run) and pins them against the live values;
// refuses registers beyond the banks.
bool ApplyRegisterFile(const RegisterFile& file, Inverter& inverter, LiveValues& live,
                       std::string& error);

}  // namespace pel::sim
