// The fault plan: read from its text form, repeatable for a seed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FaultPlan.h"

namespace pel::sim {
namespace {

// Takes the plan by value, so drawing does not advance the caller's plan. Each answer is 95 bytes
// long, which is the bound the fault positions are tested against.
std::vector<FaultDecision> Draw(FaultPlan plan, int answers) {
  std::vector<FaultDecision> d;
  for (int i = 0; i < answers; ++i) d.push_back(plan.Next(95));
  return d;
}

bool Same(const FaultDecision& a, const FaultDecision& b) {
  return a.drop == b.drop && a.corrupt == b.corrupt && a.corruptIndex == b.corruptIndex &&
         a.corruptXor == b.corruptXor && a.splitAt == b.splitAt && a.delayMs == b.delayMs;
}

// Walks the length of a, so b must be at least as long.
int CountSame(const std::vector<FaultDecision>& a, const std::vector<FaultDecision>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += Same(a[i], b[i]);
  return n;
}

const char* const kSpec = "drop=0.1,corrupt=0.05,split=0.2,delay=300,delay-rate=0.5";

TEST(SimFaultPlan, SameSeedSameFaults) {
  const auto a = Draw(*FaultPlan::Parse(kSpec, 42), 400);
  const auto b = Draw(*FaultPlan::Parse(kSpec, 42), 400);
  const auto c = Draw(*FaultPlan::Parse(kSpec, 43), 400);
  EXPECT_EQ(CountSame(a, b), 400);
  // Two seeds can agree by chance, for example where neither has a fault, so fewer than 300 of 400
  // are asked for rather than none.
  EXPECT_LT(CountSame(a, c), 300);
}

TEST(SimFaultPlan, RatesAreKeptAndFaultsStayInsideTheAnswer) {
  const auto d = Draw(*FaultPlan::Parse(kSpec, 5), 4000);
  int drops = 0, corrupts = 0, splits = 0, delays = 0;
  for (const FaultDecision& f : d) {
    drops += f.drop;
    corrupts += f.corrupt;
    splits += f.splitAt > 0;
    delays += f.delayMs == 300;
    // The positions are checked for each decision, even where no fault was drawn.
    EXPECT_LT(f.corruptIndex, 95u);
    EXPECT_LT(f.splitAt, 95u);
    if (f.corrupt) {
      // An XOR with 0 would leave the byte as it was, and the answer would count as corrupt while
      // being intact.
      EXPECT_NE(f.corruptXor, 0);
    }
  }
  // At a rate of 0.1, 4000 draws scatter by about 0.005, so 0.02 leaves ample room. The seed is
  // fixed, so the outcome does not change from run to run.
  EXPECT_NEAR(drops / 4000.0, 0.1, 0.02);
  EXPECT_NEAR(corrupts / 4000.0, 0.05, 0.015);
  EXPECT_NEAR(splits / 4000.0, 0.2, 0.03);
  EXPECT_NEAR(delays / 4000.0, 0.5, 0.04);
}

TEST(SimFaultPlan, OneFaultDoesNotMoveAnother) {
  // The drops of a seed stay where they are when splitting is switched on.
  const auto a = Draw(*FaultPlan::Parse("drop=0.3", 9), 300);
  const auto b = Draw(*FaultPlan::Parse("drop=0.3,split=0.5", 9), 300);
  // Holds only if switching splits on leaves the random numbers behind the drops untouched.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].drop, b[i].drop) << i;
}

TEST(SimFaultPlan, ReadsItsTextForm) {
  const auto plan = FaultPlan::Parse(" drop=0.25 , silence-after=20,silence-for=5000 ", 1);
  ASSERT_TRUE(plan);
  EXPECT_DOUBLE_EQ(plan->Settings().drop, 0.25);
  EXPECT_EQ(plan->Settings().silenceAfter, 20u);
  EXPECT_EQ(plan->Settings().silenceForMs, 5000u);
  EXPECT_TRUE(plan->Any());
  for (const char* none : {"", "none"}) {
    const auto p = FaultPlan::Parse(none, 1);
    ASSERT_TRUE(p) << none;
    EXPECT_FALSE(p->Any());
  }
  // Refused are a key without a value, rates outside 0 to 1, a delay that is negative or not
  // whole, an unknown key, a count of 0 and an empty item between two commas.
  for (const char* bad : {"drop", "drop=1.5", "drop=-0.1", "drop=x", "delay=-3", "delay=1.5",
                          "burst=0.1", "silence-after=0", "drop=0.1,,split=0.2"}) {
    std::string error;
    EXPECT_FALSE(FaultPlan::Parse(bad, 1, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(SimFaultPlan, FallsSilentAfterItsAnswers) {
  // Three answers go out at 0, 100 and 200. The silence runs from the first question after them,
  // at 400, and ends at 400 + 1000 = 1400; counted from the last answer it would be over by 1399.
  FaultPlan plan = *FaultPlan::Parse("silence-after=3,silence-for=1000", 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(plan.Silent(100 * i));
    plan.Next(8);
  }
  EXPECT_TRUE(plan.Silent(400));
  EXPECT_TRUE(plan.Silent(1399));
  EXPECT_FALSE(plan.Silent(1400));
  // One more answer does not bring the silence back: it comes once, not after each third answer.
  plan.Next(8);
  EXPECT_FALSE(plan.Silent(5000));
}

}  // namespace
}  // namespace pel::sim
