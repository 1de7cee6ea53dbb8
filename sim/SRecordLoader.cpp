/*
 * Plays a loader dialogue as a state machine fed by Offer. The entry text arms it, A claims the
 * line, W erases and an eight-byte header gives the image size; then release bytes alternate with
 * 128-byte blocks until a checksum ends the transfer. Offer starts the erase and programming
 * periods; OnBusyDone, called from LoaderBase::Tick, answers them and picks the next state.
 */
#include "SRecordLoader.h"

#include <algorithm>
#include <cstring>

namespace pel::sim {
namespace {

constexpr char kEntryText[] = "?#acex";
constexpr size_t kEntryLength = 6;
constexpr uint32_t kBlock = 128;
// This range of the image is left out of transfer and sum alike. Both bounds are multiples of
// kBlock, so offset_ lands exactly on the start.
constexpr uint32_t kOwnCodeStart = 0x400;
constexpr uint32_t kOwnCodeEnd = 0x8000;
constexpr size_t kHeaderLength = 8;

// How many of the first bytes agree with the entry text.
size_t EntryPrefix(std::span<const uint8_t> b) {
  // All or nothing over the bytes present: ?#a gives 3, ?#ab gives 0.
  const size_t n = std::min(b.size(), kEntryLength);
  return std::memcmp(b.data(), kEntryText, n) == 0 ? n : 0;
}

}  // namespace

LineProtocol::Result SRecordLoader::Offer(const Input& in, std::vector<uint8_t>& answer) {
  const std::span<const uint8_t> b = in.bytes;
  if (!Owner()) {
    // The application switches over on the entry text, armed or not.
    const size_t prefix = EntryPrefix(b);
    if (prefix > 0) {
      if (prefix < kEntryLength) return {in.idle ? Take::NotMine : Take::NeedMore, 0};
      loaders_.Arm(kind_);
      return {Take::Consumed, kEntryLength};
    }
    if (!loaders_.Armed(kind_) || b[0] != 'A') return {};
    loaders_.Claim(kind_);
    DropPending();
    state_ = State::Hello;
    Touch(in.nowMs);
    answer.push_back(kOk);
    return {Take::Consumed, 1};
  }

  Touch(in.nowMs);
  switch (state_) {
    case State::Hello:
      if (b[0] == 'A') {
        answer.push_back(kOk);
      } else if (b[0] == 'W') {
        loaders_.Erase(kind_);
        StartBusy(in.nowMs, loaders_.options.eraseMs);
        state_ = State::Erasing;
      }
      return {Take::Consumed, 1};
    case State::Erasing:
    case State::Programming:
      return {Take::Consumed, b.size()};  // busy: what arrives is lost
    case State::Header: {
      if (b.size() < kHeaderLength) return WaitForFrame(in);
      const uint32_t size = static_cast<uint32_t>(b[4]) << 24 | static_cast<uint32_t>(b[5]) << 16 |
                            static_cast<uint32_t>(b[6]) << 8 | b[7];
      if (loaders_.options.faults.Ignores(kFrameHeader)) return {Take::Consumed, kHeaderLength};
      // Only whole blocks are taken, as offset_ moves by kBlock: 0x8100 is 258 times 128 and
      // passes this test, 0x8101 does not.
      if (size > ProgrammedImage::kCapacity || size % kBlock != 0) {
        answer.push_back(kRefuse);
        state_ = State::Hello;
      } else {
        size_ = size;
        offset_ = 0;
        block_ = 0;
        answer.push_back(kRelease);
        state_ = State::Released;
      }
      return {Take::Consumed, kHeaderLength};
    }
    case State::Released:
      if (b[0] == kRelease) {
        if (offset_ < size_) {
          state_ = State::Block;
        } else {
          if (!loaders_.options.faults.Ignores(kFrameSum)) answer.push_back(Sum());
          state_ = State::Hello;
          loaders_.Complete(kind_, size_, 0);
        }
      }
      return {Take::Consumed, 1};
    case State::Block:
      if (b.size() < kBlock) return WaitForFrame(in);
      std::copy(b.begin(), b.begin() + kBlock, loaders_.image.bytes.begin() + offset_);
      StartBusy(in.nowMs, loaders_.options.programMs);
      state_ = State::Programming;
      return {Take::Consumed, kBlock};
  }
  return {};
}

void SRecordLoader::OnBusyDone(uint64_t, std::vector<uint8_t>& answer) {
  const LoaderFaults& faults = loaders_.options.faults;
  if (state_ == State::Erasing) {
    if (faults.eraseSilent) {
      state_ = State::Hello;
    } else if (faults.eraseRefused) {
      answer.push_back(kRefuse);
      state_ = State::Hello;
    } else {
      answer.push_back(kOk);
      state_ = State::Header;
    }
    return;
  }
  if (state_ != State::Programming) return;
  const uint32_t block = block_++;
  if (faults.refuseBlock >= 0 && block == static_cast<uint32_t>(faults.refuseBlock)) {
    answer.push_back(kRefuse);
    state_ = State::Hello;
    return;
  }
  // Progress is made before the acknowledgement is decided, so when that one is lost the loader
  // already waits in Released.
  offset_ += kBlock;
  // With size 0x8100, blocks fill 0..0x3FF and then 0x8000..0x80FF, 10 in all. A size between the
  // two bounds ends after the first 8, since the jump passes size_.
  if (offset_ == kOwnCodeStart && size_ > kOwnCodeStart) offset_ = kOwnCodeEnd;
  state_ = State::Released;
  if (!loaders_.LoseAck(block) && !faults.Ignores(kFrameBlock)) answer.push_back(kRelease);
}

// Tick calls this only when not busy, so no erase or block is cut short.
void SRecordLoader::OnIdleReset() {
  state_ = State::Hello;
  loaders_.Release();
}

// Adds the bytes modulo 256 (0xFF + 0x02 gives 0x01). The second check inside the loop is needed
// because the jump can land past size_: with 0x2000 it goes from 0x400 to 0x8000.
uint8_t SRecordLoader::Sum() const {
  uint8_t sum = 0;
  for (uint32_t i = 0; i < size_; ++i) {
    if (i == kOwnCodeStart) i = kOwnCodeEnd;
    if (i >= size_) break;
    sum = static_cast<uint8_t>(sum + loaders_.image.bytes[i]);
  }
  return sum;
}

}  // namespace pel::sim
