// The poll cycle on a port whose bytes the test queues by hand: which request
// an answer belongs to, what a page gets to see of a read, what goes out and
// when, and what the run counters are told.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/ModbusCodec.h"
#include "link/PollCycle.h"
#include "link/RunCounters.h"
#include "support/BitwiseCrc.h"
#include "support/ScriptedPort.h"

namespace pel {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kPeriodMs = 495;

Bytes Request(uint8_t function, uint16_t reg, uint16_t count) {
  FrameBuf f;
  BuildRequest(f, 1, function, reg, count);
  return Bytes(f.TxBuf(), f.TxBuf() + 8);
}

// The answer to a read of `count` registers, every data byte `fill`.
Bytes Block(uint8_t function, uint8_t fill, uint8_t count = 45) {
  Bytes a = {1, function, static_cast<uint8_t>(2 * count)};
  a.resize(3 + 2 * count, fill);
  return test::WithBitwiseCrc(a);
}

Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A cycle on a scripted port, with a page that is only a script: each tick
// the test says what arrives and which request the page leaves.
struct Line {
  test::ScriptedPort port;
  PollCycle cycle{port};
  RunCounters counters;

  Line() {
    cycle.SetWatch(&counters);
    PortFailure failure;
    cycle.OpenPort("COM1", failure);
    cycle.Start(kPeriodMs);
  }
  // 'A': the page was called and took the answer to its request; '-': it was
  // called and found none; 'H': not called, its request waits to go out.
  char Tick(const Bytes& arrived, const Bytes& leave) {
    port.Queue(arrived);
    if (!cycle.Collect()) return 'H';
    const char seen = cycle.Answered() ? 'A' : '-';
    std::copy(leave.begin(), leave.end(), cycle.frame().TxBuf());
    cycle.frame().TxLen = 8;
    cycle.Deliver();
    return seen;
  }
};

TEST(PollCycle, AnAnswerIsTakenOnlyForTheRequestItAnswers) {
  const Bytes a = Request(3, 0, 45);
  const Bytes b = Request(3, 45, 45);  // answered in the same shape as a
  const Bytes c = Request(4, 0, 45);
  const Bytes answerA = Block(3, 0xA0);
  const Bytes answerB = Block(3, 0xB0);
  const Bytes answerC = Block(4, 0xC0);
  Bytes damagedA = answerA;
  damagedA[40] ^= 0x08;
  const Bytes exceptionA = test::WithBitwiseCrc({1, 0x83, 2});
  const Bytes tornA(answerA.begin(), answerA.begin() + 30);
  struct Case {
    const char* what;
    std::vector<std::pair<Bytes, Bytes>> ticks;  // arrived, then left by the page
    std::string seen;                            // per tick, see Line::Tick
  };
  const Case cases[] = {
      {"a clean line", {{{}, a}, {answerA, b}, {answerB, c}, {answerC, a}}, "-AAA"},
      // The second copy's answer is still to come: b waits for it rather than
      // go out and take it for its own.
      {"answers a period late, after a resend",
       {{{}, a}, {{}, a}, {answerA, b}, {answerA, b}, {answerB, c}},
       "--AHA"},
      {"a copy whose answer never comes holds the next block of that shape a while",
       {{{}, a}, {{}, a}, {answerA, b}, {{}, b}, {{}, b}, {{}, b}, {{}, b}, {answerB, c}},
       "--AHHHHA"},
      {"a block of another shape does not wait",
       {{{}, a}, {{}, a}, {answerA, c}, {answerC, a}},
       "--AA"},
      {"a block given up on whose answer comes later, same shape",
       {{{}, a}, {{}, a}, {{}, b}, {answerA, b}, {answerA, b}, {answerB, c}},
       "---HHA"},
      // All its bytes came, so it was answered: only its own resend is waited for.
      {"a damaged answer answers its request",
       {{{}, a}, {damagedA, a}, {answerA, b}, {answerB, c}},
       "--AA"},
      {"an exception answers its request",
       {{{}, a}, {exceptionA, a}, {answerA, b}, {answerB, c}},
       "--AA"},
      {"a torn answer proves nothing",
       {{{}, a}, {tornA, a}, {answerA, b}, {{}, b}, {{}, b}, {{}, b}, {{}, b}, {answerB, c}},
       "--AHHHHA"},
      // Two blocks of 45 do not fit in RxBuf together: shorter ones.
      {"a late answer and the right one in one read: the right one is taken",
       {{{}, Request(3, 0, 10)},
        {{}, Request(4, 0, 10)},
        {Join(Block(3, 0xA0, 10), Block(4, 0xC0, 10)), a}},
       "--A"},
  };
  for (const Case& c : cases) {
    Line line;
    std::string seen;
    for (const auto& [arrived, leave] : c.ticks) seen += line.Tick(arrived, leave);
    EXPECT_EQ(seen, c.seen) << c.what;
  }
}

TEST(PollCycle, NoValueOfAnotherBlockIsTakenWhateverTheLineDoes) {
  // Every answer to a comes late by one to three ticks or not at all; the
  // page alternates a and b (the same shape) and resends until answered.
  const Bytes a = Request(3, 0, 45);
  const Bytes b = Request(3, 45, 45);
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Line line;
    std::vector<std::pair<int, Bytes>> inFlight;  // tick due, answer
    uint32_t random = seed;
    auto next = [&random] {
      random = random * 1103515245u + 12345u;
      return (random >> 16) & 0x7FFF;
    };
    bool wantA = true;
    int accepted = 0;
    size_t answered = 0;  // frames written that the inverter has taken
    // What went out (from Deliver, or released by a later Collect) is
    // answered in order, late or not at all.
    auto take = [&](int t) {
      for (; answered < line.port.written.size(); ++answered) {
        if (next() % 100 < 25) continue;  // lost
        const int delay = 1 + static_cast<int>(next() % 3);
        const int due = std::max(t + delay, inFlight.empty() ? 0 : inFlight.back().first);
        const bool isA = line.port.written[answered][3] == 0;
        inFlight.emplace_back(due, Block(3, isA ? 0xA0 : 0xB0));
      }
    };
    for (int t = 0; t < 300; ++t) {
      Bytes arrived;
      for (auto it = inFlight.begin(); it != inFlight.end();) {
        if (it->first > t) break;  // in order: nothing overtakes
        arrived = Join(arrived, it->second);
        it = inFlight.erase(it);
      }
      line.port.Queue(arrived);
      const bool due = line.cycle.Collect();
      take(t);
      if (!due) continue;
      if (line.cycle.Answered()) {
        const uint8_t fill = line.cycle.frame().RxBuf()[3];
        ASSERT_EQ(fill, wantA ? 0xA0 : 0xB0) << "seed " << seed << ", tick " << t;
        ++accepted;
        wantA = !wantA;
      }
      const Bytes& request = wantA ? a : b;
      std::copy(request.begin(), request.end(), line.cycle.frame().TxBuf());
      line.cycle.frame().TxLen = 8;
      line.cycle.Deliver();
      take(t);
    }
    EXPECT_GT(accepted, 10) << "seed " << seed << ": the run must still make progress";
  }
}

