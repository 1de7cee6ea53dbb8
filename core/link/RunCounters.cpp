/*
 * Counts the frames sent and the verdicts on answers in one run, and turns the counts into a
 * status line or a JSON object. Events add to one RunCounts, which the start of a run sets back to
 * zero; the totals and the percentage are worked out from it at each call. One table drives the
 * sum of refusals and both outputs, so its row order is also the order of the causes shown.
 */
#include "link/RunCounters.h"

#include <algorithm>
#include <cstdio>

namespace pel {

// Each verdict needs exactly one row, because Refused() adds up by walking this table: a missing
// row drops a cause from the total, a repeated one counts it twice.
const std::array<VerdictName, kAnswerVerdictCount> kVerdictNames = {{
    {AnswerVerdict::Accepted, "accepted", tooltext::kCountAccepted},
    {AnswerVerdict::NoAnswer, "no_answer", tooltext::kCountNoAnswer},
    {AnswerVerdict::Crc, "crc", tooltext::kCountCrc},
    {AnswerVerdict::Length, "length", tooltext::kCountLength},
    {AnswerVerdict::Address, "address", tooltext::kCountAddress},
    {AnswerVerdict::Function, "function", tooltext::kCountFunction},
    {AnswerVerdict::Exception, "exception", tooltext::kCountException},
    {AnswerVerdict::Late, "late", tooltext::kCountLate},
}};

namespace {

bool IsRefusal(AnswerVerdict v) {
  return v != AnswerVerdict::Accepted && v != AnswerVerdict::NoAnswer;
}

}  // namespace

uint32_t RunCounts::Refused() const {
  uint32_t n = 0;
  for (const VerdictName& v : kVerdictNames)
    if (IsRefusal(v.verdict)) n += Of(v.verdict);
  return n;
}

int RunCounts::AcceptedPercent() const {
  // Requests still without a verdict are left out, so one under way does not lower the figure.
  const uint32_t judged = Judged();
  if (judged == 0) return -1;
  // Widened to 64 bits, since the product passes 32 bits from 42949673 accepted answers on. The
  // division rounds down: 2 of 3 gives 66, and 100 appears only when every judged request was
  // accepted.
  return static_cast<int>(uint64_t{Accepted()} * 100 / judged);
}

std::string FormatRunCounts(const RunCounts& c, const ToolTextArray& words) {
  std::string text = words[tooltext::kCountSent] + " " + std::to_string(c.requestsSent) + "  " +
                     words[tooltext::kCountAccepted] + " " + std::to_string(c.Accepted());
  if (c.AcceptedPercent() >= 0) text += " (" + std::to_string(c.AcceptedPercent()) + "%)";
  text += "  " + words[tooltext::kCountNoAnswer] + " " + std::to_string(c.NoAnswer()) + "  " +
          words[tooltext::kCountRefused] + " " + std::to_string(c.Refused());
  std::string causes;
  for (const VerdictName& v : kVerdictNames) {
    if (!IsRefusal(v.verdict) || c.Of(v.verdict) == 0) continue;
    causes += (causes.empty() ? "" : ", ") + words[v.label] + " " + std::to_string(c.Of(v.verdict));
  }
  if (!causes.empty()) text += " (" + causes + ")";
  return text;
}

std::string FormatRunCounts(const RunCounts& c) {
  static const ToolTextArray english = BuiltInToolTexts();
  return FormatRunCounts(c, english);
}

std::string RunCountsJson(const RunCounts& c) {
  std::string out = "{\"requests\":" + std::to_string(c.requestsSent) +
                    ",\"other_frames\":" + std::to_string(c.otherFramesSent);
  for (const VerdictName& v : kVerdictNames)
    if (!IsRefusal(v.verdict))
      out += ",\"" + std::string(v.key) + "\":" + std::to_string(c.Of(v.verdict));
  out += ",\"refused\":{";
  bool first = true;
  // Causes with a count of 0 are written too, unlike in the text line, so the object has the same
  // keys each time.
  for (const VerdictName& v : kVerdictNames) {
    if (!IsRefusal(v.verdict)) continue;
    out += (first ? "\"" : ",\"") + std::string(v.key) + "\":" + std::to_string(c.Of(v.verdict));
    first = false;
  }
  out += "},\"refused_total\":" + std::to_string(c.Refused());
  out += ",\"accepted_percent\":";
  out += c.AcceptedPercent() < 0 ? "null" : std::to_string(c.AcceptedPercent());
  return out + "}";
}

void RunCounters::OnRunStart() {
  counts_ = RunCounts{};
}

void RunCounters::OnAnswerJudged(AnswerVerdict verdict, const uint8_t* answer, size_t length) {
  // The verdict is used as an index unchecked, so it must lie below kAnswerVerdictCount.
  ++counts_.verdicts[static_cast<size_t>(verdict)];
  // address, function | 0x80, code, CRC
  if (verdict == AnswerVerdict::Exception && length >= 3) counts_.lastException = answer[2];
}

void RunCounters::OnFrameSent(const uint8_t* bytes, size_t length) {
  if (IsModbusRequest(bytes, length))
    ++counts_.requestsSent;
  else
    ++counts_.otherFramesSent;
}

}  // namespace pel
