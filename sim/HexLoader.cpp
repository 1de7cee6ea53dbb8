/*
 * Runs the HEX-frame dialogue of a firmware update, from raw line bytes to a filled image. Offer
 * cuts out a frame and checks its sum, then Handle acts on the command letter. Erase and block
 * writes only set busy_ and start a timer there; OnBusyDone acknowledges them when it runs out.
 * The working order is F, W, S, the D blocks, then E, because S sizes the record of received
 * blocks that D marks and E checks.
 */
#include "HexLoader.h"

#include <algorithm>

namespace pel::sim {
namespace {

constexpr uint8_t kStartByte = 0x0A;
constexpr uint32_t kBlock = 128;

uint32_t Be(std::span<const uint8_t> b, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v = v << 8 | b[at + i];
  return v;
}

}  // namespace

// Builds a frame without payload; the sum covers the bytes before it, high byte first, so 'O'
// gives 0A 00 4F 00 59.
std::vector<uint8_t> HexLoader::Frame(uint8_t command) {
  std::vector<uint8_t> f = {kStartByte, 0x00, command};
  uint32_t sum = 0;
  for (uint8_t b : f) sum += b;
  f.push_back(static_cast<uint8_t>(sum >> 8));
  f.push_back(static_cast<uint8_t>(sum));
  return f;
}

LineProtocol::Result HexLoader::Offer(const Input& in, std::vector<uint8_t>& answer) {
  if (!loaders_.Armed(kind_)) return {};
  const std::span<const uint8_t> b = in.bytes;
  const bool owner = Owner();
  // As owner, skips one stray byte at a time until a start byte turns up.
  if (b[0] != kStartByte) return owner ? Result{Take::Consumed, 1} : Result{};
  if (b.size() < 2)
    return owner ? WaitForFrame(in) : Result{in.idle ? Take::NotMine : Take::NeedMore, 0};
  // The length byte counts the payload alone; start, length, command and the two sum bytes add
  // five, so a block frame with 130 payload bytes is 135 long.
  const size_t length = b[1] + 5u;
  if (b.size() < length)
    return owner ? WaitForFrame(in) : Result{in.idle ? Take::NotMine : Take::NeedMore, 0};
  uint32_t sum = 0;
  for (size_t i = 0; i < length - 2; ++i) sum += b[i];
  if ((sum & 0xFFFF) != Be(b, length - 2, 2))
    return owner ? Result{Take::Consumed, length} : Result{};
  const uint8_t command = b[2];
  if (!owner) {
    if (command != 'F') return {};
    loaders_.Claim(kind_);
    DropPending();
    busy_ = Busy::None;
  }
  Touch(in.nowMs);
  if (busy_ == Busy::None) Handle(command, b.subspan(3, b[1]), in.nowMs, answer);
  return {Take::Consumed, length};  // while busy the frame is lost
}

void HexLoader::Handle(uint8_t command, std::span<const uint8_t> payload, uint64_t nowMs,
                       std::vector<uint8_t>& answer) {
  switch (command) {
    case 'F':
      // The tool looks at one byte of this answer, in one read: it is never split.
      Ack(nowMs, Frame('O'), answer, false);
      break;
    case 'W':
      loaders_.Erase(kind_);
      received_.clear();
      busy_ = Busy::Erase;
      StartBusy(nowMs, loaders_.options.eraseMs);
      break;
    case 'S':
      if (loaders_.options.faults.Ignores(kFrameStart)) break;
      // The image holds 2080 blocks of 128 bytes, so a count of 2081 is refused.
      if (payload.size() != 6 || Be(payload, 4, 2) * kBlock > ProgrammedImage::kCapacity) {
        answer = Frame('N');
        break;
      }
      baseAddress_ = Be(payload, 0, 4);
      blockCount_ = Be(payload, 4, 2);
      received_.assign(blockCount_, false);
      Ack(nowMs, Frame('O'), answer);
      break;
    case 'D': {
      // A payload of the wrong size is given the number blockCount_, which the range check below
      // always refuses.
      const uint32_t block = payload.size() == 2 + kBlock ? Be(payload, 0, 2) : blockCount_;
      if (block >= blockCount_) {
        answer = Frame('N');
        break;
      }
      std::copy(payload.begin() + 2, payload.end(), loaders_.image.bytes.begin() + block * kBlock);
      received_[block] = true;
      lastBlock_ = block;
      busy_ = Busy::Program;
      StartBusy(nowMs, loaders_.options.programMs);
      break;
    }
    case 'E':
      if (loaders_.options.faults.Ignores(kFrameEnd)) break;
      // The end is confirmed only for an image that arrived whole.
      if (received_.size() != blockCount_ ||
          !std::all_of(received_.begin(), received_.end(), [](bool r) { return r; })) {
        answer = Frame('N');
        break;
      }
      Ack(nowMs, Frame('O'), answer);
      loaders_.Complete(kind_, blockCount_ * kBlock, baseAddress_);
      break;
    default:
      break;
  }
}

void HexLoader::OnBusyDone(uint64_t nowMs, std::vector<uint8_t>& answer) {
  // busy_ is cleared first, so the next frame is handled even when a fault swallows this
  // acknowledgement.
  const Busy done = busy_;
  busy_ = Busy::None;
  if (done == Busy::Erase && !loaders_.options.faults.eraseSilent) Ack(nowMs, Frame('O'), answer);
  if (done == Busy::Program && !loaders_.LoseAck(lastBlock_) &&
      !loaders_.options.faults.Ignores(kFrameBlock))
    Ack(nowMs, Frame('O'), answer);
}

void HexLoader::OnIdleReset() {
  busy_ = Busy::None;
  loaders_.Release();
}

}  // namespace pel::sim
