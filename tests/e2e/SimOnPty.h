#pragma once
// The simulated inverter on the far end of a pseudo-terminal: a 1 ms timer of
// the event loop carries the bytes between the pty and the simulator, on the
// wall clock, so that the loaders' erase and programming times are real.

#include <QTimer>
#include <chrono>
#include <cstdint>
#include <vector>

#include "Pty.h"
#include "Simulator.h"

namespace pel::test {

class SimOnPty {
 public:
  explicit SimOnPty(Pty& pty, const sim::SimulatorOptions& options = {}) : sim(options), pty_(pty) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Pump(); });
    timer_.start(1);
  }
  void Pump() {
    uint8_t buf[512];
    const auto now = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch())
                                               .count());
    const size_t in = pty_.ReadNow(buf, sizeof buf);
    if (in > 0) sim.line().FromTool(buf, in, now);
    const size_t out = sim.line().ToTool(buf, sizeof buf, now);
    if (out > 0) pty_.Send(std::vector<uint8_t>(buf, buf + out));
  }
  sim::Simulator sim;

 private:
  Pty& pty_;
  QTimer timer_;
};

}  // namespace pel::test
