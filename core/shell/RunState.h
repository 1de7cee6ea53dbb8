#pragma once
// The state of the poll cycle and of the remote link.

#include <atomic>
#include <cstdint>

namespace pel {

namespace page {
constexpr uint8_t kDeviceInfo = 0;
constexpr uint8_t kReadCmd = 1;
constexpr uint8_t kGridCmd = 2;
constexpr uint8_t kParameter = 3;
constexpr uint8_t kAutoTest = 4;
constexpr uint8_t kFwUpdate = 5;
constexpr uint8_t kProductSet = 6;
constexpr uint8_t kNetSet = 7;
constexpr int kCount = 8;
}  // namespace page

struct RunState {
  uint8_t CurrentTab = 0;
  uint8_t CurrentPage = 0;
  // 0: no polling run; 1: just started; other values are the page's own steps.
  // Read by the ticker thread, hence atomic.
  std::atomic<uint8_t> PollStep{0};
  uint32_t RetryCount = 0;
  uint32_t AuxCounter = 0;
  // Sleep of the ticker between two ticks; read afresh before every sleep.
  std::atomic<uint32_t> PollPeriodMs{1000};

  uint8_t RemoteMode = 0;    // 0 none, 1 site side, 2 service side
  uint32_t RemoteState = 0;  // 0 no link, 1 login pending, 2 ready, 3 remote operation running
  uint8_t RemotePending = 0;
  uint32_t Timer1PeriodMs = 1000;
};

}  // namespace pel
