#pragma once
// A moment as the logs write it: milliseconds since 1970-01-01 UTC and the
// offset of the local time from UTC at that moment, so that a log read on
// another machine (or after a change to summer time) still tells both.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pel {

struct WallTime {
  int64_t unixMs = 0;
  int offsetMinutes = 0;  // local time minus UTC
  friend bool operator==(const WallTime&, const WallTime&) = default;
};

// The computer's clock and its time zone now.
WallTime WallTimeNow();

// ISO 8601 in the local time with its offset, to the millisecond:
// "2026-06-21T13:05:09.250+02:00".
std::string FormatIso8601(WallTime at);
// Reads what FormatIso8601 writes, and the same with "Z", with "+hhmm", with
// a space for the "T" and with or without a fraction of a second. A time
// without an offset is refused: it names no moment.
std::optional<WallTime> ParseIso8601(std::string_view text);

}  // namespace pel
