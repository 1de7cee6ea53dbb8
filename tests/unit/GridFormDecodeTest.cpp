// What a complete read makes of holding registers 0..179, the timeout rule,
// the curve points taken from the texts, and the write preparation's
// conversions, on the form data alone.

#include <gtest/gtest.h>

#include "gridform/FormDecode.h"
#include "gridform/WritePreparation.h"

namespace pel {
namespace {

// Decodes a set of registers as a complete read would. The order matters: the reset comes first
// because it would wipe the registers, and the curve defaults are set before decoding so that a
// mode that does not show the curve leaves them standing. Registers not listed keep the value from
// the reset.
FormData Decoded(const std::vector<std::pair<int, uint16_t>>& regs, std::string tag = "0000") {
  FormData d;
  ResetFormData(d, BuiltInTexts(), FormHandover{});
  for (const auto& [reg, value] : regs) d.FormRegs[static_cast<size_t>(reg)] = value;
  d.FirmwareTag = std::move(tag);
  SetCurveDefaults(d);
  DecodeFormRegisters(d);
  return d;
}

// The tags 0C27, 0C28 and 0C29 give 20 whatever the model and firmware, and the match is
// case-sensitive. Otherwise firmware 310 gives 1 where 309 does not. Below that the model decides:
// 100 and 199 give 10, 2, 99, 200 and 699 give 20, while 0, 1, 210, 700 and 65535 give 1.
TEST(GridFormDecodeTest, TimeoutFactorByModelFirmwareAndTag) {
  const struct {
    uint32_t model, firmware;
    const char* tag;
    int32_t factor;
  } cases[] = {
      {0, 0, "", 1},        {1, 0, "", 1},        {210, 0, "", 1},     {700, 0, "", 1},
      {65535, 0, "", 1},    {100, 0, "", 10},     {150, 309, "", 10},  {199, 0, "", 10},
      {2, 0, "", 20},       {99, 0, "", 20},      {200, 0, "", 20},    {699, 0, "", 20},
      {202, 0, "", 20},     {2, 310, "", 1},      {150, 400, "", 1},   {1, 0, "0C27", 20},
      {150, 0, "0C28", 20}, {2, 999, "0C29", 20}, {2, 999, "0C30", 1}, {1, 0, "0c28", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TimeoutFactorFor(c.model, c.firmware, c.tag), c.factor)
        << c.model << " " << c.firmware << " " << c.tag;
}

// Modes 2 and 3 check radio 3 together with radio 4 or 5. Modes 4 and 5 check the same radio and
// differ only in ComboSel[5]. An unknown mode such as 7 checks none. Register 4 reaches field 24
// in modes 4 and 5 only; the others show the default "30".
TEST(GridFormDecodeTest, ModeRegisterChecksItsRadios) {
  const struct {
    uint16_t mode;
    std::array<int32_t, 8> radios;
    uint8_t reactiveKind;  // ComboSel[5]
  } cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0, 1}, 0}, {1, {0, 0, 1, 0, 0, 0, 0, 0}, 0},
      {2, {0, 0, 0, 1, 1, 0, 0, 0}, 0}, {3, {0, 0, 0, 1, 0, 1, 0, 0}, 0},
      {4, {0, 1, 0, 0, 0, 0, 0, 0}, 0}, {5, {0, 1, 0, 0, 0, 0, 0, 0}, 1},
      {6, {0, 0, 0, 0, 0, 0, 1, 0}, 0}, {7, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    const FormData d = Decoded({{99, c.mode}, {4, 35}});
    EXPECT_EQ(d.ModeRadio, c.radios) << c.mode;
    EXPECT_EQ(d.ComboSel[5], c.reactiveKind) << c.mode;
    EXPECT_EQ(d.FieldText[24], c.mode == 4 || c.mode == 5 ? "35" : "30") << c.mode;
  }
}

TEST(GridFormDecodeTest, ModesShowTheirOwnFieldsAndKeepTheOthersDefaults) {
  // Mode 1: the fixed PF with its kind; the curve keeps its defaults.
  FormData fixed = Decoded({{99, 1}, {5, 19500}, {90, 7}});
  // A PF code above 10000 is 10000 plus the PF times 10000, with kind 1: 19500 is 0.95. A code
  // below 10000 is what is missing to 1, with kind 0: 500 is 0.95 as well.
  EXPECT_EQ(fixed.FieldText[34], "0.95");
  EXPECT_EQ(fixed.ComboSel[6], 1);
  // Register 90 holds 7, but mode 1 does not show the curve, so the default remains.
  EXPECT_EQ(fixed.FieldText[4], "1");
  EXPECT_EQ(fixed.FieldText[11], "0.9");
  EXPECT_EQ(Decoded({{99, 1}, {5, 500}}).FieldText[34], "0.95");
  EXPECT_EQ(Decoded({{99, 1}, {5, 500}}).ComboSel[6], 0);

  // Mode 3: the user-defined points and their kinds.
  FormData user = Decoded({{99, 3},
                           {90, 10},
                           {91, 0},
                           {92, 40},
                           {93, 19800},
                           {94, 70},
                           {95, 500},
                           {96, 100},
                           {97, 1000}});
  // The registers alternate between percent and PF from 90 to 97, while the fields hold the four
  // percents first, in 4 to 7, and then the four PFs, in 8 to 11.
  const char* texts[8] = {"10", "40", "70", "100", "1.00", "0.98", "0.95", "0.90"};
  for (int j = 0; j < 8; ++j) EXPECT_EQ(user.FieldText[static_cast<size_t>(4 + j)], texts[j]);
  EXPECT_EQ((std::array<uint8_t, 4>{user.ComboSel[1], user.ComboSel[2], user.ComboSel[3],
                                    user.ComboSel[4]}),
            (std::array<uint8_t, 4>{0, 1, 0, 0}));
  EXPECT_EQ(user.CurvePoints[1].Percent, 40);
  EXPECT_EQ(user.CurvePoints[1].PfCode, 19800);
  EXPECT_EQ(Decoded({{99, 3}, {91, 10000}}).FieldText[8], "0.00");  // 10000 is PF 0
}

TEST(GridFormDecodeTest, LimitsAndTripTimesInTheirFormats) {
  // Voltages come in tenths and frequencies in hundredths: 1840 is "184.0" and 4750 is "47.50".
  // The trip times do not follow register order: field 37 takes register 54 and field 39 takes
  // register 52, so 10 counts become "200" and 0 counts "0".
  FormData d = Decoded({{19, 1840}, {112, 2645}, {36, 2875},  {35, 1610},  {20, 2760},  {21, 4750},
                        {22, 5150}, {37, 4700},  {38, 5201},  {39, 1955},  {40, 2530},  {41, 4990},
                        {42, 5010}, {100, 24},   {81, 5020},  {114, 2415}, {115, 2300}, {113, 20},
                        {118, 5},   {111, 2070}, {110, 2120}, {108, 2480}, {109, 2530}, {43, 2},
                        {51, 75},   {54, 10},    {53, 1},     {52, 0},     {55, 3},     {56, 4},
                        {57, 5},    {58, 6}});
  const std::pair<int, const char*> expected[] = {
      {12, "184.0"},
      {13, "264.5"},
      {14, "161.0"},
      {15, "276.0"},
      {16, "47.50"},
      {17, "51.50"},
      {18, "47.00"},
      {19, "52.01"},
      {20, "195.5"},
      {21, "253.0"},
      {22, "49.90"},
      {23, "50.10"},
      {25, "2.4"},
      {44, "50.20"},
      {26, "241.5"},
      {27, "230.0"},
      {28, "20"},
      {29, "5"},
      {30, "207.0"},
      {31, "212.0"},
      {32, "248.0"},
      {33, "253.0"},
      // model code 2: 20 ms per count, in the order of fields 12..19
      {36, "1500"},
      {37, "200"},
      {38, "20"},
      {39, "0"},
      {40, "60"},
      {41, "80"},
      {42, "100"},
      {43, "120"},
  };
  for (const auto& [field, text] : expected)
    EXPECT_EQ(d.FieldText[static_cast<size_t>(field)], text) << field;
}

// Register 43 holds the model code. Both candidate registers are filled with different values, so
// the text shows which one was used; 0, 2 and 211 check that the neighbouring codes still use
// register 112.
TEST(GridFormDecodeTest, ModelCodesOneAnd210ReadTheRiseLimitFromRegister36) {
  for (uint16_t model : {0, 1, 2, 210, 211}) {
    const FormData d = Decoded({{43, model}, {112, 2645}, {36, 2875}});
    const bool own = model == 1 || model == 210;
    EXPECT_EQ(d.FieldText[13], own ? "287.5" : "264.5") << model;
  }
}

// A limit above 120 is shown as 100, and a start point below 4000 as 50.30; 120 and 4000
// themselves are kept.
TEST(GridFormDecodeTest, PowerLimitAndStartPointAreCorrected) {
  const struct {
    uint16_t limit, startPoint;
    const char *limitText, *startText;
  } cases[] = {
      {150, 3999, "100", "50.30"},
      {120, 4000, "120", "40.00"},
      {121, 0, "100", "50.30"},
      {0, 6500, "0", "65.00"},
  };
  for (const auto& c : cases) {
    const FormData d = Decoded({{3, c.limit}, {81, c.startPoint}, {6, 0}, {7, 50000}});
    EXPECT_EQ(d.FieldText[3], c.limitText);
    EXPECT_EQ(d.FieldText[44], c.startText);
    // The power is worked out with the corrected limit, so a register value of 150 counts as 100
    // %.
    EXPECT_EQ(d.FieldText[35], KilowattText(50000, static_cast<uint8_t>(std::stoi(c.limitText))));
  }
  // Register 6 is the high half of a 32-bit value, so 1 and 0 make 65536. 80 % of that is 52428 in
  // units of 0.1 W, or 5.24 kW.
  EXPECT_EQ(Decoded({{3, 80}, {6, 1}, {7, 0}}).FieldText[35], "5.24");  // 65536 x 80 %
}

TEST(GridFormDecodeTest, SerialEnablesAndSixKw) {
  // Each serial register holds two ASCII characters, high byte first: 0x4142 is "AB". In 0x3500
  // the zero byte after '5' ends the text.
  FormData d = Decoded({{23, 0x4142},
                        {24, 0x3132},
                        {25, 0x3334},
                        {26, 0x3500},
                        {27, 0},
                        {1, 0x0101},
                        {107, 1},
                        {117, 0x0200},
                        {98, 7},
                        {116, 1}});
  EXPECT_EQ(d.FieldText[1], "AB12345");
  EXPECT_EQ(d.ComboSel[9], 1);  // low byte
  EXPECT_EQ(d.ComboSel[7], 1);
  EXPECT_EQ(d.ComboSel[8], 0);   // low byte of 0x0200
  EXPECT_EQ(d.ComboSel[10], 1);  // anything above 0
  EXPECT_EQ(d.CheckState[1], 1);
}

// Percents have to rise, and a point that fails makes the later ones invalid too: after 10 and 5,
// both 50 and 100 become 255. A PF outside its range has the same effect, as 1.2 shows. The codes
// are truncated, so 0.95 of kind 1 gives 19499 here and not 19500.
TEST(GridFormDecodeTest, CurvePointsFromTheTexts) {
  const struct {
    std::array<const char*, 8> texts;
    std::array<uint8_t, 4> kinds;
    std::array<CurvePoint, 4> points;
  } cases[] = {
      {{"10", "5", "50", "100", "1", "1", "1", "1"},
       {0, 0, 0, 0},
       {{{10, 0}, {255, 0}, {255, 0}, {255, 0}}}},
      {{"1", "20", "50", "100", "1", "1", "1", "0.9"},
       {0, 0, 0, 0},
       {{{1, 0}, {20, 0}, {50, 0}, {100, 1000}}}},
      {{"", "20", "x", "101", "", "0.95", "1.2", "-0.1"},
       {0, 1, 0, 0},
       {{{255, 0}, {255, 19499}, {255, -2000}, {255, 11000}}}},
      {{" 30", "40", "60", "80", "0.95", "1.2", "0.9", "abc"},
       {0, 0, 1, 0},
       {{{30, 500}, {255, -2000}, {255, 18999}, {255, 0}}}},
  };
  for (const auto& c : cases) {
    FormData d;
    for (int j = 0; j < 8; ++j)
      d.FieldText[static_cast<size_t>(4 + j)] = c.texts[static_cast<size_t>(j)];
    for (int k = 0; k < 4; ++k)
      d.ComboSel[static_cast<size_t>(1 + k)] = c.kinds[static_cast<size_t>(k)];
    ComputeCurvePoints(d);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(d.CurvePoints[i].Percent, c.points[i].Percent) << c.texts[0] << " point " << i;
      // For an invalid point an expected code of 0 means that the code is not compared.
      if (d.CurvePoints[i].Percent != kInvalidPoint || c.points[i].PfCode != 0) {
        EXPECT_EQ(d.CurvePoints[i].PfCode, c.points[i].PfCode) << c.texts[0] << " point " << i;
      }
    }
  }
}

