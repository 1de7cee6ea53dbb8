#pragma once
// The health of the link over one polling run: Modbus requests sent, answers
// accepted, requests left without an answer and answers refused, by cause.
// The poll cycle judges every answer that arrives, late ones too, by the
// same test the pages apply (AnswerVerdict). Loader and service frames have
// no Modbus answer to judge; they are counted apart.

#include <array>
#include <cstdint>
#include <string>

#include "link/AnswerVerdict.h"
#include "link/PollWatch.h"
#include "text/ToolTexts.h"

namespace pel {

struct RunCounts {
  uint32_t requestsSent = 0;
  uint32_t otherFramesSent = 0;  // loader and service frames
  std::array<uint32_t, kAnswerVerdictCount> verdicts{};
  uint8_t lastException = 0;  // the code of the last exception answer; 0 before one

  uint32_t Of(AnswerVerdict v) const { return verdicts[static_cast<size_t>(v)]; }
  uint32_t Accepted() const { return Of(AnswerVerdict::Accepted); }
  uint32_t NoAnswer() const { return Of(AnswerVerdict::NoAnswer); }
  uint32_t Refused() const;
  uint32_t Judged() const { return Accepted() + NoAnswer() + Refused(); }
  // Accepted answers per judged request, in percent; -1 before the first.
  int AcceptedPercent() const;
};

// The counters' names as the CLI's JSON and the status bar name them,
// in the order of AnswerVerdict.
struct VerdictName {
  AnswerVerdict verdict;
  const char* key;  // "crc"
  size_t label;     // the status bar's word in sToolText: "CRC"
};
extern const std::array<VerdictName, kAnswerVerdictCount> kVerdictNames;

// "Sent 12  Accepted 10 (83%)  No answer 1  Refused 1 (CRC 1)", in the
// words of `words` (the window's language); the CLI's line is English.
std::string FormatRunCounts(const RunCounts& counts, const ToolTextArray& words);
std::string FormatRunCounts(const RunCounts& counts);
// {"requests":12,"accepted":10,...,"refused":{"crc":1,...}}
std::string RunCountsJson(const RunCounts& counts);

class RunCounters : public PollWatch {
 public:
  const RunCounts& Counts() const { return counts_; }

  void OnRunStart() override;
  void OnAnswerJudged(AnswerVerdict verdict, const uint8_t* answer, size_t length) override;
  void OnFrameSent(const uint8_t* bytes, size_t length) override;

 private:
  RunCounts counts_;
};

}  // namespace pel
