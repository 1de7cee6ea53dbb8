#pragma once
// Local time and the short waits some protocols ask for; tests use a fake.

#include <cstdint>

namespace pel {

struct LocalTime {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const = 0;
  virtual void WaitMs(uint32_t ms) = 0;
};

// The computer's own clock.
class SystemClock : public Clock {
 public:
  LocalTime Now() const override;
  void WaitMs(uint32_t ms) override;
};

}  // namespace pel