TEST(GridFormDecodeTest, ActivePowerPercentKeepsItsLowEightBits) {
  // The number is truncated first and then cut to 8 bits: 300 is 256 + 44 and leaves 44, and 256
  // leaves 0.
  const std::pair<const char*, uint8_t> cases[] = {{"150", 150}, {"300", 44},  {"", 0},
                                                   {"x", 0},     {"99.9", 99}, {"256", 0}};
  for (const auto& [text, pct] : cases) EXPECT_EQ(PercentOfText(text), pct) << text;
  FormData d;
  d.FieldText[3] = "50";
  d.FieldText[35] = "2.50";
  ComputeCurvePoints(d);
  // 2.50 kW at 50 % means 5 kW nominal, which is 50000 in units of 0.1 W. With an empty percent
  // the result is 0 instead of a division by zero.
  EXPECT_EQ(d.NominalPower, 50000u);
  d.FieldText[3] = "";
  ComputeCurvePoints(d);
  EXPECT_EQ(d.NominalPower, 0u);
}

// The conversions of a write, on fields flagged as changed.
TEST(GridFormDecodeTest, PreparedValuesUseSinglePrecisionAndTruncate) {
  FormData d;
  d.ComboSel[9] = 1;  // SPI on: field 13 may be written
  d.ComboSel[10] = 1;
  d.TimeoutFactor = 20;
  d.FieldText[12] = "230.1";
  d.FieldText[16] = "49.8";
  d.FieldText[36] = "110";
  d.FieldText[13] = "264.59";
  d.ModeRadio[2] = 1;  // fixed PF, overexcited
  d.ComboSel[6] = 1;
  d.FieldText[34] = "0.95";
  FormWriteState w;
  ASSERT_EQ(PrepareWrite(d, w, formmode::kVde), formstep::kPrepared);
  // The casts drop any fraction before comparing: 110 ms at 20 ms per count is 5.5 and counts as
  // 5, and 264.59 V counts as 2645 tenths.
  EXPECT_EQ(static_cast<int64_t>(w.FieldValue[12]), 2301);
  EXPECT_EQ(static_cast<int64_t>(w.FieldValue[16]), 4980);
  EXPECT_EQ(static_cast<int64_t>(w.FieldValue[36]), 5);
  EXPECT_EQ(static_cast<int64_t>(w.FieldValue[13]), 2645);
  // The same PF and kind give 19499 in ComputeCurvePoints, so the two conversions cannot simply be
  // swapped for one another.
  EXPECT_EQ(static_cast<int64_t>(w.FieldValue[34]), 19500);
  EXPECT_EQ(w.PfModeToWrite, 1);
}