TEST(PollCycle, AnAnswerCutShortIsNotCompletedByAnEarlierOnesBytes) {
  const Bytes a = Request(3, 0, 45);
  const Bytes answerA = Block(3, 0xA0);
  Line line;
  EXPECT_EQ(line.Tick({}, a), '-');
  EXPECT_EQ(line.Tick(answerA, a), 'A');
  // 40 of the 95 bytes of the same answer again: the 55 behind them in RxBuf
  // are the first answer's, and complete it to the byte.
  EXPECT_EQ(line.Tick(Bytes(answerA.begin(), answerA.begin() + 40), a), '-');
  EXPECT_EQ(line.counters.Counts().Of(AnswerVerdict::Length), 1u);
  EXPECT_EQ(line.counters.Counts().Accepted(), 1u);
}

TEST(PollCycle, EveryAnswerInAReadIsJudgedAndCounted) {
  const Bytes a = Request(3, 0, 10);
  const Bytes c = Request(4, 0, 10);
  Line line;
  line.Tick({}, a);
  line.Tick({}, c);
  Bytes damaged = Block(4, 0xC0, 10);
  damaged[10] ^= 1;
  line.Tick(Join(Join(Block(3, 0xA0, 10), Block(4, 0xC0, 10)), damaged), c);
  const RunCounts& n = line.counters.Counts();
  EXPECT_EQ(n.NoAnswer(), 1u) << "a got nothing by the tick after";
  EXPECT_EQ(n.Of(AnswerVerdict::Late), 1u) << "a's answer";
  EXPECT_EQ(n.Accepted(), 1u) << "c's";
  EXPECT_EQ(n.Of(AnswerVerdict::Crc), 1u) << "the damaged copy after it";
}

