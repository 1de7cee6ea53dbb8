// The Product Set page against the simulated inverter, over Modbus writes
// (protocol 2.15 and newer) and over the service frames of older units.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/ProductSetPage.h"
#include "support/Rig.h"

namespace pel {
namespace {

using Bytes = std::vector<uint8_t>;

// The page shows each value twice: kInputNo and kInputModule give the entry as the page took it
// (the serial already padded, so AB123 appears as AB12300000), while kRealNo and kRealModule give
// what was read back from the inverter. kSetState carries the result text.
constexpr int kInputNo = 1011;
constexpr int kRealNo = 1013;
constexpr int kSetState = 1015;
constexpr int kInputModule = 1019;
constexpr int kRealModule = 1021;

// A Modbus request as (function, register, value or count), CRC checked.
struct Request {
  int function, reg, value;
  // Vector comparison and std::count need this ==, and C++20 derives from it the != behind
  // EXPECT_NE.
  bool operator==(const Request&) const = default;
};
// gtest finds this by argument lookup and prints requests with it when a check fails. The value is
// in hex because registers hold packed characters or digits; std::dec then puts the stream back,
// or later numbers would come out in hex too.
std::ostream& operator<<(std::ostream& o, const Request& r) {
  return o << "{" << r.function << ", " << r.reg << ", 0x" << std::hex << r.value << std::dec
           << "}";
}
// Eight bytes are address, function, register, value and two check bytes. Any other length, such
// as the 23-byte serial frame, gives {-1, -1, -1}, which no real request can equal since bytes are
// not negative. The service read frames also have eight characters and do get decoded, but to
// function 35, the code of '#', so they match no request of function 3 or 6.
Request Decode(const Bytes& f) {
  if (f.size() != 8) return {-1, -1, -1};
  // Shift binds tighter than |, so each pair is high byte first: 0x00, 0x17 gives register 23.
  return {f[1], f[2] << 8 | f[3], f[4] << 8 | f[5]};
}

Bytes Text(const std::string& s) {
  return {s.begin(), s.end()};
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Register 73 holds the protocol version. Each run asks for it first, and the answer decides
// between Modbus writes (215 and up) and service frames.
const Request kVersionRead{3, 73, 1};
// The two service reads carry no data, so a sent frame can be compared with them whole.
const Bytes kReadSerialFrame = Text("?#~2S~#?");
const Bytes kReadModelFrame = Text("?#~2D~#?");

// Each test puts the simulated inverter into a state, lets Run go through the page's stages
// (version, serial write and read back, model write and read back), then checks the page's texts,
// the frames the port recorded and the inverter's registers.
class ProductSetScenario : public ::testing::Test {
 protected:
  // Line faults have to be in the options before the rig is built, which is why a derived fixture
  // hands them in here.
  explicit ProductSetScenario(const sim::SimulatorOptions& options = {})
      : rig(test::FixedPeriodRig(options)) {
    rig.ShowPage(page::kProductSet);
  }

  // Call this before Run: the page reads the version at the start of the run. Tests that leave it
  // out get the simulator's own version, which takes the Modbus way.
  void Version(uint16_t v) { rig.sim.inverter().Set(sim::Bank::Holding, 73, v); }
  // Both fields are set on each call, so an empty string clears what an earlier run left, and an
  // empty field makes the page skip that stage. The result is that of RunToEnd.
  int Run(const std::string& serial, const std::string& model) {
    rig.dlg.dlg.SetText(id::kValueText, serial);
    rig.dlg.dlg.SetText(id::kSecondText, model);
    rig.dlg.OnStartStop();
    return rig.RunToEnd();
  }
  // The ten characters sit two to a register in 23 to 27, high byte first: 0x4142 is "AB".
  std::string SerialRegisters() {
    std::string s;
    for (int r = 23; r <= 27; ++r) {
      const uint16_t w = rig.sim.inverter().holding[static_cast<size_t>(r)];
      s += static_cast<char>(w >> 8);
      s += static_cast<char>(w & 0xFF);
    }
    return s;
  }
  uint16_t Holding(int r) { return rig.sim.inverter().holding[static_cast<size_t>(r)]; }
  // Gives one entry per written frame, in order. Frames of another length stay in as {-1, -1, -1},
  // so sizes and positions still match the port's record.
  std::vector<Request> Requests() {
    std::vector<Request> r;
    for (const Bytes& f : rig.port.written) r.push_back(Decode(f));
    return r;
  }
  int Light() { return rig.dlg.dlg.At(id::kPageIcon).icon; }
  size_t Count(const Bytes& frame) {
    return static_cast<size_t>(std::count(rig.port.written.begin(), rig.port.written.end(), frame));
  }

  test::Rig rig;
};

// 215 is the lowest version that takes Modbus writes. AB123 is filled with zeros to ten characters
// and goes out as five single-register writes, then one read of all five. The digits of P1U2M3S4
// pack one per nibble into 0x1234 for register 29. The model write starts after the serial was
// read back.
TEST_F(ProductSetScenario, ModbusVersion215WritesRegistersAndReadsThemBack) {
  Version(215);
  Run("AB123", "P1U2M3S4");
  EXPECT_EQ(rig.Text(kSetState), "Product Set OK");
  EXPECT_EQ(Light(), icon::kGreenLight);
  EXPECT_EQ(Requests(), (std::vector<Request>{kVersionRead,
                                              {6, 23, 'A' << 8 | 'B'},
                                              {6, 24, '1' << 8 | '2'},
                                              {6, 25, '3' << 8 | '0'},
                                              {6, 26, '0' << 8 | '0'},
                                              {6, 27, '0' << 8 | '0'},
                                              {3, 23, 5},
                                              {6, 29, 0x1234},
                                              {3, 28, 2}}));
  EXPECT_EQ(SerialRegisters(), "AB12300000");
  EXPECT_EQ(Holding(29), 0x1234);
  EXPECT_EQ(Holding(28), 0x0031);  // an 8-character code leaves word 0 alone
  EXPECT_EQ(rig.Text(kInputNo), "AB12300000");
  EXPECT_EQ(rig.Text(kRealNo), "AB12300000");
  EXPECT_EQ(rig.Text(kInputModule), "P1U2M3S4");
  EXPECT_EQ(rig.Text(kRealModule), "P1U2M3S4");
  EXPECT_FALSE(rig.port.IsOpen());
  EXPECT_EQ(rig.Text(id::kStartStop), "Set");
}

// 214 is one below the limit. A service write carries two data bytes followed by their bitwise
// inverse: 0x12, 0x34 is followed by 0xED, 0xCB. The serial frame is 7 bytes of head, 4 of data
// and inverse, 10 characters and 2 of tail, which makes 23.
TEST_F(ProductSetScenario, Version214UsesTheServiceFramesByteForByte) {
  Version(214);
  Run("AB123", "P1U2M3S4");
  EXPECT_EQ(rig.Text(kSetState), "Product Set OK");
  EXPECT_EQ(Light(), icon::kGreenLight);
  ASSERT_EQ(rig.port.written.size(), 5u);
  EXPECT_EQ(Decode(rig.port.written[0]), kVersionRead);
  EXPECT_EQ(rig.port.written[1],
            Cat({Text("?#~3a~b"), {0x00, 0x00, 0xFF, 0xFF}, Text("AB12300000"), Text("#?")}));
  EXPECT_EQ(rig.port.written[1].size(), 23u);
  EXPECT_EQ(rig.port.written[2], kReadSerialFrame);
  EXPECT_EQ(rig.port.written[3], Cat({Text("?#~3k~l"), {0x12, 0x34, 0xED, 0xCB}, Text("#?")}));
  EXPECT_EQ(rig.port.written[4], kReadModelFrame);
  EXPECT_EQ(SerialRegisters(), "AB12300000");
  EXPECT_EQ(Holding(29), 0x1234);
  EXPECT_EQ(rig.Text(kRealNo), "AB12300000");
  EXPECT_EQ(rig.Text(kRealModule), "P1U2M3S4");
}

// The first four digits go to register 28 and the last four to 29: A0B0D3T7 gives 0x0037 and
// P5U6M7S8 gives 0x5678. With no serial entered that stage is skipped, so four frames go out: the
// version read, two writes and one read back.
TEST_F(ProductSetScenario, SixteenCharacterCodeWritesBothWordsOverEitherProtocol) {
  for (const uint16_t version : {uint16_t{215}, uint16_t{200}}) {
    test::Rig fresh(test::FixedPeriodRig());
    fresh.ShowPage(page::kProductSet);
    fresh.sim.inverter().Set(sim::Bank::Holding, 73, version);
    fresh.dlg.dlg.SetText(id::kSecondText, "A0B0D3T7P5U6M7S8");
    fresh.dlg.OnStartStop();
    ASSERT_GT(fresh.RunToEnd(), 0);
    EXPECT_EQ(fresh.Text(kSetState), "Product Set OK") << version;
    EXPECT_EQ(fresh.sim.inverter().holding[28], 0x0037) << version;
    EXPECT_EQ(fresh.sim.inverter().holding[29], 0x5678) << version;
    EXPECT_EQ(fresh.Text(kRealModule), "A0B0D3T7P5U6M7S8") << version;
    EXPECT_EQ(fresh.Text(kInputNo), "");
    const auto& w = fresh.port.written;
    if (version >= 215) {
      ASSERT_EQ(w.size(), 4u);
      EXPECT_EQ(Decode(w[1]), (Request{6, 28, 0x0037}));
      EXPECT_EQ(Decode(w[2]), (Request{6, 29, 0x5678}));
      EXPECT_EQ(Decode(w[3]), (Request{3, 28, 2}));
    } else {
      ASSERT_EQ(w.size(), 4u);
      EXPECT_EQ(w[1], Cat({Text("?#~3y~z"), {0x00, 0x37, 0xFF, 0xC8}, Text("#?")}));
      EXPECT_EQ(w[2], Cat({Text("?#~3k~l"), {0x56, 0x78, 0xA9, 0x87}, Text("#?")}));
      EXPECT_EQ(w[3], kReadModelFrame);
    }
  }
}

// The inverter keeps the code in capitals: small letters are written and
// compared as it stores them, a small hex digit included.
TEST_F(ProductSetScenario, SmallLettersAreComparedAsTheInverterStoresThemOverEitherProtocol) {
  // The second entry ends in a letter that is also a hex digit: its "a" has to be stored as "A"
  // and still count as 10, giving 0x123A.
  const struct {
    const char* entry;
    const char* stored;
    uint16_t word;
  } cases[] = {{"p1u2m3s4", "P1U2M3S4", 0x1234}, {"p1u2m3sa", "P1U2M3SA", 0x123A}};
  for (const uint16_t version : {uint16_t{215}, uint16_t{214}}) {
    for (const auto& c : cases) {
      test::Rig fresh(test::FixedPeriodRig());
      fresh.ShowPage(page::kProductSet);
      fresh.sim.inverter().Set(sim::Bank::Holding, 73, version);
      fresh.dlg.dlg.SetText(id::kSecondText, c.entry);
      fresh.dlg.OnStartStop();
      ASSERT_GT(fresh.RunToEnd(), 0);
      EXPECT_EQ(fresh.Text(kSetState), "Product Set OK") << version << " " << c.entry;
      EXPECT_EQ(fresh.Text(kRealModule), c.stored) << version;
      EXPECT_EQ(fresh.dlg.dlg.At(id::kPageIcon).icon, icon::kGreenLight) << version;
      EXPECT_EQ(fresh.sim.inverter().holding[29], c.word) << version;
      size_t reads = 0;
      // Each comparison adds 0 or 1, using the read request of the protocol in use.
      for (const Bytes& f : fresh.port.written)
        reads += version >= 215 ? Decode(f) == Request{3, 28, 2} : f == kReadModelFrame;
      EXPECT_EQ(reads, 1u) << version;  // read once: it matched
    }
  }
}

// The four entries fail for different reasons: G is no hex digit, twelve characters fit neither
// length, seven are one short, and the trailing blank makes nine because it is not trimmed. The
// refused entry is still shown as typed.
TEST_F(ProductSetScenario, WrongModelCodesAreRefusedBeforeAnythingIsWritten) {
  for (const char* model : {"P1U2M3SG", "P1U2M3S4P1U2", "P1U2M3S", "P1U2M3S4 "}) {
    test::Rig fresh(test::FixedPeriodRig());
    fresh.ShowPage(page::kProductSet);
    fresh.dlg.dlg.SetText(id::kSecondText, model);
    fresh.dlg.OnStartStop();
    ASSERT_GT(fresh.RunToEnd(), 0);
    EXPECT_EQ(fresh.Text(kSetState), "Mode Type Wrong") << model;
    EXPECT_EQ(fresh.dlg.dlg.At(id::kPageIcon).icon, icon::kRedLight);
    EXPECT_EQ(fresh.port.written.size(), 1u) << model;  // the version read only
    EXPECT_EQ(fresh.sim.inverter().holding[29], 0x1215);
    EXPECT_EQ(fresh.Text(kInputModule), model);
  }
}

// The serial is written and confirmed before the model code is judged, and a refused model does
// not undo it. XY9 is filled up with seven zeros.
TEST_F(ProductSetScenario, SerialStaysWrittenWhenTheModelStageFails) {
  Run("XY9", "P1U2M3SG");
  EXPECT_EQ(rig.Text(kSetState), "Mode Type Wrong");
  EXPECT_EQ(SerialRegisters(), "XY90000000");
  EXPECT_EQ(rig.Text(kRealNo), "XY90000000");
}

// Ten characters is the limit. The model code is valid here, yet it is not written either: a
// refused serial ends the run.
TEST_F(ProductSetScenario, ElevenCharacterSerialIsTooLongAndNothingIsSent) {
  Run("ABCDEFGHIJK", "P1U2M3S4");
  EXPECT_EQ(rig.Text(kSetState), "No. Too Long");
  EXPECT_EQ(Light(), icon::kRedLight);
  EXPECT_EQ(Requests(), std::vector<Request>{kVersionRead});
  EXPECT_EQ(SerialRegisters(), "PS24A10037");
}

// The entries hold bytes below the blank (0x1B, 0x07, tab) and 0x7F, which lies above the
// printable characters and so needs a check of its own.
TEST_F(ProductSetScenario, SerialWithControlBytesIsRefusedAndNothingIsSent) {
  for (const char* serial : {"AB\x1B]2;X\x07", "AB\tC", "AB\x7F"}) {
    test::Rig fresh(test::FixedPeriodRig());
    fresh.ShowPage(page::kProductSet);
    fresh.dlg.dlg.SetText(id::kValueText, serial);
    fresh.dlg.OnStartStop();
    ASSERT_GT(fresh.RunToEnd(), 0);
    EXPECT_EQ(fresh.Text(kSetState), "Input Data Error");
    EXPECT_EQ(fresh.dlg.dlg.At(id::kPageIcon).icon, icon::kRedLight);
    EXPECT_EQ(fresh.port.written.size(), 1u);  // the version read only
    EXPECT_FALSE(fresh.dlg.Page(page::kProductSet)->Outcome().state == PageOutcome::State::Done);
  }
}

// With both stages skipped nothing is left to fail, so the run ends as a success after the version
// read, on the second tick.
TEST_F(ProductSetScenario, BothEntriesEmptyEndAtOnce) {
  EXPECT_EQ(Run("", ""), 2);
  EXPECT_EQ(rig.Text(kSetState), "Product Set OK");
  EXPECT_EQ(Light(), icon::kGreenLight);
  EXPECT_EQ(Requests(), std::vector<Request>{kVersionRead});
}

TEST_F(ProductSetScenario, LockedInverterFailsTheSerialCheckAfterFiveRepeats) {
  // A locked inverter answers the writes but keeps its registers, so the fault shows at the read
  // back: "No. Check Fail", not "No. Set Fail".
  rig.sim.productSet().SetLocked(true);
  for (const uint16_t version : {uint16_t{315}, uint16_t{214}}) {
    // Both versions run on the same rig, so the record is emptied or the second count would
    // include the first run's reads.
    rig.port.written.clear();
    Version(version);
    Run("AB123", "P1U2M3S4");
    EXPECT_EQ(rig.Text(kSetState), "No. Check Fail") << version;
    EXPECT_EQ(rig.Text(kRealNo), "PS24A10037") << version;
    EXPECT_EQ(Light(), icon::kRedLight);
    size_t reads = 0;
    for (const Bytes& f : rig.port.written)
      reads += version >= 215 ? Decode(f) == Request{3, 23, 5} : f == kReadSerialFrame;
    // One read plus five repeats.
    EXPECT_EQ(reads, 6u) << version;
    EXPECT_EQ(Holding(29), 0x1215);  // the model stage never began
  }
}

TEST_F(ProductSetScenario, RefusedModbusWriteFailsAfterThreeRepeats) {
  // A non-zero return is the exception code the inverter answers with. Refusing register 25 lets
  // 23 and 24 through first, so the failure falls in the middle of the serial.
  rig.sim.inverter().writeCheck.push_back(
      [](uint16_t reg, uint16_t) -> uint8_t { return reg == 25 ? sim::kDeviceFailure : 0; });
  Run("AB123", "");
  EXPECT_EQ(rig.Text(kSetState), "No. Set Fail");
  EXPECT_EQ(Light(), icon::kRedLight);
  const auto r = Requests();
  // The first sending and three repeats make four. Being also the last request, it shows that
  // registers 26 and 27 and the read back were not tried.
  EXPECT_EQ(std::count(r.begin(), r.end(), Request{6, 25, '3' << 8 | '0'}), 4);
  EXPECT_EQ(r.back(), (Request{6, 25, '3' << 8 | '0'}));
}

// From one request of the Modbus dialogue on, every answer comes with a byte
// changed: what the page writes or reads back is not confirmed, so it ends
// in that stage's failure and goes no further.
TEST_F(ProductSetScenario, DamagedAnswersConfirmNothing) {
  const struct {
    const char* stage;
    Request from;        // the first request whose answers are damaged
    const char* result;  // what the page shows at the end
    Request never;       // a request of a later stage, never sent
  } cases[] = {
      {"the echo of a serial write", {6, 23, 'A' << 8 | 'B'}, "No. Set Fail", {3, 23, 5}},
      {"the serial read back", {3, 23, 5}, "No. Check Fail", {6, 29, 0x1234}},
      {"the model write's echo", {6, 29, 0x1234}, "Mode Set Fail", {3, 28, 2}},
      {"the model read back", {3, 28, 2}, "Mode Check Fail", {-1, -1, -1}},
  };
  // Which byte is changed is the plan's draw: several seeds, so that some
  // change only the check bytes and leave the registers as they were.
  for (const auto& c : cases) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      test::Rig fresh(test::FixedPeriodRig());
      fresh.ShowPage(page::kProductSet);
      fresh.sim.inverter().Set(sim::Bank::Holding, 73, 315);
      bool damaging = false;
      // The hook serves as a trigger: it sees each request before the answer is made, so the
      // damage already covers the answer to c.from. Returning false means no request is lost.
      fresh.port.lost = [&](const test::Request& r, size_t) {
        // Without the flag, each repeat of the request would install the plan again from its seed
        // and get the same damage every time.
        if (!damaging && Request{r.function, r.reg, r.value} == c.from) {
          fresh.sim.line().SetFaults(sim::FaultPlan(sim::FaultSettings{.corrupt = 1.0}, seed));
          damaging = true;
        }
        return false;
      };
      fresh.dlg.dlg.SetText(id::kValueText, "AB123");
      fresh.dlg.dlg.SetText(id::kSecondText, "P1U2M3S4");
      fresh.dlg.OnStartStop();
      ASSERT_GE(fresh.RunToEnd(), 0) << c.stage << ", seed " << seed;
      EXPECT_EQ(fresh.Text(kSetState), c.result) << c.stage << ", seed " << seed;
      EXPECT_EQ(fresh.dlg.dlg.At(id::kPageIcon).icon, icon::kRedLight)
          << c.stage << ", seed " << seed;
      // In the last case no later stage exists; {-1, -1, -1} then stands for any frame that is not
      // eight bytes long, such as a service write.
      for (const Bytes& f : fresh.port.written)
        EXPECT_NE(Decode(f), c.never) << c.stage << ", seed " << seed;
    }
  }
}

class SilentProductSet : public ProductSetScenario {
 protected:
  // Static because it is called to build the base class's argument, before the object exists.
  static sim::SimulatorOptions Silent() {
    sim::SimulatorOptions o;
    o.faults = sim::FaultPlan(sim::FaultSettings{.drop = 1.0}, 1);
    return o;
  }
  SilentProductSet() : ProductSetScenario(Silent()) {}
};

// The version read goes out twice. With no answer the unit is treated as an older one, and the
// 23-byte serial frame is sent six times before the stage fails, which makes eight frames.
TEST_F(SilentProductSet, UnreadVersionFallsBackToServiceFramesThenSetFails) {
  Run("AB123", "P1U2M3S4");
  EXPECT_EQ(rig.Text(kSetState), "No. Set Fail");
  EXPECT_EQ(Light(), icon::kRedLight);
  const auto& w = rig.port.written;
  ASSERT_EQ(w.size(), 2u + 6u);
  EXPECT_EQ(Decode(w[0]), kVersionRead);
  EXPECT_EQ(Decode(w[1]), kVersionRead);
  for (size_t i = 2; i < w.size(); ++i) EXPECT_EQ(w[i].size(), 23u);
  EXPECT_FALSE(rig.port.IsOpen());
}

// The number is raised first and then used: 7 becomes 8, and zeros fill the space between "AB" and
// "8" up to ten characters. The raised number goes back into the field for the next unit.
TEST_F(ProductSetScenario, CounterModeNumbersTheSerialWhenSwitchedOn) {
  rig.dlg.OnPageButton();
  EXPECT_EQ(rig.Text(id::kPageButton), "On");
  rig.dlg.dlg.SetText(id::kNumberField, "7");
  Run("AB", "");
  EXPECT_EQ(rig.Text(kSetState), "Product Set OK");
  EXPECT_EQ(SerialRegisters(), "AB00000008");
  EXPECT_EQ(rig.Text(id::kNumberField), "8");
  // The field and button stay hidden on this page, and entering it switches the mode off.
  EXPECT_FALSE(rig.dlg.dlg.Visible(id::kNumberField));
  EXPECT_FALSE(rig.dlg.dlg.Visible(id::kPageButton));
  rig.ShowPage(page::kDeviceInfo);
  rig.ShowPage(page::kProductSet);
  EXPECT_EQ(rig.Text(id::kPageButton), "Off");
  EXPECT_FALSE(static_cast<ProductSetPage*>(rig.dlg.Page(page::kProductSet))->CounterMode());
}

}  // namespace
}  // namespace pel
