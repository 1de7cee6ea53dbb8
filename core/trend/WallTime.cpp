/*
 * Turns the system clock into a moment with its local offset, and such a moment into text and
 * back. Formatting shifts the UTC milliseconds by the offset and splits them into a date and a
 * time of day; parsing joins the two and takes the offset away again. Both directions use the same
 * day count, in which years start in March, so that the leap day falls at a year's end.
 */
#include "trend/WallTime.h"

#include <charconv>
#include <chrono>
#include <ctime>

namespace pel {
namespace {

constexpr int64_t kMsPerMinute = 60'000;
constexpr int64_t kMsPerDay = 86'400'000;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar, and
// back (the well-known era arithmetic: exact for every date).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count to the year before, which puts 29 February last.
  y -= m <= 2;
  // Division truncates towards zero, so years below zero are shifted first to round down: year -1
  // gives era -1.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the year counted from 1 March: for 1 May, (153 * 2 + 2) / 5 gives 61, the days of March
  // and April.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year;
  int month;
  int day;
};
Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing, so that the last day of an era, 146096, gives year
  // 399 and not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

// Rounds down, so that a moment before 1970 still gets a time of day that is not negative: -1 ms
// lies in day -1, at 86,399,999 ms.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Takes digits alone, no sign or blank; `value` may be overwritten even when this fails.
bool Digits(std::string_view text, size_t at, size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

WallTime WallTimeNow() {
  const auto now = std::chrono::system_clock::now();
  const int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(FloorDiv(ms, 1000));
  std::tm local{};
  std::tm utc{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
  gmtime_s(&utc, &seconds);
#else
  localtime_r(&seconds, &local);
  gmtime_r(&seconds, &utc);
#endif
  // The offset is the difference of the two calendar readings of one moment.
  const int64_t localMinutes =
      DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 1440 +
      local.tm_hour * 60 + local.tm_min;
  const int64_t utcMinutes = DaysFromCivil(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday) * 1440 +
                             utc.tm_hour * 60 + utc.tm_min;
  // Whole days are counted in, so 00:30 local time against 22:30 UTC on the day before gives 120
  // and not -1320.
  return {ms, static_cast<int>(localMinutes - utcMinutes)};
}

std::string FormatIso8601(WallTime at) {
  const int64_t local = at.unixMs + at.offsetMinutes * kMsPerMinute;
  const int64_t days = FloorDiv(local, kMsPerDay);
  const int64_t msOfDay = local - days * kMsPerDay;
  const Civil date = CivilFromDays(days);
  const int offset = at.offsetMinutes < 0 ? -at.offsetMinutes : at.offsetMinutes;
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d",
                static_cast<long long>(date.year), date.month, date.day,
                static_cast<int>(msOfDay / 3'600'000), static_cast<int>(msOfDay / 60'000 % 60),
                static_cast<int>(msOfDay / 1000 % 60), static_cast<int>(msOfDay % 1000),
                at.offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
  return text;
}

std::optional<WallTime> ParseIso8601(std::string_view t) {
  int year, month, day, hour, minute, second;
  // The length check must stand before the first t[...], which does not check bounds itself.
  if (!Digits(t, 0, 4, year) || t.size() < 19 || t[4] != '-' || !Digits(t, 5, 2, month) ||
      t[7] != '-' || !Digits(t, 8, 2, day) || (t[10] != 'T' && t[10] != ' ') ||
      !Digits(t, 11, 2, hour) || t[13] != ':' || !Digits(t, 14, 2, minute) || t[16] != ':' ||
      !Digits(t, 17, 2, second))
    return std::nullopt;
  // Second 60 passes, as in a leap second, and runs on into the next minute.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;
  size_t at = 19;
  int ms = 0;
  if (at < t.size() && (t[at] == '.' || t[at] == ',')) {
    ++at;
    // `scale` falls to 0 after three digits, so further ones are dropped: ".2509" gives 250.
    int scale = 100;
    const size_t first = at;
    for (; at < t.size() && t[at] >= '0' && t[at] <= '9'; ++at) {
      ms += (t[at] - '0') * scale;
      scale /= 10;
    }
    if (at == first) return std::nullopt;
  }
  int offset = 0;
  if (at < t.size() && t[at] == 'Z') {
    ++at;
  } else if (at < t.size() && (t[at] == '+' || t[at] == '-')) {
    const bool negative = t[at] == '-';
    int oh, om;
    if (!Digits(t, at + 1, 2, oh)) return std::nullopt;
    at += 3;
    if (at < t.size() && t[at] == ':') ++at;
    if (!Digits(t, at, 2, om)) return std::nullopt;
    at += 2;
    if (oh > 23 || om > 59) return std::nullopt;
    offset = (oh * 60 + om) * (negative ? -1 : 1);
  } else {
    return std::nullopt;
  }
  if (at != t.size()) return std::nullopt;
  const int64_t local = DaysFromCivil(year, month, day) * kMsPerDay +
                        ((hour * 60 + minute) * 60 + second) * int64_t{1000} + ms;
  return WallTime{local - offset * kMsPerMinute, offset};
}

}  // namespace pel
