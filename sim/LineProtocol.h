#pragma once
// One dialogue on the serial line: the Modbus RTU slave is one, the product-set
// service frames and the firmware loaders are others.
//
// The responder keeps the bytes the tool has sent and that no protocol has
// consumed yet. Each time a byte arrives, and once more when the line falls
// quiet, it offers them, oldest first, to every protocol in turn: first the
// active ones (in the order they were added), then the Modbus slave, then the
// rest. The first protocol that answers Consumed takes its bytes; its answer
// goes to the tool. Protocols that answer NeedMore keep the bytes waiting
// (across quiet gaps too: a protocol that waits must give up by itself, for
// instance by consuming the stale bytes without an answer). When every
// protocol answers NotMine and the line has been quiet for a frame gap, the
// bytes are dropped, as a real receiver drops a frame it cannot use.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace pel::sim {

class LineProtocol {
 public:
  static constexpr uint64_t kNoTick = std::numeric_limits<uint64_t>::max();

  enum class Take : uint8_t {
    NotMine,   // these bytes do not start a frame of this protocol
    NeedMore,  // they may start one: keep them and offer again with more
    Consumed,  // `consumed` bytes were one frame of this protocol
  };
  struct Result {
    Take take = Take::NotMine;
    size_t consumed = 0;
  };
  struct Input {
    std::span<const uint8_t> bytes;  // received and not yet consumed, oldest first
    uint64_t nowMs = 0;              // the moment of the offer
    uint64_t lastByteMs = 0;         // when the last of the bytes arrived
    bool idle = false;  // the line has been quiet for a frame gap: no more bytes of this frame
  };

  virtual ~LineProtocol() = default;

  // Judges the waiting bytes; on Consumed appends the answer (possibly
  // nothing) to `answer`. Must not consume more than it was offered.
  virtual Result Offer(const Input& input, std::vector<uint8_t>& answer) = 0;

  // An active protocol is offered the bytes before the Modbus slave (a loader
  // that has taken over the line). Inactive ones come after it.
  virtual bool Active() const { return false; }

  // For answers that come later (an erase that takes seconds): the responder
  // calls Tick at the time NextTickMs names, and sends what it appends. Tick
  // must move NextTickMs on (or to kNoTick), or it is called again at once.
  virtual uint64_t NextTickMs() const { return kNoTick; }
  virtual void Tick(uint64_t nowMs, std::vector<uint8_t>& answer) {
    (void)nowMs;
    (void)answer;
  }

  // A short name for the traffic log ("modbus", "srec-loader").
  virtual const char* Name() const = 0;
};

}  // namespace pel::sim