// Each limit is tested at its edge: 400.0 passes and 400.1 does not, and likewise 100 and 101 for
// field 3, and 60000 and 60001 for field 36. "1e30" is a valid number but far out of range.
TEST(GridFormDecodeTest, PreparationRefusesWhatIsNoNumberOrOutOfRange) {
  const struct {
    int field;
    const char* text;
    uint8_t step;
  } cases[] = {
      {12, "abc", formstep::kInputError},   {12, "400.0", formstep::kPrepared},
      {12, "400.1", formstep::kInputError}, {12, "-0.1", formstep::kInputError},
      {3, "101", formstep::kInputError},    {3, "100", formstep::kPrepared},
      {36, "60000", formstep::kPrepared},   {36, "60001", formstep::kInputError},
      {16, "1e30", formstep::kInputError},  {12, "", formstep::kInputError},
  };
  for (const auto& c : cases) {
    FormData d;
    d.ComboSel[9] = 1;
    d.FieldText[static_cast<size_t>(c.field)] = c.text;
    // Makes the field differ from its saved text, so that it counts as changed. The row with the
    // empty text needs this most, since it would equal an empty saved text.
    d.SavedFieldText[static_cast<size_t>(c.field)] = "changed";
    FormWriteState w;
    EXPECT_EQ(PrepareWrite(d, w, formmode::kVde), c.step) << c.field << " " << c.text;
  }
}

}  // namespace
}  // namespace pel