TEST(PollCycle, OpeningDropsWhatThePortHeldFromBefore) {
  test::ScriptedPort port;
  PollCycle cycle(port);
  // The answer of an earlier run, still in the driver.
  port.Queue(Block(3, 0xA0));
  PortFailure failure;
  ASSERT_EQ(cycle.OpenPort("COM1", failure), PortOpenResult::Ok);
  cycle.Start(kPeriodMs);
  ASSERT_TRUE(cycle.Collect());
  EXPECT_EQ(cycle.frame().RxLen, 0);
  EXPECT_EQ(port.discards, 1);
}

TEST(PollCycle, NoiseBeyondOneReadIsDroppedBeforeTheNextRequest) {
  // More bytes wait than one read takes: what is left when the request goes
  // out must not end up in front of its answer.
  const Bytes a = Request(3, 0, 45);
  Line line;
  EXPECT_EQ(line.Tick(Bytes(300, 0x5A), a), '-');
  EXPECT_EQ(line.Tick(Block(3, 0xA0), a), 'A');
}

TEST(PollCycle, LoaderAnswersAreNotJudgedAsModbus) {
  Line line;
  line.Tick({}, Request(6, 31, 1));
  line.port.Queue(Request(6, 31, 1));
  ASSERT_TRUE(line.cycle.Collect());
  const uint8_t hello = 'A';
  std::copy(&hello, &hello + 1, line.cycle.frame().TxBuf());
  line.cycle.frame().TxLen = 1;
  line.cycle.Deliver();
  line.port.Queue({'O'});
  ASSERT_TRUE(line.cycle.Collect());
  EXPECT_EQ(line.cycle.frame().RxLen, 1);
  EXPECT_EQ(line.cycle.frame().RxBuf()[0], 'O');
  EXPECT_EQ(line.counters.Counts().Judged(), 1u) << "the echo of the write only";
  EXPECT_EQ(line.counters.Counts().otherFramesSent, 1u);
}

TEST(PollCycle, ANewRunDoesNotTakeTheAnswersTheRunBeforeLeftOnTheLine) {
  const Bytes a = Request(3, 0, 45);
  const Bytes b = Request(3, 45, 45);
  Line line;
  line.Tick({}, a);
  line.Tick({}, a);
  line.cycle.Stop();
  EXPECT_FALSE(line.cycle.PortOpen());
  EXPECT_EQ(line.cycle.PollPeriodMs, PollCycle::kIdlePeriodMs);
  PortFailure failure;
  line.cycle.OpenPort("COM1", failure);
  line.cycle.Start(kPeriodMs);
  // The answers to both copies of a are still on their way: b waits for them.
  EXPECT_EQ(line.Tick({}, b), '-');
  EXPECT_EQ(line.port.written.back(), a);
  EXPECT_EQ(line.Tick(Block(3, 0xA0), b), 'H');
  EXPECT_EQ(line.Tick(Block(3, 0xA0), b), 'H');
  EXPECT_EQ(line.port.written.back(), b);
  EXPECT_EQ(line.Tick(Block(3, 0xB0), a), 'A');
}

}  // namespace
}  // namespace pel
