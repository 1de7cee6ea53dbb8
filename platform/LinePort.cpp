/*
 * Routes each port call to one of two owned adapters, serial or TCP, whichever the last Open
 * picked; before the first Open, reads give 0 and writes vanish.
 */
#include "LinePort.h"

#include "link/TcpPortName.h"

namespace pel {

PortOpenResult LinePort::Open(const std::string& name, PortFailure& failure) {
  // Closed first, since the new name may pick the other adapter and nothing would then reach this
  // one to close it.
  if (active_) active_->Close();
  active_ = IsTcpPortName(name) ? static_cast<SerialPort*>(&tcp_) : &serial_;
  const PortOpenResult result = active_->Open(name, failure);
  if (result == PortOpenResult::Ok && onOpened) onOpened(name);
  return result;
}

// For TCP an Ok from Open means only that the connect has begun, so IsOpen is not enough there.
bool LinePort::Ready() const {
  if (active_ == &tcp_) return tcp_.Connected();
  return IsOpen();
}

size_t LinePort::ReadAvailable(uint8_t* destination, size_t capacity) {
  return active_ ? active_->ReadAvailable(destination, capacity) : 0;
}

void LinePort::Write(const uint8_t* bytes, size_t length) {
  if (active_) active_->Write(bytes, length);
}

void LinePort::Discard() {
  if (active_) active_->Discard();
}

void LinePort::Close() {
  if (active_) active_->Close();
}

bool LinePort::Failed(PortFailure& failure) const {
  return active_ && active_->Failed(failure);
}

bool LinePort::WaitReady() {
  if (active_ == &tcp_) return tcp_.WaitConnected();
  return IsOpen();
}

// Set on both adapters, so it holds whichever one a later Open picks.
void LinePort::SetFrameObserver(FrameObserver* observer) {
  serial_.SetFrameObserver(observer);
  tcp_.SetFrameObserver(observer);
}

void LinePort::UseTexts(const Texts* texts) {
  serial_.UseTexts(texts);
  tcp_.UseTexts(texts);
}

}  // namespace pel
