/*
 * Decides which faults strike each simulated answer. Parse turns the text into settings; Next
 * counts an answer and draws its fate, while Silent compares that count with silence-after and
 * times the quiet spell. Each call of Next advances the generator and the count, so a run repeats
 * only if Next is called for the same answers in the same order.
 */
#include "FaultPlan.h"

#include <charconv>
#include <cstdio>

namespace pel::sim {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool ReadProbability(std::string_view text, double& out) {
  // from_chars for double is in g++ 12; it ignores the locale, as a fault plan must.
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // Trailing text, as in 0.1x, fails on ptr, and a NaN fails the comparisons.
  return ec == std::errc() && ptr == end && out >= 0 && out <= 1;
}

bool ReadCount(std::string_view text, uint32_t& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

FaultPlan::FaultPlan(const FaultSettings& settings, uint32_t seed)
    : settings_(settings), random_(seed) {}

// A repeated key keeps its last value. An empty item between two commas is refused for its missing
// '=', but a single comma at the end is accepted, as nothing is left to read.
std::optional<FaultPlan> FaultPlan::Parse(std::string_view plan, uint32_t seed,
                                          std::string* error) {
  FaultSettings s;
  auto fail = [&](std::string why) -> std::optional<FaultPlan> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  plan = Trim(plan);
  if (plan.empty() || plan == "none") return FaultPlan(s, seed);
  while (!plan.empty()) {
    const size_t comma = plan.find(',');
    const std::string_view item = Trim(plan.substr(0, comma));
    plan = comma == std::string_view::npos ? std::string_view() : plan.substr(comma + 1);
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos) return fail("fault item without '=': " + std::string(item));
    const std::string_view key = Trim(item.substr(0, eq));
    const std::string_view value = Trim(item.substr(eq + 1));
    bool ok = false;
    if (key == "drop") {
      ok = ReadProbability(value, s.drop);
    } else if (key == "corrupt") {
      ok = ReadProbability(value, s.corrupt);
    } else if (key == "split") {
      ok = ReadProbability(value, s.split);
    } else if (key == "delay-rate") {
      ok = ReadProbability(value, s.delayRate);
    } else if (key == "delay") {
      ok = ReadCount(value, s.delayMs);
    } else if (key == "silence-after") {
      // Zero means never in the settings, so it is refused as a count.
      ok = ReadCount(value, s.silenceAfter) && s.silenceAfter > 0;
    } else if (key == "silence-for") {
      ok = ReadCount(value, s.silenceForMs);
    } else {
      return fail("unknown fault: " + std::string(key) +
                  " (known: drop, corrupt, split, delay, delay-rate, silence-after, silence-for)");
    }
    if (!ok) return fail("bad value for " + std::string(key) + ": " + std::string(value));
  }
  return FaultPlan(s, seed);
}

bool FaultPlan::Any() const {
  return settings_.drop > 0 || settings_.corrupt > 0 || settings_.split > 0 ||
         (settings_.delayMs > 0 && settings_.delayRate > 0) || settings_.silenceAfter > 0;
}

double FaultPlan::Uniform() {
  // The raw 32-bit output over 2^32 stays below 1, so a probability of 1 strikes every time and 0
  // never. The standard's distributions may give other numbers with another library.
  return static_cast<double>(random_()) / 4294967296.0;
}

FaultDecision FaultPlan::Next(size_t length) {
  ++answers_;
  // Always the same draws, whatever is switched on.
  const double dropDraw = Uniform();
  const double corruptDraw = Uniform();
  const uint32_t corruptWhere = random_();
  const uint32_t corruptPattern = random_();
  const double splitDraw = Uniform();
  const uint32_t splitWhere = random_();
  const double delayDraw = Uniform();

  FaultDecision d;
  d.drop = dropDraw < settings_.drop;
  if (length > 0 && corruptDraw < settings_.corrupt) {
    d.corrupt = true;
    d.corruptIndex = corruptWhere % length;
    // 1 to 255, never 0, which would leave the byte as it was; a draw of 255 gives 1.
    d.corruptXor = static_cast<uint8_t>(1 + corruptPattern % 255);
  }
  // Both parts get at least one byte: for length 5 a draw of 7 gives 1 + 7 % 4 = 4. Length 1 would
  // mean a remainder by zero, hence the guard.
  if (length > 1 && splitDraw < settings_.split) d.splitAt = 1 + splitWhere % (length - 1);
  if (delayDraw < settings_.delayRate) d.delayMs = settings_.delayMs;
  return d;
}

bool FaultPlan::Silent(uint64_t nowMs) {
  if (settings_.silenceAfter == 0) return false;
  // The spell starts at the first call that sees the count reached, not when the answer went out.
  // With silence-for=3000 and that call at 10000, the line is silent up to 12999 and back at
  // 13000. silenceTimed_ then prevents a second spell, since answers_ never falls below the limit
  // again.
  if (!silent_ && !silenceTimed_ && answers_ >= settings_.silenceAfter) {
    silent_ = true;
    silentSinceMs_ = nowMs;
  }
  if (silent_ && settings_.silenceForMs > 0 && nowMs - silentSinceMs_ >= settings_.silenceForMs) {
    // One spell of silence per run: back for good afterwards.
    silent_ = false;
    silenceTimed_ = true;
  }
  return silent_;
}

std::string FaultPlan::Describe() const {
  if (!Any()) return "none";
  char text[200];
  std::snprintf(text, sizeof text,
                "drop=%g,corrupt=%g,split=%g,delay=%u,delay-rate=%g,silence-after=%u,"
                "silence-for=%u",
                settings_.drop, settings_.corrupt, settings_.split, settings_.delayMs,
                settings_.delayRate, settings_.silenceAfter, settings_.silenceForMs);
  return text;
}

}  // namespace pel::sim
