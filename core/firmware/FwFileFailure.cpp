/*
 * Turns a failure into one line of text by using the numeric value of its cause as an index into a
 * table. A cause added to the enum therefore needs its text at the same position.
 */
#include "firmware/FwFileFailure.h"

#include <array>

namespace pel {
namespace {

// In the order of FwFileCause.
constexpr std::array<const char*, 14> kCauseTexts = {
    "no failure",
    "not a record",
    "bad byte count",
    "record type not supported",
    "truncated record",
    "characters after the record",
    "bad checksum",
    "address beyond the image",
    "no end record, the file is cut short",
    "no data in the image",
    "2048 bytes or fewer",
    "not a .mot, .hex or .bin file",
    "not a regular file",
    "cannot be read",
};

}  // namespace

std::string DescribeFwFileFailure(const FwFileFailure& failure) {
  const auto index = static_cast<size_t>(failure.cause);
  const std::string cause = index < kCauseTexts.size() ? kCauseTexts[index] : "unknown cause";
  if (failure.line == 0) return cause;
  return "line " + std::to_string(failure.line) + ": " + cause;
}

}  // namespace pel
