/*
 * Plays a serial port in memory: opening attaches to the line responder, and reads, writes and
 * discards pass through to it with the virtual clock's present time. Failures registered by port
 * name are consulted on each open. While the port is closed, reads give 0 bytes and writes do
 * nothing.
 */
#include "SimPort.h"

#include <algorithm>
#include <chrono>

namespace pel::sim {

// Plain calendar arithmetic without time zones; part seconds are dropped. From 2026-12-18
// 09:30:15, 52,200,000 ms (14 h 30 min) lead to 2026-12-19 00:00:15.
LocalTime SimClock::Now() const {
  using namespace std::chrono;
  const sys_days day = year_month_day{year{start_.year}, month{static_cast<unsigned>(start_.month)},
                                      std::chrono::day{static_cast<unsigned>(start_.day)}};
  const sys_seconds t = day + hours{start_.hour} + minutes{start_.minute} + seconds{start_.second} +
                        duration_cast<seconds>(milliseconds{nowMs_});
  const sys_days d = floor<days>(t);
  const year_month_day ymd{d};
  const hh_mm_ss<seconds> hms{t - d};
  return LocalTime{static_cast<int>(ymd.year()),
                   static_cast<int>(unsigned(ymd.month())),
                   static_cast<int>(unsigned(ymd.day())),
                   static_cast<int>(hms.hours().count()),
                   static_cast<int>(hms.minutes().count()),
                   static_cast<int>(hms.seconds().count())};
}

void SimPort::FailOpen(const std::string& name, PortOpenResult result, PortFailure failure) {
  // A second failure for the same name replaces the first.
  failures_[name] = Failure{result, std::move(failure)};
}

void SimPort::MakeMissing(const std::string& name) {
  FailOpen(
      name, PortOpenResult::OpenFailed,
      {"No such file or directory", "Check the port name and that the adapter is plugged in."});
}

void SimPort::MakeBusy(const std::string& name) {
  FailOpen(name, PortOpenResult::OpenFailed,
           {"Device or resource busy", "Another program is using the port: close it first."});
}

PortOpenResult SimPort::Open(const std::string& name, PortFailure& failure) {
  // Gives the line back first, so that reopening doesn't meet this port's own hold on it.
  if (open_) Close();
  const auto f = failures_.find(name);
  // Only OpenFailed stops here, before the line is touched; other results need the port attached
  // and are reported at the end.
  if (f != failures_.end() && f->second.result == PortOpenResult::OpenFailed) {
    failure = f->second.failure;
    return PortOpenResult::OpenFailed;
  }
  if (!line_.Attach()) {
    failure = {"Device or resource busy", "Another program is using the port: close it first."};
    return PortOpenResult::OpenFailed;
  }
  holding_ = true;
  open_ = true;
  name_ = name;
  // What the inverter sent while nobody listened is gone.
  line_.DiscardPending(clock_.NowMs());
  if (f != failures_.end()) {
    failure = f->second.failure;
    return f->second.result;
  }
  return PortOpenResult::Ok;
}

size_t SimPort::ReadAvailable(uint8_t* destination, size_t capacity) {
  if (!open_) return 0;
  ++reads;
  return line_.ToTool(destination, std::min(capacity, kMaxRead), clock_.NowMs());
}

void SimPort::Write(const uint8_t* bytes, size_t length) {
  if (!open_) return;
  ++writes;
  line_.FromTool(bytes, length, clock_.NowMs());
}

void SimPort::Discard() {
  if (open_) line_.DiscardPending(clock_.NowMs());
}

void SimPort::Close() {
  // holding_ pairs each Detach with one successful Attach, so closing twice, as the destructor
  // may, releases nothing held by another port.
  if (holding_) line_.Detach();
  holding_ = false;
  open_ = false;
}

}  // namespace pel::sim
