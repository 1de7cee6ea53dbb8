// The grid-code form's read and write sequences against the in-process
// simulator: what is read, what is written and in which order, each retry
// limit and failure, the model-code and firmware-tag special cases.

#include <gtest/gtest.h>

#include "gridform/FieldMap.h"
#include "link/ModbusCodec.h"
#include "support/FormRig.h"

namespace pel {
namespace {

using test::FormRig;
using Writes = std::vector<std::pair<uint16_t, uint16_t>>;

std::vector<uint16_t> ReadStarts(const test::RecordingPort& port) {
  std::vector<uint16_t> starts;
  for (const test::Request& r : port.requests)
    if (r.function == 3) starts.push_back(r.reg);
  return starts;
}

// A unit in mode 0 with a model code and firmware of our choosing.
void Identity(FormRig& rig, uint16_t model, const char* tag = "AB01", uint16_t firmware = 315) {
  rig.SetRegister(43, model);
  rig.SetRegister(73, firmware);
  rig.sim.inverter().SetText(sim::Bank::Holding, 69, tag);
}

TEST(GridFormScenarioTest, ReadFillsTheFormFromTheInverter) {
  FormRig rig(formmode::kCei);
  Identity(rig, 150, "AB01", 200);  // 10 ms per trip-time count
  rig.sim.inverter().SetText(sim::Bank::Holding, 23, "PEL0012345");
  rig.SetRegister(3, 80);
  rig.sim.inverter().Set32(sim::Bank::Holding, 6, 46000);
  rig.SetRegister(99, 3);
  for (uint16_t r = 90; r <= 97; ++r)
    rig.SetRegister(r, r % 2 ? 19500 : static_cast<uint16_t>(r - 70));
  rig.SetRegister(51, 5);
  rig.SetRegister(1, 1);
  rig.SetRegister(179, 1);

  EXPECT_EQ(rig.Read(), 5);
  EXPECT_EQ(ReadStarts(rig.port), (std::vector<uint16_t>{0, 45, 90, 135}));
  EXPECT_TRUE(rig.port.Writes().empty());
  EXPECT_EQ(rig.form.Outcome().run, FormRun::Succeeded);
  EXPECT_FALSE(rig.form.PortOpen());
  EXPECT_EQ(rig.Field(1), "PEL0012345");
  EXPECT_EQ(rig.Field(3), "80");
  EXPECT_EQ(rig.Field(35), "3.68");
  EXPECT_EQ(rig.Field(36), "50");
  EXPECT_EQ(rig.Field(4), "20");
  EXPECT_EQ(rig.Field(8), "0.95");
  EXPECT_EQ(rig.form.dlg.Selection(4101), 1);
  EXPECT_TRUE(rig.form.dlg.Checked(4203));
  EXPECT_TRUE(rig.form.dlg.Checked(4205));
  EXPECT_EQ(rig.form.dlg.Selection(formid::kSpiCombo), 1);
  EXPECT_TRUE(rig.form.dlg.At(3213).enabled);
  EXPECT_EQ(rig.form.data.FormRegs[179], 1);
  EXPECT_EQ(rig.form.data.FirmwareTag, "AB01");
  EXPECT_EQ(rig.Status(), "");  // the layout file's name, none yet
}

TEST(GridFormScenarioTest, FirmwareTagDecidesTheTripTimeFactor) {
  FormRig rig;
  Identity(rig, 150, "0C28", 100);
  rig.SetRegister(51, 5);
  rig.Read();
  EXPECT_EQ(rig.Field(36), "100");
  // Written back unchanged with the same tag: 100 ms is 5 counts again.
  rig.Type(36, "110");
  rig.Write();
  EXPECT_EQ(rig.Status(), "Set OK");
  EXPECT_EQ(rig.Register(51), 5);
}

TEST(GridFormScenarioTest, SilentInverterGivesReadFailAfterFiveRepeats) {
  FormRig rig;
  rig.port.lost = [](const test::Request&, size_t) { return true; };
  rig.form.OnButton(formid::kRead);
  EXPECT_EQ(rig.RunToEnd(), 7);
  EXPECT_EQ(rig.port.requests.size(), 6u);  // the request and five repeats
  EXPECT_EQ(rig.Status(), "Read Fail");
  EXPECT_EQ(rig.form.Outcome().run, FormRun::Failed);
  EXPECT_EQ(rig.form.Outcome().code, 207);
  EXPECT_FALSE(rig.form.PortOpen());
}

TEST(GridFormScenarioTest, AnswerCutShortIsNoAnswer) {
  FormRig rig;
  // The inverter answers the first request for 45 registers with ten only.
  rig.port.lost = [&rig](const test::Request& r, size_t sent) {
    if (sent != 1 || r.function != 3) return false;
    FrameBuf shorter;
    BuildRequest(shorter, 1, 3, 0, 10);
    rig.simPort.Write(shorter.TxBuf(), shorter.TxLen);
    return true;
  };
  rig.form.OnButton(formid::kRead);
  EXPECT_EQ(rig.RunToEnd(), 6);  // one repeat, then four blocks
  EXPECT_EQ(rig.form.Outcome().run, FormRun::Succeeded);
}

TEST(GridFormScenarioTest, ReadPressedAgainStops) {
  FormRig rig;
  rig.form.OnButton(formid::kRead);
  rig.Tick();
  rig.Tick();
  rig.form.OnButton(formid::kRead);
  EXPECT_FALSE(rig.form.Ticking());
  EXPECT_FALSE(rig.form.PortOpen());
  EXPECT_EQ(rig.form.Outcome().run, FormRun::Stopped);
}

TEST(GridFormScenarioTest, PortHeldElsewhereGivesComOpenFail) {
  FormRig rig;
  sim::SimPort other(rig.sim.line(), rig.clock);  // the main window's run
  PortFailure failure;
  ASSERT_EQ(other.Open("COM1", failure), PortOpenResult::Ok);
  rig.form.OnButton(formid::kRead);
  EXPECT_FALSE(rig.form.Ticking());
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(rig.ui.messages[0].text, "COM Open Fail");
  EXPECT_EQ(rig.ui.messages[0].caption, "Error");
  EXPECT_EQ(rig.form.Outcome().run, FormRun::PortFailed);
  EXPECT_TRUE(rig.port.requests.empty());
}

// Opened while the main window polls the same port: the box names that run,
// not some other program.
TEST(GridFormScenarioTest, PortHeldByTheMainWindowsRunNamesThatRun) {
  FormRig rig(formmode::kVde, test::FormInverter(), true);
  sim::SimPort other(rig.sim.line(), rig.clock);
  PortFailure failure;
  ASSERT_EQ(other.Open("COM1", failure), PortOpenResult::Ok);
  rig.form.OnButton(formid::kRead);
  EXPECT_FALSE(rig.form.Ticking());
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(rig.ui.messages[0].text, "COM Open Fail");
  EXPECT_EQ(rig.ui.messages[0].detail,
            "COM1 is held by the run of this program's main window. Stop that run (Stop or "
            "Cancel), then try again.");
  EXPECT_TRUE(rig.port.requests.empty());
  // Once that run has ended, Read opens the port.
  other.Close();
  rig.form.OnButton(formid::kRead);
  EXPECT_TRUE(rig.form.Ticking());
}

TEST(GridFormScenarioTest, UnchangedWriteSendsRecallAndModeOnly) {
  // Before "Set OK" the block that holds what was written is read back;
  // the recall register is a command, not a setting, and is not.
  const std::vector<uint16_t> readBack = {0, 45, 90};
  const std::vector<uint16_t> noReadBack = {0, 45};
  const struct {
    uint16_t model;
    Writes writes;
    std::vector<uint16_t> reads;
  } cases[] = {
      {2, {{2, 1}, {99, 0}}, readBack},
      {1, {{2, 1}, {99, 0}, {116, 0}}, readBack},
      {210, {{2, 1}, {99, 0}, {116, 0}}, readBack},
      {101, {{2, 1}}, noReadBack},
      {202, {{2, 1}}, noReadBack},
      {150, {{2, 1}, {99, 0}}, readBack},
  };
  for (const auto& c : cases) {
    FormRig rig;
    Identity(rig, c.model);
    rig.Read();
    ASSERT_EQ(rig.form.Outcome().run, FormRun::Succeeded);
    rig.Write();
    EXPECT_EQ(rig.port.Writes(), c.writes) << c.model;
    EXPECT_EQ(ReadStarts(rig.port), c.reads) << c.model;
    EXPECT_EQ(rig.Status(), "Set OK") << c.model;
    EXPECT_EQ(rig.form.Outcome().run, FormRun::Succeeded);
    EXPECT_EQ(rig.form.Outcome().code, 200);
  }
}

TEST(GridFormScenarioTest, ModesWriteTheirFieldsWhateverChanged) {
  const struct {
    uint16_t model;
    int radio;
    Writes writes;
  } cases[] = {
      {2, 2, {{2, 1}, {99, 1}, {5, 20000}}},  // PF 1 overexcited
      {2, 1, {{2, 1}, {99, 4}, {4, 30}}},
      // percents, then power factors, in field order; PF 1 underexcited is 0
      {2,
       5,
       {{2, 1},
        {99, 3},
        {90, 1},
        {92, 20},
        {94, 50},
        {96, 100},
        {91, 0},
        {93, 0},
        {95, 0},
        {97, 19000},
        {114, 2415},
        {115, 2300}}},
      // ... which these units read as no PF: 20000 instead
      {1,
       5,
       {{2, 1},
        {99, 3},
        {90, 1},
        {92, 20},
        {94, 50},
        {96, 100},
        {91, 20000},
        {93, 20000},
        {95, 20000},
        {97, 19000},
        {114, 2415},
        {115, 2300},
        {116, 0}}},
      {150, 5, {{2, 1}, {99, 3}}},
      {202, 5, {{2, 1}}},
      {150, 1, {{2, 1}, {99, 0}}},
  };
  for (const auto& c : cases) {
    FormRig rig;
    Identity(rig, c.model);
    rig.Read();
    rig.Click(c.radio);
    if (c.radio == 2) rig.Choose(6, 1);  // overexcited PF 1
    if (c.radio == 5) rig.Choose(4, 1);  // P4 overexcited
    rig.Write();
    EXPECT_EQ(rig.port.Writes(), c.writes) << c.model << " radio " << c.radio;
    EXPECT_EQ(rig.Status(), "Set OK");
  }
}

TEST(GridFormScenarioTest, LetterInAChangedFieldSendsNothingAfterTheReads) {
  FormRig rig;
  rig.Read();
  rig.Type(12, "23O.0");
  rig.Type(15, "abc");
  rig.Write();
  EXPECT_EQ(rig.port.requests.size(), 2u);
  EXPECT_TRUE(rig.port.Writes().empty());
  EXPECT_EQ(rig.Status(), "Input Data Error: 201-0");
  EXPECT_EQ(rig.form.Outcome().run, FormRun::Failed);
  EXPECT_EQ(rig.form.Outcome().code, 201);
}

TEST(GridFormScenarioTest, ChangedFieldsGoInTableOrderAndSavedCopiesFollow) {
  FormRig rig;
  Identity(rig, 2, "AB01", 200);  // 20 ms per trip-time count
  rig.SetRegister(1, 1);          // SPI on
  rig.Read();
  rig.Type(40, "300");    // f< trip time, 20 ms per count
  rig.Type(13, "265.1");  // U>
  rig.Type(3, "60");
  rig.Type(14, "150.0");  // CEI only: never from the VDE form
  rig.Write();
  EXPECT_EQ(rig.port.Writes(), (Writes{{2, 1}, {99, 0}, {3, 60}, {112, 2651}, {55, 15}}));
  EXPECT_EQ(rig.Register(112), 2651);
  // Written: the next write has nothing left to send.
  rig.Write();
  EXPECT_EQ(rig.port.Writes(), (Writes{{2, 1}, {99, 0}}));
}

TEST(GridFormScenarioTest, LoadThenWriteSendsEverythingTheSettingsAllow) {
  FormRig source(formmode::kCei);
  Identity(source, 2);
  source.SetRegister(1, 1);   // SPI on
  source.SetRegister(98, 1);  // narrow band on
  source.SetRegister(117, 1);
  source.SetRegister(99, 6);
  source.Read();
  source.save.answer = (source.dir / "site").string();
  ASSERT_TRUE(source.form.OnSaveAs());

  FormRig rig(formmode::kCei);
  Identity(rig, 2);
  rig.ui.openFileAnswer = (source.dir / "site.dat").string();
  ASSERT_TRUE(rig.form.OnLoad());
  rig.Write();
  Writes expected = {{2, 1}, {107, 1}, {117, 1}, {1, 1}, {98, 1}, {99, 6}};
  const FormData& d = source.form.data;
  for (int i = 3; i <= 44; ++i) {
    if (i == 35 || (i >= 4 && i <= 11) || i == 24 || i == 34 || i == 26 || i == 27) continue;
    const int reg = FieldRegister(i, 2);
    expected.emplace_back(static_cast<uint16_t>(reg), d.FormRegs[static_cast<size_t>(reg)]);
  }
  EXPECT_EQ(rig.port.Writes(), expected);
  EXPECT_EQ(rig.Status(), "Set OK");
}

TEST(GridFormScenarioTest, UnansweredRecallFailsAfterThreeRepeats) {
  FormRig rig;
  rig.Read();
  rig.port.lost = [](const test::Request& r, size_t) { return r.function == 6; };
  rig.Write();
  EXPECT_EQ(rig.port.Writes(), (Writes(4, {2, 1})));
  EXPECT_EQ(rig.Status(), "Set Data Fail: 205-0");
  EXPECT_EQ(rig.form.Outcome().run, FormRun::Failed);
}

TEST(GridFormScenarioTest, RefusedFieldFailsWithItsListPosition) {
  FormRig rig;
  Identity(rig, 2);
  rig.Read();
  rig.Type(20, "200.0");
  rig.sim.inverter().writeCheck.push_back(
      [](uint16_t reg, uint16_t) -> uint8_t { return reg == 39 ? sim::kIllegalValue : 0; });
  rig.Write();
  EXPECT_EQ(rig.port.Writes(), (Writes{{2, 1},
                                       {99, 0},
                                       {39, 2000},
                                       {39, 2000},
                                       {39, 2000},
                                       {39, 2000},
                                       {39, 2000},
                                       {39, 2000}}));
  EXPECT_EQ(rig.Status(), "Set Data Fail: 205-20");
}

TEST(GridFormScenarioTest, Cs17SkipsTheFieldsItHasNoRegisterFor) {
  FormRig rig;
  Identity(rig, 2, "CS17");
  rig.Read();
  rig.Type(12, "190.0");
  rig.Type(15, "270.0");
  rig.sim.inverter().writeCheck.push_back(
      [](uint16_t reg, uint16_t) -> uint8_t { return reg == 19 ? sim::kIllegalAddress : 0; });
  rig.Write();
  EXPECT_EQ(rig.port.Writes(), (Writes{{2, 1},
                                       {99, 0},
                                       {19, 1900},
                                       {19, 1900},
                                       {19, 1900},
                                       {19, 1900},
                                       {19, 1900},
                                       {19, 1900},
                                       {20, 2700}}));
  // The rest went out, but the change of field 12 did not reach the unit.
  EXPECT_EQ(rig.Status(),
            "Set Fail: the inverter has no register for " + FieldCaption(rig.texts, 12));
  EXPECT_EQ(rig.form.Outcome().run, FormRun::Failed);
}

TEST(GridFormScenarioTest, VdeWritesTheOverVoltageTripWhateverTheSpiRegister) {
  FormRig rig(formmode::kVde);
  Identity(rig, 2);
  rig.SetRegister(1, 0);  // SPI off: the VDE form shows no control for it
  rig.Read();
  rig.Type(13, "262.0");
  rig.Type(37, "150");
  rig.Write();
  const int tripReg = FieldRegister(37, 2);
  const auto factor = static_cast<uint16_t>(rig.form.data.TimeoutFactor);
  EXPECT_EQ(rig.port.Writes(), (Writes{{2, 1},
                                       {99, 0},
                                       {static_cast<uint16_t>(FieldRegister(13, 2)), 2620},
                                       {static_cast<uint16_t>(tripReg), 150 / factor}}));
  EXPECT_EQ(rig.Status(), "Set OK");
  EXPECT_TRUE(rig.ui.questions.empty());
}

// Units of model 150 take no field of a reactive-power mode, though the form
// offers the chosen mode's fields for editing.
TEST(GridFormScenarioTest, FormSaysBeforeTheWriteWhichChangesStayBehind) {
  for (const bool yes : {false, true}) {
    FormRig rig(formmode::kCei);
    Identity(rig, 150);
    rig.Read();
    rig.Click(5);
    rig.Type(5, "30");
    rig.Type(20, "200.0");
    rig.ui.yesNoAnswer = yes;
    rig.Write();
    ASSERT_EQ(rig.ui.questions.size(), 1u) << yes;
    const std::string why =
        FieldCaption(rig.texts, 5) + " (this unit takes no reactive-power mode fields)";
    EXPECT_NE(rig.ui.questions[0].text.find(why), std::string::npos) << rig.ui.questions[0].text;
    if (yes) {
      // Written and read back, but a change stayed behind: no "Set OK".
      EXPECT_EQ(rig.port.Writes(), (Writes{{2, 1}, {99, 3}, {39, 2000}}));
      EXPECT_EQ(rig.Register(39), 2000);
      EXPECT_EQ(rig.Status(), "Not written: " + why);
      EXPECT_EQ(rig.form.Outcome().run, FormRun::Failed);
    } else {
      EXPECT_TRUE(rig.port.Writes().empty());
      EXPECT_EQ(rig.Status(), "Not written: " + why);
      EXPECT_EQ(rig.form.Outcome().run, FormRun::Failed);
    }
  }
}

TEST(GridFormScenarioTest, RecordOnlyFieldsAreNamedBeforeTheWrite) {
  FormRig rig;
  Identity(rig, 2);
  rig.Read();
  rig.Type(1, "PEL0099999");  // the serial number: the Product Set page writes it
  rig.Type(12, "190.0");
  rig.ui.yesNoAnswer = true;
  rig.Write();
  ASSERT_EQ(rig.ui.questions.size(), 1u);
  const std::string why = FieldCaption(rig.texts, 1) + " (it is kept in the record only)";
  EXPECT_NE(rig.ui.questions[0].text.find(why), std::string::npos) << rig.ui.questions[0].text;
  EXPECT_EQ(rig.port.Writes(), (Writes{{2, 1}, {99, 0}, {19, 1900}}));
  EXPECT_EQ(rig.Status(), "Not written: " + why);
}

// What the inverter holds after the write is read back: a value it keeps
// otherwise than sent, or a read-back without an answer, is no "Set OK".
TEST(GridFormScenarioTest, WriteIsReadBackBeforeItSaysSetOk) {
  const std::string uRise = FieldCaption(BuiltInTexts(), 13);
  const struct {
    const char* name;
    bool clamps;         // the unit keeps U> at 260.0 V at most
    bool readBackLost;   // the block from 90 is never answered after the write
    const char* status;  // after the name of field 13 where it is named
    uint16_t held;       // register 112 afterwards
  } cases[] = {
      {"kept as sent", false, false, "Set OK", 2651},
      {"kept otherwise", true, false, " reads back as 260.0, not 265.1", 2600},
      {"read-back unanswered", false, true, "Read Fail: 207-0", 2651},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormRig rig;
    Identity(rig, 2);
    rig.SetRegister(112, 2500);
    rig.Read();
    sim::Inverter& inv = rig.sim.inverter();
    if (c.clamps)
      inv.afterWrite.push_back([&inv](uint16_t reg, uint16_t value) {
        if (reg == 112 && value > 2600) inv.holding[112] = 2600;
      });
    if (c.readBackLost)
      rig.port.lost = [](const test::Request& r, size_t) { return r.function == 3 && r.reg == 90; };
    rig.Type(13, "265.1");
    rig.Write();
    EXPECT_EQ(rig.port.Writes(), (Writes{{2, 1}, {99, 0}, {112, 2651}}));
    EXPECT_EQ(rig.Register(112), c.held);
    const std::vector<uint16_t> reads = c.readBackLost
                                            ? std::vector<uint16_t>{0, 45, 90, 90, 90, 90, 90, 90}
                                            : std::vector<uint16_t>{0, 45, 90};
    EXPECT_EQ(ReadStarts(rig.port), reads);
    const bool named = c.clamps;
    EXPECT_EQ(rig.Status(), named ? "Set Fail: " + uRise + c.status : std::string(c.status));
    const bool ok = !c.clamps && !c.readBackLost;
    EXPECT_EQ(rig.form.Outcome().run, ok ? FormRun::Succeeded : FormRun::Failed);
    // Only a write read back as sent becomes the form's unchanged state:
    // otherwise the next Write sends the change again.
    rig.port.lost = nullptr;
    rig.Write();
    EXPECT_EQ(rig.port.Writes(),
              ok ? (Writes{{2, 1}, {99, 0}}) : (Writes{{2, 1}, {99, 0}, {112, 2651}}));
  }
}

TEST(GridFormScenarioTest, Model101TriesTheStartPointAtItsSecondRegister) {
  for (bool secondAnswers : {true, false}) {
    FormRig rig(formmode::kCei);
    Identity(rig, 101);
    rig.SetRegister(117, 1);
    rig.Read();
    rig.Type(44, "50.5");
    rig.sim.inverter().writeCheck.push_back([secondAnswers](uint16_t reg, uint16_t) -> uint8_t {
      return reg == 81 || (reg == 134 && !secondAnswers) ? sim::kIllegalAddress : 0;
    });
    rig.Write();
    Writes expected = {{2, 1}};
    for (int n = 0; n < 6; ++n) expected.emplace_back(81, 5050);
    for (int n = 0; n < (secondAnswers ? 1 : 5); ++n) expected.emplace_back(134, 5050);
    EXPECT_EQ(rig.port.Writes(), expected) << secondAnswers;
    EXPECT_EQ(rig.Status(), secondAnswers ? "Set OK" : "Set Data Fail: 205-44");
  }
}

}  // namespace
}  // namespace pel
