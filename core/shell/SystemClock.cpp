/*
 * Supplies local time in whole seconds and waits by blocking the calling thread.
 */
#include <chrono>
#include <ctime>
#include <thread>

#include "shell/Clock.h"

namespace pel {

LocalTime SystemClock::Now() const {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void SystemClock::WaitMs(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace pel
