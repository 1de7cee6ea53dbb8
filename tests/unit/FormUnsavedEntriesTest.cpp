// The record form's entries that no file holds: what makes them, what
// clears them, and the question closing the form asks about them.

#include <gtest/gtest.h>

#include "support/FormRig.h"

namespace pel {
namespace {

using test::FormRig;

// The steps a case is put together from. Do carries them out in the listed order on one form, so
// each step starts from the state the previous one left.
enum class Act { Type, TypeBack, Mode, Read, FailedRead, Write, SaveAs, Save, Load, Discard };

// Returns void because the ASSERT macros need that. A failed ASSERT leaves only this function: the
// failure is recorded, and the calling test goes on with its next act.
void Do(FormRig& rig, Act act) {
  switch (act) {
    case Act::Type:
      rig.Type(0, "Roof A");
      break;
    case Act::TypeBack:
      rig.Type(0, "Demo");  // what the fresh form shows
      break;
    case Act::Mode:
      rig.Click(2);
      break;
    case Act::Read:
      ASSERT_GT(rig.Read(), 0);
      ASSERT_EQ(rig.form.Outcome().run, FormRun::Succeeded);
      break;
    case Act::FailedRead:
      // Each request goes unanswered, so the read starts but ends as Failed. The hook is removed
      // again below so that later acts get their answers.
      rig.port.lost = [](const test::Request&, size_t) { return true; };
      ASSERT_GT(rig.Read(), 0);
      ASSERT_EQ(rig.form.Outcome().run, FormRun::Failed);
      rig.port.lost = nullptr;
      break;
    case Act::Write:
      // A write needs a changed entry, so this act types one first. That entry stays unsaved even
      // after the inverter has taken it.
      rig.Type(3, "50");  // the active power limit, which a register takes
      ASSERT_GT(rig.Write(), 0);
      ASSERT_EQ(rig.Status(), "Set OK");
      break;
    case Act::SaveAs:
      rig.save.answer = (rig.dir / "site").string();
      ASSERT_TRUE(rig.form.OnSaveAs());
      break;
    case Act::Save:
      ASSERT_TRUE(rig.form.OnSave());
      break;
    case Act::Load:
      rig.dir.Write("other.dat", "Pel.Layout.edit[=]Roof B[;]\r\n");
      // Loading over unsaved entries asks first; yes lets the load go ahead in the cases that
      // typed or read something before.
      rig.ui.yesNoAnswer = true;
      rig.ui.openFileAnswer = (rig.dir / "other.dat").string();
      ASSERT_TRUE(rig.form.OnLoad());
      break;
    case Act::Discard:
      // After Discard, MayClose returns true and the entries no longer count as unsaved, although
      // the form is still there to be asked.
      rig.ui.saveChoice = SaveChoice::Discard;
      ASSERT_TRUE(rig.form.MayClose());
      break;
  }
}

// Typing is judged by comparison, so typing the old text back clears the state, while a successful
// read marks the entries as unsaved by itself. A failed read changes nothing in either direction:
// false stays false, and typed entries stay unsaved.
TEST(FormUnsavedEntriesTest, TypedOrReadEntriesAreUnsavedUntilSavedLoadedOrDiscarded) {
  const struct {
    const char* name;
    std::vector<Act> acts;
    bool unsaved;
  } cases[] = {
      {"fresh form", {}, false},
      {"typed", {Act::Type}, true},
      {"typed, then typed back", {Act::Type, Act::TypeBack}, false},
      {"mode chosen", {Act::Mode}, true},
      {"read from the inverter", {Act::Read}, true},
      {"read that failed", {Act::FailedRead}, false},
      {"typed, read that failed", {Act::Type, Act::FailedRead}, true},
      // Written to the inverter is not kept in a file.
      {"written", {Act::Write}, true},
      {"typed, saved as", {Act::Type, Act::SaveAs}, false},
      {"read, saved as", {Act::Read, Act::SaveAs}, false},
      {"saved, typed again", {Act::SaveAs, Act::Type}, true},
      {"saved, typed, saved under its name", {Act::SaveAs, Act::Type, Act::Save}, false},
      {"saved, read", {Act::SaveAs, Act::Read}, true},
      // The inverter's values are not the file's, even where they match.
      {"read, saved, read again", {Act::Read, Act::SaveAs, Act::Read}, true},
      {"typed, loaded", {Act::Type, Act::Load}, false},
      {"read, loaded", {Act::Read, Act::Load}, false},
      {"loaded, typed", {Act::Load, Act::Type}, true},
      {"typed, discarded", {Act::Type, Act::Discard}, false},
      {"read, discarded", {Act::Read, Act::Discard}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new form for each case, so that no saved file name or entry carries over.
    FormRig rig;
    for (Act act : c.acts) Do(rig, act);
    EXPECT_EQ(rig.form.HoldsUnsavedEntries(), c.unsaved);
  }
}

// Register 3 shows up as field 3, so "80" can only have come from the read. With the question
// answered no, OnLoad returns false, asks exactly once and leaves that value in place although a
// file was chosen.
TEST(FormUnsavedEntriesTest, LoadAsksAboutEntriesReadFromTheInverter) {
  FormRig rig;
  rig.SetRegister(3, 80);
  ASSERT_GT(rig.Read(), 0);
  rig.dir.Write("other.dat", "Pel.Layout.edit[=]Roof B[;]\r\n");
  rig.ui.openFileAnswer = (rig.dir / "other.dat").string();
  EXPECT_FALSE(rig.form.OnLoad());  // answered no
  ASSERT_EQ(rig.ui.questions.size(), 1u);
  EXPECT_EQ(rig.Field(3), "80");
}

// Closing depends on the answer and, for Save, on the file dialog as well: a cancelled dialog
// means nothing was saved, so the form has to stay open. The first row carries Cancel as its
// answer to show that it has no effect when no question is asked.
TEST(FormUnsavedEntriesTest, ClosingWithUnsavedEntriesAsksSaveDiscardOrCancel) {
  const struct {
    const char* name;
    bool typed;
    SaveChoice answer;
    bool fileChosen;  // the Save's file dialog gives a name
    bool closes, saved;
  } cases[] = {
      {"nothing unsaved: no question", false, SaveChoice::Cancel, false, true, false},
      {"save", true, SaveChoice::Save, true, true, true},
      {"save, file dialog cancelled", true, SaveChoice::Save, false, false, false},
      {"discard", true, SaveChoice::Discard, false, true, false},
      {"cancel", true, SaveChoice::Cancel, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormRig rig;
    if (c.typed) rig.Type(0, "Roof A");
    rig.ui.saveChoice = c.answer;
    if (c.fileChosen) rig.save.answer = (rig.dir / "site").string();

    EXPECT_EQ(rig.form.MayClose(), c.closes);
    // ASSERT, because the first question is read below and must exist.
    ASSERT_EQ(rig.ui.saveQuestions.size(), c.typed ? 1u : 0u);
    if (c.typed) {
      const SaveQuestion& q = rig.ui.saveQuestions[0];
      EXPECT_EQ(q.message.text, rig.texts.sToolText[tooltext::kCloseFormUnsavedAsk]);
      EXPECT_EQ(q.message.caption, rig.form.dlg.Title());
      EXPECT_EQ(q.save, "Save");
      EXPECT_EQ(q.discard, "Discard");
      EXPECT_EQ(q.cancel, "Cancel");
    }
    // Save goes through the form's own file dialog.
    EXPECT_EQ(rig.save.filters.size(), c.answer == SaveChoice::Save ? 1u : 0u);
    // The answer given was "site", so the form adds the .dat ending itself.
    const std::string file = rig.dir.Read("site.dat");
    EXPECT_EQ(file.find("Roof A") != std::string::npos, c.saved) << file;
    // Whatever the answer, the entries shown stay as they were typed.
    EXPECT_EQ(rig.Field(0), c.typed ? "Roof A" : "Demo");
    // Both ways of closing, saved and discarded, clear the unsaved state; a form that stays open
    // keeps it.
    EXPECT_EQ(rig.form.HoldsUnsavedEntries(), c.typed && !c.closes);
    EXPECT_TRUE(rig.ui.messages.empty());
  }
}

// The folder does not exist, so the save fails after the dialog has given a name. The failed save
// must count like a cancelled one, with one error message, and the entries must still be unsaved
// so that the next close asks again.
TEST(FormUnsavedEntriesTest, SaveThatCannotWriteItsFileKeepsTheFormOpen) {
  FormRig rig;
  rig.Type(0, "Roof A");
  rig.ui.saveChoice = SaveChoice::Save;
  rig.save.answer = (rig.dir / "no-such-folder" / "site").string();
  EXPECT_FALSE(rig.form.MayClose());
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(rig.ui.messages[0].caption, "Error");
  EXPECT_TRUE(rig.form.HoldsUnsavedEntries());
}

// MayClose only asks and decides; it does not stop anything. The running read ends in OnClose,
// which stops the ticking, closes the port and sets the outcome to Stopped.
TEST(FormUnsavedEntriesTest, ClosingDuringAReadAsksFirstAndTheReadGoesOnUntilTheFormEnds) {
  FormRig rig;
  rig.Type(0, "Roof A");
  rig.form.OnButton(formid::kRead);
  rig.Tick();
  ASSERT_TRUE(rig.form.Ticking());
  rig.ui.saveChoice = SaveChoice::Cancel;
  EXPECT_FALSE(rig.form.MayClose());
  EXPECT_TRUE(rig.form.Ticking()) << "going back to the form leaves the read running";
  EXPECT_TRUE(rig.form.PortOpen());

  // The second attempt must ask again, since Cancel settled nothing; hence two questions at the
  // end.
  rig.ui.saveChoice = SaveChoice::Discard;
  EXPECT_TRUE(rig.form.MayClose());
  rig.form.OnClose();
  EXPECT_FALSE(rig.form.Ticking());
  EXPECT_FALSE(rig.form.PortOpen());
  EXPECT_EQ(rig.form.Outcome().run, FormRun::Stopped);
  EXPECT_EQ(rig.ui.saveQuestions.size(), 2u);
}

}  // namespace
}  // namespace pel
