#pragma once
// Watches the line: every frame the tool sends and every piece it receives,
// with the moment it passed. The line monitor, a trace and the run counters
// are observers; the serial adapters report to one.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace pel {

enum class FrameDirection : uint8_t {
  Sent,      // handed to the port by a write
  Received,  // taken from the port by a read that found bytes
};

class FrameObserver {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~FrameObserver() = default;
  // `bytes` is valid only during the call. `at` is a monotonic time: never
  // earlier than the one reported before, whatever the wall clock does.
  virtual void OnFrame(FrameDirection direction, const uint8_t* bytes, size_t length,
                       Clock::time_point at) = 0;
};

}  // namespace pel
