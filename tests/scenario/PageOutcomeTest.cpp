// A page's outcome is data: the same operation ends Done or Failed with the
// same result code whatever language the texts are in, even a table whose
// failure texts read like success.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pages/EntryConversion.h"
#include "pages/FwUpdatePage.h"
#include "support/FirmwareFiles.h"
#include "support/Rig.h"
#include "text/LanguageFile.h"

namespace pel {
namespace {

using State = PageOutcome::State;

struct Translation {
  const char* what;
  std::function<void(Texts&)> apply;
};

const Translation kTranslations[] = {
    {"built-in English", [](Texts&) {}},
    {"shipped German", [](Texts& t) { ASSERT_TRUE(LoadLanguage(t, PELLATOR_BIN_DIR, 1)); }},
    // Every failure reads like the success, and the success like a failure.
    {"misleading table",
     [](Texts& t) {
       const std::string ok = t.sTitleString[6];
       t.sTitleString[6] = t.sGridErrorTable[0];
       for (auto& e : t.sGridErrorTable) e = ok;
       const std::string updateOk = t.sFlashSt[fwresult::kUpdateOk - fwresult::kSystemNotReady];
       for (auto& f : t.sFlashSt) f = updateOk;
       t.sFlashSt[fwresult::kUpdateOk - fwresult::kSystemNotReady] = "Fail";
     }},
};

// One 128-byte S-record block at 0, with its end record.
std::string SmallSRecordFile() {
  return test::SRec('2', {0, 0, 0}, test::Repeat(0x5A, 32)) +
         test::SRec('2', {0, 0, 32}, test::Repeat(0x5A, 32)) +
         test::SRec('2', {0, 0, 64}, test::Repeat(0x5A, 32)) +
         test::SRec('2', {0, 0, 96}, test::Repeat(0x5A, 32)) + "S9030000FC\r\n";
}

sim::SimulatorOptions QuietLoaders() {
  sim::SimulatorOptions o;
  o.live = false;
  o.loaders.registerEntry = true;
  return o;
}

TEST(PageOutcome, SettingsWriteOutcomeDoesNotDependOnTheTexts) {
  const struct {
    const char* value;
    State state;
    uint8_t result;
  } writes[] = {
      {"3", State::Done, setresult::kOk},
      {"9", State::Failed, setresult::kOutOfRange},  // LCD Language takes 0..6
      {"x", State::Failed, setresult::kInputError},
  };
  for (const Translation& tr : kTranslations) {
    for (const auto& w : writes) {
      SCOPED_TRACE(std::string(tr.what) + ", value " + w.value);
      test::Rig bench;
      tr.apply(bench.texts);
      bench.ShowPage(page::kParameter);
      bench.SelectRow(id::kParamList, 0);
      bench.Check(id::kSecondOption, false);
      bench.SetValue(w.value);
      ASSERT_GE(bench.Run(), 0);
      const PageOutcome& o = bench.dlg.Page(page::kParameter)->Outcome();
      EXPECT_EQ(o.state, w.state);
      EXPECT_EQ(o.result, w.result);
      EXPECT_EQ(o.text, bench.Status());  // the text shown, in the language in use
    }
  }
}

TEST(PageOutcome, FirmwareTransferOutcomeDoesNotDependOnTheTexts) {
  for (const Translation& tr : kTranslations) {
    SCOPED_TRACE(tr.what);
    {
      test::Rig h(test::FwUpdateRig(QuietLoaders()));
      tr.apply(h.texts);
      h.Update(h.Write("fw.mot", SmallSRecordFile()));
      EXPECT_EQ(h.page().Outcome().state, State::Running);
      ASSERT_GT(h.RunToEnd(), 0);
      EXPECT_EQ(h.page().Outcome().state, State::Done);
      EXPECT_EQ(h.page().Outcome().result, fwresult::kUpdateOk);
      EXPECT_EQ(h.page().Outcome().text, h.Result());
    }
    {
      test::Rig h(test::FwUpdateRig());
      tr.apply(h.texts);
      // No image in a binary file of zeros without its mark: nothing is sent.
      h.Update(h.Write("a.bin", std::string(2048, '\0')));
      ASSERT_GT(h.RunToEnd(), 0);
      EXPECT_EQ(h.page().Outcome().state, State::Failed);
      EXPECT_EQ(h.page().Outcome().result, fwresult::kReadFileFail);
      EXPECT_EQ(h.page().Outcome().text, h.Result());
    }
  }
}

TEST(PageOutcome, StopBeforeAResultLeavesNoResult) {
  test::Rig h(test::FwUpdateRig(QuietLoaders()));
  h.Update(h.Write("fw.mot", SmallSRecordFile()));
  h.Ticks(3);
  ASSERT_NE(h.dlg.cycle.PollStep, 0);
  h.ui.yesNoAnswer = true;  // "Stop anyway?"
  h.dlg.OnStartStop();      // the user's Stop
  EXPECT_EQ(h.page().Outcome().state, State::Idle);
  EXPECT_EQ(h.page().Outcome().result, 0);
}

}  // namespace
}  // namespace pel
