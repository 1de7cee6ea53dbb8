// The grid-code form's window model: the controls of its template, both
// modes, a fresh form, the radio buttons and the reactions of the CEI lists
// and the active-power field.

#include <gtest/gtest.h>

#include <set>

#include "support/FormRig.h"

namespace pel {
namespace {

using test::FormRig;

// Control id of field i, counted from 0.
int Field(int i) {
  return formid::kFirstField + i;
}
// Control id of list k, counted from 1. The same k indexes ComboSel in the form's data.
int Combo(int k) {
  return formid::kFirstCombo + k;
}
// Control id of radio k, counted from 1 to 7. The same k indexes ModeRadio.
int Radio(int k) {
  return formid::kFirstRadio + k;
}

TEST(LayoutDlgTest, TemplateHoldsEveryControlOnceInsideTheWindow) {
  std::set<int> ids;
  for (const FormControlTemplate& row : LayoutTemplate()) {
    const ControlTemplate& c = row.control;
    // insert reports false for an id already in the set, which is how a duplicate shows.
    EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    EXPECT_GE(c.x, 0) << c.id;
    EXPECT_LE(c.x + c.w, kLayoutDlgWidth) << c.id;
    // A drop list counts as 14 units high in place of its template height, since in a dialog
    // template that height also covers the opened list.
    EXPECT_LE(c.y + (c.kind == ControlKind::DropList ? 14 : c.h), kLayoutDlgHeight) << c.id;
  }
  auto expectRange = [&](int first, int last, ControlKind kind) {
    for (int id = first; id <= last; ++id) {
      // LayoutRow is asked only for ids known to exist. A missing id ends the check of its own
      // range; the ranges after it are still checked.
      ASSERT_TRUE(ids.count(id)) << id;
      EXPECT_EQ(LayoutRow(id).control.kind, kind) << id;
    }
  };
  expectRange(3000, 3056, ControlKind::Label);
  expectRange(3200, 3244, ControlKind::Edit);
  expectRange(3401, 3405, ControlKind::GroupBox);
  expectRange(4001, 4007, ControlKind::Button);
  expectRange(4101, 4110, ControlKind::DropList);
  expectRange(4201, 4207, ControlKind::RadioButton);
  expectRange(5001, 5005, ControlKind::Label);
  expectRange(6000, 6000, ControlKind::CheckBox);
  expectRange(3501, 3501, ControlKind::Label);
  // The sum, 138, is the size of all the ranges above. As each id in them was found and the set
  // holds no duplicates, an equal count proves that the template has no control outside these
  // ranges. A new control needs its range and this sum changed together.
  EXPECT_EQ(ids.size(), 57u + 45u + 5u + 7u + 10u + 7u + 5u + 1u + 1u);
  for (int id : {3208, 3209, 3210, 3211, 3224, 3234})
    EXPECT_EQ(LayoutRow(id).align, FormAlign::Right);
}

TEST(LayoutDlgTest, TickerThatCannotStartIsReportedAndTheTemplateCaptionStays) {
  FormRig rig;
  // The rig comes with a form of its own, so anything its setup reported is dropped; the count
  // below is then about the second form alone.
  rig.ui.messages.clear();
  // This second form shares the rig's port, texts and clock but has its own context. Its COM2 and
  // 3 come back in field 2 as "3 / RS232-COM2".
  LayoutDlg form(FormContext{
      rig.port, rig.texts, rig.clock, rig.ui, rig.save, rig.keep, {formmode::kCei, "COM2", 3}});
  int starts = 0;
  // The callback stands in for starting the ticker and reports failure. Counting the calls shows
  // that the form tries once and does not retry.
  form.OnInitDialog([&] {
    ++starts;
    return false;
  });
  EXPECT_EQ(starts, 1);
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(rig.ui.messages[0].text, "Thread Creat Fail");
  EXPECT_EQ(rig.ui.messages[0].caption, "");
  // A form whose ticker starts is titled "Project Layout"; here the title stays empty.
  EXPECT_EQ(form.dlg.Title(), "");
  // The form is filled all the same and stays usable.
  EXPECT_EQ(form.dlg.Text(Field(2)), "3 / RS232-COM2");
  EXPECT_EQ(form.dlg.Text(Field(35)), "0.00");
}

TEST(LayoutDlgTest, FreshFormShowsItsDefaults) {
  FormRig rig;
  const Dialog& d = rig.form.dlg;
  EXPECT_EQ(d.Title(), "Project Layout");
  EXPECT_EQ(rig.Field(0), "Demo");
  EXPECT_EQ(rig.Field(2), "1 / RS232-COM1");
  EXPECT_EQ(rig.Field(35), "0.00");
  EXPECT_EQ(rig.Field(11), "0.9");
  EXPECT_EQ(rig.Field(24), "30");
  // No mode is chosen yet, and for that reason the fields and lists that belong to a mode are
  // disabled below.
  for (int k = 1; k <= 7; ++k) EXPECT_FALSE(d.Checked(Radio(k))) << k;
  for (int i : {4, 5, 6, 7, 8, 9, 10, 11, 24, 26, 27, 28, 29, 30, 31, 32, 33, 34})
    EXPECT_FALSE(d.At(Field(i)).enabled) << i;
  for (int k = 1; k <= 6; ++k) EXPECT_FALSE(d.At(Combo(k)).enabled) << k;
  EXPECT_FALSE(d.At(formid::kKilowatts).enabled);
  EXPECT_EQ(d.Text(3020), "Voltage decrease protection (U<)(V):");
  EXPECT_EQ(d.Text(5003), "Reactive power settings");
  EXPECT_EQ(d.Text(4207), "User  Full Load PF Model");
  EXPECT_EQ(d.Text(4001), "Read");
  EXPECT_EQ(d.Text(6000), "6kW System");
  EXPECT_EQ(d.At(4101).items, (std::vector<std::string>{"underexcited", "overexcited"}));
  EXPECT_EQ(d.At(4110).items, (std::vector<std::string>{"Disable", "Enable"}));
  EXPECT_EQ(d.Selection(4107), 0);
  EXPECT_EQ(rig.Status(), "");
}

TEST(LayoutDlgTest, EachModeHidesItsControls) {
  // Controls that only the CEI form shows; the loop checks each id in both modes, so one hidden
  // everywhere fails too.
  const std::vector<int> cei = {3022, 3026, 3027, 3038, 3039, 3040, 3041, 3056, 5005, 3405, 3214,
                                3218, 3219, 3225, 3238, 3242, 3243, 3244, 4107, 4108, 4109, 4110};
  FormRig vde(formmode::kVde);
  FormRig italy(formmode::kCei);
  for (int id : cei) {
    EXPECT_FALSE(vde.form.dlg.Visible(id)) << id;
    EXPECT_TRUE(italy.form.dlg.Visible(id)) << id;
  }
  // These four labels are in the template but hidden in both modes.
  for (int id : {3044, 3047, 3050, 3053}) {
    EXPECT_FALSE(vde.form.dlg.Visible(id));
    EXPECT_FALSE(italy.form.dlg.Visible(id));
  }
  for (int i = 26; i <= 33; ++i) EXPECT_TRUE(vde.form.dlg.Visible(Field(i))) << i;
  // Radio 4 keeps its id in both modes, and only its caption names the standard that applies.
  EXPECT_EQ(vde.form.dlg.Text(4204), "Standard VDE AR-N 4105 charcteristic curve");
  EXPECT_EQ(italy.form.dlg.Text(4204), "Standard CEI 0-21 charcteristic curve");
}

// Radios 4 and 5 are choices under radio 3: clicking 3 checks 4 with it, and clicking 5 checks 3
// as well. The other radios stand alone.
TEST(LayoutDlgTest, RadiosCheckTheirModeAndEnableItsFields) {
  const struct {
    int radio;
    std::vector<int> checked;
    std::vector<int> enabled;  // mode fields and lists enabled afterwards
  } cases[] = {
      {1, {1}, {Field(24), Combo(5)}},
      {2, {2}, {Field(34), Combo(6)}},
      {3, {3, 4}, {Field(26), Field(27)}},
      {5, {3, 5}, {Field(26), Field(27), Field(4), Field(11), Combo(1), Combo(4)}},
      {6, {6}, {Field(28), Field(33)}},
      {7, {7}, {}},
  };
  for (const auto& c : cases) {
    // A new rig for each case, since the checks and enabled fields left by one click would carry
    // over into the next.
    FormRig rig;
    rig.Click(c.radio);
    for (int k = 1; k <= 7; ++k) {
      const bool on = std::find(c.checked.begin(), c.checked.end(), k) != c.checked.end();
      EXPECT_EQ(rig.form.dlg.Checked(Radio(k)), on) << c.radio << " radio " << k;
      EXPECT_EQ(rig.form.data.ModeRadio[static_cast<size_t>(k)], on ? 1 : 0);
    }
    int enabled = 0;
    for (int id : {Field(4), Field(11), Field(24), Field(26), Field(27), Field(28), Field(33),
                   Field(34), Combo(1), Combo(4), Combo(5), Combo(6)})
      enabled += rig.form.dlg.At(id).enabled;
    // The count covers all twelve mode controls, while the loop below only looks at the expected
    // ones. Together they prove that the rest are disabled: for radio 5, six are enabled and the
    // other six must not be.
    EXPECT_EQ(enabled, static_cast<int>(c.enabled.size())) << c.radio;
    for (int id : c.enabled) EXPECT_TRUE(rig.form.dlg.At(id).enabled) << c.radio << " " << id;
  }
}

TEST(LayoutDlgTest, StandardCurveRestoresTheDefaultPoints) {
  FormRig rig;
  // Radio 5 is chosen first so that the later click on 4 is a real change; a click on a radio
  // already checked restores nothing, as the end of the test shows.
  rig.Click(5);
  rig.Type(4, "7");
  rig.Type(11, "0.5");
  const uint32_t charts = rig.form.ChartRevision();
  rig.Click(4);
  EXPECT_EQ(rig.Field(4), "1");
  EXPECT_EQ(rig.Field(11), "0.9");
  EXPECT_TRUE(rig.form.dlg.Checked(Radio(3)));
  EXPECT_TRUE(rig.form.dlg.Checked(Radio(4)));
  EXPECT_FALSE(rig.form.dlg.Checked(Radio(5)));
  // The chart must be marked as changed along with the fields. Only growth is checked, so the
  // number of steps is free.
  EXPECT_GT(rig.form.ChartRevision(), charts);
  // The selected radio again: nothing changes.
  rig.Type(4, "9");
  rig.Click(4);
  EXPECT_EQ(rig.Field(4), "9");
}

// NominalPower counts tenths of a watt, so 46000 is 4.6 kW and 150 percent gives 6.90. The
// percentage is kept in 8 bits: 300 becomes 300 - 256 = 44, and 4.6 * 0.44 = 2.024 shows as
// "2.02". Text that is no number counts as 0.
TEST(LayoutDlgTest, ActivePowerFieldSetsPercentAndKilowatts) {
  FormRig rig;
  rig.form.data.NominalPower = 46000;  // 4.6 kW
  const std::pair<const char*, std::pair<uint8_t, const char*>> cases[] = {
      {"100", {100, "4.60"}}, {"150", {150, "6.90"}}, {"300", {44, "2.02"}}, {"x", {0, "0.00"}}};
  for (const auto& [text, expected] : cases) {
    rig.Type(3, text);
    EXPECT_EQ(rig.form.data.ActivePowerPct, expected.first) << text;
    EXPECT_EQ(rig.Field(35), expected.second) << text;
  }
}

// List 9 switches SPI and list 10 the narrow band, which depends on it. The steps build on each
// other in one form, so their order matters.
TEST(LayoutDlgTest, SpiAndNarrowBandListsEnableTheirFieldsInCeiMode) {
  FormRig rig(formmode::kCei);
  const int spiFields[] = {13, 14, 18, 19, 37, 38, 42, 43};
  // A fresh CEI form: SPI "Disable".
  for (int i : spiFields) EXPECT_FALSE(rig.form.dlg.At(Field(i)).enabled) << i;
  EXPECT_FALSE(rig.form.dlg.At(formid::kNarrowCombo).enabled);
  EXPECT_FALSE(rig.form.dlg.At(Field(25)).enabled);

  rig.Choose(10, 1);  // narrow band on while SPI is off: snaps back
  EXPECT_EQ(rig.form.dlg.Selection(formid::kNarrowCombo), 0);
  EXPECT_EQ(rig.form.data.ComboSel[10], 0);

  rig.Choose(9, 1);
  // SPI alone enables the first four fields; the other four wait for the narrow band as well.
  for (int i : {13, 14, 37, 38}) EXPECT_TRUE(rig.form.dlg.At(Field(i)).enabled) << i;
  for (int i : {18, 19, 42, 43}) EXPECT_FALSE(rig.form.dlg.At(Field(i)).enabled) << i;
  rig.Choose(10, 1);
  for (int i : spiFields) EXPECT_TRUE(rig.form.dlg.At(Field(i)).enabled) << i;
  EXPECT_EQ(rig.form.data.ComboSel[10], 1);

  rig.Choose(9, 0);  // SPI off takes the narrow band with it
  EXPECT_EQ(rig.form.dlg.Selection(formid::kNarrowCombo), 0);
  EXPECT_EQ(rig.form.data.ComboSel[10], 0);
  for (int i : spiFields) EXPECT_FALSE(rig.form.dlg.At(Field(i)).enabled) << i;

  // SPI is off again by now, so list 8 is shown to enable its two fields independently of it.
  rig.Choose(8, 1);
  EXPECT_TRUE(rig.form.dlg.At(Field(25)).enabled);
  EXPECT_TRUE(rig.form.dlg.At(Field(44)).enabled);
}

// The choices are neither stored nor acted on in this mode. The fields are enabled although both
// lists read 0, which would disable them in CEI mode.
TEST(LayoutDlgTest, CeiListsDoNothingInVdeMode) {
  FormRig rig(formmode::kVde);
  rig.Choose(9, 1);
  rig.Choose(10, 1);
  EXPECT_EQ(rig.form.data.ComboSel[9], 0);
  EXPECT_EQ(rig.form.data.ComboSel[10], 0);
  for (int i : {13, 18, 37}) EXPECT_TRUE(rig.form.dlg.At(Field(i)).enabled) << i;
}

TEST(LayoutDlgTest, FreshTakesTheScreenIntoTheData) {
  FormRig rig;
  rig.Type(7, "90");
  rig.Click(5);
  // Set directly on the dialog, without a click handled by the form, so the value in CheckState
  // below must have been fetched by the Fresh button.
  rig.form.dlg.SetChecked(formid::kSixKw, true);
  rig.Choose(2, 1);
  rig.form.OnButton(formid::kFresh);
  EXPECT_EQ(rig.form.data.FieldText[7], "90");
  EXPECT_EQ(rig.form.data.CheckState[1], 1);
  EXPECT_EQ(rig.form.data.ComboSel[2], 1);
  // Fields 4 to 7 hold the percentages of points 0 to 3, so field 7 ends up in point 3.
  EXPECT_EQ(rig.form.data.CurvePoints[3].Percent, 90);
  EXPECT_EQ(rig.form.data.CurvePoints[1].PfCode, 20000);
}

}  // namespace
}  // namespace pel
