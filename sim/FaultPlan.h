#pragma once
// Faults on the inverter's answers, drawn from a seeded generator so that a
// run can be repeated exactly.
//
// The plan is written as comma-separated key=value items, for example
//   drop=0.1,corrupt=0.05,split=0.2,delay=300,silence-after=20
// Keys (probabilities are 0..1, times in ms, counts are answers):
//   drop=P            an answer is lost with probability P
//   corrupt=P         one byte of an answer is changed with probability P
//   split=P           an answer is cut in two with probability P: the tool
//                     gets the first part in one read and the rest only in a
//                     later read
//   delay=MS          an answer starts MS later than it would ...
//   delay-rate=P      ... with probability P (default 1: every answer)
//   silence-after=N   after N answers the inverter falls silent: it ignores
//                     the line (requests are neither answered nor applied) ...
//   silence-for=MS    ... for MS ms, then it is back (default: for good)
// An empty plan or "none" is a plan without faults. Every answer draws the
// same numbers in the same order whatever the plan holds, so changing one
// probability leaves the other faults of a seed where they were.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace pel::sim {

struct FaultSettings {
  double drop = 0;
  double corrupt = 0;
  double split = 0;
  uint32_t delayMs = 0;
  double delayRate = 1;
  uint32_t silenceAfter = 0;  // 0: never
  uint32_t silenceForMs = 0;  // 0: for good
};

// What happens to one answer.
struct FaultDecision {
  bool drop = false;
  bool corrupt = false;
  size_t corruptIndex = 0;  // byte changed ...
  uint8_t corruptXor = 0;   // ... by this non-zero pattern
  size_t splitAt = 0;       // 0: whole; else bytes [0, splitAt) come first
  uint32_t delayMs = 0;
};

class FaultPlan {
 public:
  FaultPlan() : FaultPlan(FaultSettings{}, 1) {}
  FaultPlan(const FaultSettings& settings, uint32_t seed);

  // Reads a plan as documented above; on a malformed plan returns nothing
  // and says why in `error`.
  static std::optional<FaultPlan> Parse(std::string_view plan, uint32_t seed,
                                        std::string* error = nullptr);

  const FaultSettings& Settings() const { return settings_; }
  bool Any() const;

  // The fate of the next answer of `length` bytes. Counts the answer towards
  // silence-after.
  FaultDecision Next(size_t length);
  // True while the inverter is silent (it then ignores the line).
  bool Silent(uint64_t nowMs);

  std::string Describe() const;

 private:
  double Uniform();  // [0, 1) from the raw generator, the same on every platform

  FaultSettings settings_;
  std::mt19937 random_;
  uint32_t answers_ = 0;
  bool silent_ = false;
  bool silenceTimed_ = false;
  uint64_t silentSinceMs_ = 0;
};

}  // namespace pel::sim
