/*
 * Forwards each call to the inner port and reports to the observer only reads that brought bytes
 * and non-empty writes to an open port.
 */
#include "link/ObservedPort.h"

namespace pel {

PortOpenResult ObservedPort::Open(const std::string& name, PortFailure& failure) {
  return inner_.Open(name, failure);
}

bool ObservedPort::IsOpen() const {
  return inner_.IsOpen();
}

size_t ObservedPort::ReadAvailable(uint8_t* destination, size_t capacity) {
  const size_t got = inner_.ReadAvailable(destination, capacity);
  // Reported after the read, with the count actually read, not the capacity.
  if (got > 0 && observer_)
    observer_->OnFrame(FrameDirection::Received, destination, got, FrameObserver::Clock::now());
  return got;
}

void ObservedPort::Write(const uint8_t* bytes, size_t length) {
  // A closed port sends nothing, so nothing is shown as sent.
  const bool sent = length > 0 && inner_.IsOpen();
  // Taken before the write, so time spent inside it does not delay the frame's timestamp.
  const FrameObserver::Clock::time_point at = FrameObserver::Clock::now();
  inner_.Write(bytes, length);
  if (sent && observer_) observer_->OnFrame(FrameDirection::Sent, bytes, length, at);
}

void ObservedPort::Discard() {
  inner_.Discard();
}

void ObservedPort::Close() {
  inner_.Close();
}

}  // namespace pel
