/*
 * Plays the device's side of a binary firmware update: it cuts frames from the line, checks their
 * sums and goes through erase, header, next and block in turn, up to the end frame. A valid erase
 * makes this loader the owner of the line. Erasing and programming take simulated time, so their
 * answers come from OnBusyDone, while header, next and end are answered at once. The image and the
 * fault options are shared through loaders_.
 */
#include "BinaryLoader.h"

#include <algorithm>

namespace pel::sim {
namespace {

constexpr uint8_t kLong = 0xCC;
constexpr uint8_t kErase = 0x20, kHeader = 0x21, kNext = 0x23, kBlock = 0x24, kEnd = 0x25;
const std::vector<uint8_t> kAck = {0x00, 0xCC};
const std::vector<uint8_t> kReady = {0x03, 0x40, 0x40};
const std::vector<uint8_t> kRefused = {0x00, 0xEE};

}  // namespace

LineProtocol::Result BinaryLoader::Offer(const Input& in, std::vector<uint8_t>& answer) {
  if (!loaders_.Armed(kind_)) return {};
  const std::span<const uint8_t> b = in.bytes;
  const bool owner = Owner();
  auto wait = [&] {
    return owner ? WaitForFrame(in) : Result{in.idle ? Take::NotMine : Take::NeedMore, 0};
  };
  const bool longFrame = b[0] == kLong;
  size_t length = 0;
  uint8_t sum = 0, expected = 0, command = 0;
  if (longFrame) {
    if (b.size() < 4) return wait();
    // The count of a long frame leaves out the 0xCC before it: CC 03 25 25 has n = 3 and is 4
    // bytes long. A count below 3 has no room for count, sum and command, so the owner drops one
    // byte and looks for a frame from the next.
    length = b[1] + 1u;
    if (b[1] < 3) return owner ? Result{Take::Consumed, 1} : Result{};
    if (b.size() < length) return wait();
    for (size_t i = 3; i < length; ++i) sum = static_cast<uint8_t>(sum + b[i]);
    expected = b[2];
    command = b[3];
  } else {
    length = b[0];
    if (length < 3) return owner ? Result{Take::Consumed, 1} : Result{};
    if (b.size() < length) return wait();
    for (size_t i = 2; i < length; ++i) sum = static_cast<uint8_t>(sum + b[i]);
    expected = b[1];
    command = b[2];
  }
  if (sum != expected) return owner ? Result{Take::Consumed, length} : Result{};
  if (!owner) {
    // Only a short erase with a correct sum starts a session; other traffic changes nothing here.
    if (longFrame || command != kErase) return {};
    loaders_.Claim(kind_);
    DropPending();
    busy_ = Busy::None;
  }
  Touch(in.nowMs);
  if (busy_ == Busy::None) Handle(command, b.first(length), longFrame, in.nowMs, answer);
  return {Take::Consumed, length};  // while busy the frame is lost
}

void BinaryLoader::Handle(uint8_t command, std::span<const uint8_t> f, bool longFrame,
                          uint64_t nowMs, std::vector<uint8_t>& answer) {
  const LoaderFaults& faults = loaders_.options.faults;
  if (!longFrame && command == kErase) {
    loaders_.Erase(kind_);
    state_ = State::Erased;
    size_ = offset_ = blocks_ = 0;
    busy_ = Busy::Erase;
    StartBusy(nowMs, loaders_.options.eraseMs);
  } else if (!longFrame && command == kHeader && f.size() == 11) {
    const uint32_t size = static_cast<uint32_t>(f[7]) << 24 | static_cast<uint32_t>(f[8]) << 16 |
                          static_cast<uint32_t>(f[9]) << 8 | f[10];
    if (size > ProgrammedImage::kCapacity || faults.Ignores(kFrameHeader)) return;
    size_ = size;
    offset_ = blocks_ = 0;
    state_ = State::AwaitNext;
    Ack(nowMs, kAck, answer);
  } else if (!longFrame && command == kNext) {
    if (faults.Ignores(kFrameNext)) return;
    Ack(nowMs, kAck, answer);
    if (!faults.Ignores(kFrameReady)) Later(nowMs, loaders_.options.readyMs, kReady);
    state_ = State::AwaitBlock;
  } else if (longFrame && command == kBlock) {
    const std::span<const uint8_t> data = f.subspan(4);
    // The data must fit the header's size, itself capped at the image's capacity. A repeat needs
    // the last block's length and leaves offset_ and blocks_ alone: after two blocks of 128 bytes,
    // the second one resent is written at 128 again and offset_ stays 256.
    if (state_ == State::AwaitBlock && offset_ + data.size() <= size_) {
      lastOffset_ = offset_;
      lastLength_ = static_cast<uint32_t>(data.size());
      offset_ += lastLength_;
      ++blocks_;
    } else if (!(state_ == State::AwaitNext && blocks_ > 0 && data.size() == lastLength_)) {
      return;  // neither the next block nor the last one again
    }
    std::copy(data.begin(), data.end(), loaders_.image.bytes.begin() + lastOffset_);
    state_ = State::AwaitNext;
    busy_ = Busy::Program;
    StartBusy(nowMs, loaders_.options.programMs);
  } else if (longFrame && command == kEnd) {
    if (faults.Ignores(kFrameEnd)) return;
    // An erase zeroes size_, so an end without a new header is refused too. A refusal does not
    // release the line.
    if (size_ == 0 || offset_ != size_) {
      answer = kRefused;
      return;
    }
    Ack(nowMs, kAck, answer);
    loaders_.Complete(kind_, size_, 0);
  }
}

void BinaryLoader::OnBusyDone(uint64_t nowMs, std::vector<uint8_t>& answer) {
  const Busy done = busy_;
  busy_ = Busy::None;
  if (done == Busy::Erase && !loaders_.options.faults.eraseSilent) Ack(nowMs, kAck, answer);
  // blocks_ already counts this block, so minus one gives its number from zero. A repeat has the
  // same number, but LoseAck withholds only once.
  if (done == Busy::Program && !loaders_.LoseAck(blocks_ - 1) &&
      !loaders_.options.faults.Ignores(kFrameBlock))
    Ack(nowMs, kAck, answer);
}

void BinaryLoader::OnIdleReset() {
  busy_ = Busy::None;
  loaders_.Release();
}

}  // namespace pel::sim
