// The run counters: each Modbus request judged once by the test the pages
// apply, with the cause of a refusal; and over a run against the simulator
// with a fault plan, the same figures as the simulator's own traffic log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/AnswerVerdict.h"
#include "link/ModbusCodec.h"
#include "link/RunCounters.h"
#include "pages/DeviceInfoPage.h"
#include "support/BitwiseCrc.h"
#include "support/Rig.h"

namespace pel {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes WithCrc(Bytes b) {
  return test::WithBitwiseCrc(std::move(b));
}

Bytes Answer(uint8_t slave, uint8_t function, uint8_t registers) {
  Bytes b = {slave, function, static_cast<uint8_t>(2 * registers)};
  for (uint8_t i = 0; i < 2 * registers; ++i) b.push_back(static_cast<uint8_t>(0x30 + i));
  return WithCrc(b);
}

struct VerdictCase {
  const char* what;
  Bytes received;
  AnswerVerdict verdict;
  bool late = false;
};

TEST(AnswerVerdict, NamesWhyAnAnswerToAReadIsRefused) {
  Bytes crc = Answer(1, 3, 2);
  crc[4] ^= 0x01;
  const Bytes good = Answer(1, 3, 2);
  const std::vector<VerdictCase> cases = {
      {"whole answer", good, AnswerVerdict::Accepted},
      {"nothing", {}, AnswerVerdict::NoAnswer},
      {"a byte changed", crc, AnswerVerdict::Crc},
      {"torn", Bytes(good.begin(), good.begin() + 5), AnswerVerdict::Length},
      {"another slave", Answer(2, 3, 2), AnswerVerdict::Address},
      {"another function", Answer(1, 4, 2), AnswerVerdict::Function},
      {"another byte count", Answer(1, 3, 3), AnswerVerdict::Function},
      {"exception", WithCrc({1, 0x83, 2}), AnswerVerdict::Exception},
      {"exception torn", {1, 0x83, 2}, AnswerVerdict::Length},
      {"exception of another slave", WithCrc({7, 0x83, 2}), AnswerVerdict::Address},
      {"answer to an earlier request", good, AnswerVerdict::Late, true},
  };
  for (const VerdictCase& c : cases) {
    FrameBuf frame;
    BuildRequest(frame, 1, 3, 10, 2);
    // Stale bytes of an earlier read lie behind what arrived.
    std::fill(frame.RxBuf(), frame.RxBuf() + FrameBuf::kRxSize, 0xFF);
    std::copy(c.received.begin(), c.received.end(), frame.RxBuf());
    frame.RxLen = static_cast<uint8_t>(c.received.size());
    frame.RxAnswersEarlier = c.late;
    EXPECT_EQ(JudgeAnswer(frame, frame.TxBuf()), c.verdict) << c.what;
    EXPECT_EQ(c.verdict == AnswerVerdict::Accepted, CheckAnswer(frame))
        << c.what << ": the counters take what the pages take";
  }
}

TEST(AnswerVerdict, AWriteIsAcceptedOnlyAsItsEcho) {
  FrameBuf frame;
  BuildRequest(frame, 1, 6, 34, 1);
  const Bytes echo(frame.TxBuf(), frame.TxBuf() + 8);
  const Bytes otherValue = WithCrc({1, 6, 0, 34, 0, 2});
  for (const auto& [received, verdict] : std::vector<std::pair<Bytes, AnswerVerdict>>{
           {echo, AnswerVerdict::Accepted},
           {otherValue, AnswerVerdict::Function},
           {WithCrc({1, 0x86, 3}), AnswerVerdict::Exception}}) {
    std::copy(received.begin(), received.end(), frame.RxBuf());
    frame.RxLen = static_cast<uint8_t>(received.size());
    EXPECT_EQ(JudgeAnswer(frame, frame.TxBuf()), verdict);
  }
}

TEST(RunCounters, LoaderFramesAreCountedApartFromRequests) {
  RunCounters counters;
  FrameBuf frame;
  BuildRequest(frame, 1, 6, 31, 1);
  counters.OnFrameSent(frame.TxBuf(), 8);
  const uint8_t hello = 'A';
  counters.OnFrameSent(&hello, 1);
  EXPECT_EQ(counters.Counts().requestsSent, 1u);
  EXPECT_EQ(counters.Counts().otherFramesSent, 1u);
}

TEST(RunCounters, TextAndJsonNameEveryCause) {
  RunCounts c;
  c.requestsSent = 10;
  c.verdicts[static_cast<size_t>(AnswerVerdict::Accepted)] = 6;
  c.verdicts[static_cast<size_t>(AnswerVerdict::NoAnswer)] = 1;
  c.verdicts[static_cast<size_t>(AnswerVerdict::Crc)] = 2;
  c.verdicts[static_cast<size_t>(AnswerVerdict::Exception)] = 1;
  EXPECT_EQ(FormatRunCounts(c),
            "Sent 10  Accepted 6 (60%)  No answer 1  Refused 3 (CRC 2, exception 1)");
  EXPECT_EQ(
      RunCountsJson(c),
      "{\"requests\":10,\"other_frames\":0,\"accepted\":6,\"no_answer\":1,\"refused\":{\"crc\":2,"
      "\"length\":0,\"address\":0,\"function\":0,\"exception\":1,\"late\":0},\"refused_total\":3,"
      "\"accepted_percent\":60}");
  EXPECT_EQ(FormatRunCounts(RunCounts{}), "Sent 0  Accepted 0  No answer 0  Refused 0");
  // The window's line takes each word from its own entry of the language.
  ToolTextArray words;
  // A string, not the literal "w", before the number: g++ 12 at -O3 warns of an
  // overlap (-Wrestrict) there that cannot happen.
  for (size_t i = 0; i < words.size(); ++i) words[i] = std::string("w") + std::to_string(i);
  c.verdicts[static_cast<size_t>(AnswerVerdict::Late)] = 4;
  EXPECT_EQ(FormatRunCounts(c, words), "w35 10  w36 6 (42%)  w37 1  w38 7 (w39 2, w43 1, w44 4)");
}

// Counts the simulator's traffic log: requests taken, answers dropped and
// corrupted, all but the last answer (its request is judged on the next tick).
struct LogFigures {
  uint32_t requests = 0, dropped = 0, corrupted = 0, clean = 0;
};

LogFigures Figures(const std::vector<std::string>& log) {
  LogFigures f;
  std::vector<const std::string*> answers;
  for (const std::string& line : log) {
    if (line.find(" <- ") != std::string::npos) ++f.requests;
    if (line.find(" -> ") != std::string::npos) answers.push_back(&line);
  }
  if (!answers.empty()) answers.pop_back();
  for (const std::string* a : answers) {
    if (a->find("dropped by the fault plan") != std::string::npos)
      ++f.dropped;
    else if (a->find("corrupted") != std::string::npos)
      ++f.corrupted;
    else
      ++f.clean;
  }
  return f;
}

TEST(RunCountersScenario, FaultyRunCountsWhatTheSimulatorLogged) {
  sim::SimulatorOptions options;
  options.faults = *sim::FaultPlan::Parse("drop=0.15,corrupt=0.15", 11);
  test::Rig rig(test::WindowRig(options));
  std::vector<std::string> log;
  rig.sim.line().SetLog([&](const std::string& line) { log.push_back(line); });
  RunCounters counters;
  rig.dlg.SetPollWatch(&counters);
  rig.ShowPage(page::kDeviceInfo);
  rig.dlg.OnStartStop();
  rig.Ticks(200);

  const LogFigures expected = Figures(log);
  const RunCounts& c = counters.Counts();
  ASSERT_GT(expected.dropped, 5u) << "the plan must drop answers for the test to mean anything";
  ASSERT_GT(expected.corrupted, 5u);
  EXPECT_EQ(c.requestsSent, expected.requests);
  EXPECT_EQ(c.NoAnswer(), expected.dropped);
  EXPECT_EQ(c.Refused() - c.Of(AnswerVerdict::Late), expected.corrupted);
  // Which of two equal requests a lost answer belonged to cannot be told, so
  // good answers after a loss can be refused as late ones: they are counted
  // as refused, never as accepted or lost.
  EXPECT_EQ(c.Accepted() + c.Of(AnswerVerdict::Late), expected.clean);
  EXPECT_EQ(c.Judged() + 1, c.requestsSent) << "only the last request waits";

  // A new run starts from nothing.
  rig.dlg.OnStartStop();
  rig.dlg.OnStartStop();
  EXPECT_EQ(counters.Counts().requestsSent, 0u);
}

TEST(RunCountersScenario, SilentInverterCountsEveryRequestUnanswered) {
  test::Rig rig(test::WindowRig());
  rig.sim.line().SetFaults(*sim::FaultPlan::Parse("drop=1", 1));
  RunCounters counters;
  rig.dlg.SetPollWatch(&counters);
  rig.ShowPage(page::kDeviceInfo);
  rig.dlg.OnStartStop();
  rig.Ticks(10);
  EXPECT_EQ(counters.Counts().requestsSent, 10u);
  EXPECT_EQ(counters.Counts().NoAnswer(), 9u);
  EXPECT_EQ(counters.Counts().AcceptedPercent(), 0);
}

}  // namespace
}  // namespace pel
