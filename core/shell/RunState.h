#pragma once
// The window's state: the page shown and the remote link's state. The poll
// cycle's own state (step, retries, period) is its own (link/PollCycle.h).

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

  // The remote link's, written by the link and the window only.
  uint32_t AuxCounter = 0;  // login tries; image blocks pushed to the site

  uint8_t RemoteMode = 0;    // 0 none, 1 site side, 2 service side
  uint32_t RemoteState = 0;  // 0 no link, 1 login pending, 2 ready, 3 remote operation running
  uint8_t RemotePending = 0;
  uint32_t Timer1PeriodMs = 1000;
};

}  // namespace pel
