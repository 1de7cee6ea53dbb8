// The three loader protocols against the simulated inverter, ticks driven
// here: each path to its result, the bytes on the line, the image the
// inverter ends up with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pages/FwUpdatePage.h"
#include "support/FirmwareFiles.h"
#include "support/Rig.h"

namespace pel {
namespace {

using Bytes = std::vector<uint8_t>;
using test::HexRec;
using test::SRec;

constexpr int kOpStep = 1013, kImageMark = 1017;

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes v(n);
  for (auto& b : v) b = static_cast<uint8_t>(random());
  return v;
}

// S2 records of 32 bytes for each chunk (offset, data), then S9.
std::string SRecordFile(const std::vector<std::pair<uint32_t, Bytes>>& chunks) {
  std::string s = SRec('0', {0, 0}, {'f', 'w'});
  for (const auto& [at, data] : chunks) {
    for (size_t i = 0; i < data.size(); i += 32) {
      const uint32_t a = at + static_cast<uint32_t>(i);
      const Bytes part(data.begin() + static_cast<long>(i),
                       data.begin() + static_cast<long>(std::min(i + 32, data.size())));
      s += SRec(
          '2',
          {static_cast<uint8_t>(a >> 16), static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a)},
          part);
    }
  }
  return s + "S9030000FC\r\n";
}

// `data` from word address `base` on: 32 bytes (16 words) a record.
std::string HexFile(uint32_t base, const Bytes& data) {
  std::string s;
  uint32_t upper = 0xFFFFFFFF;
  for (size_t i = 0; i < data.size(); i += 32) {
    const uint32_t word = base + static_cast<uint32_t>(i / 2);
    if (word >> 16 != upper) {
      upper = word >> 16;
      s += HexRec(4, 0, {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)});
    }
    s += HexRec(0, static_cast<uint16_t>(word),
                Bytes(data.begin() + static_cast<long>(i),
                      data.begin() + static_cast<long>(std::min(i + 32, data.size()))));
  }
  return s + ":00000001FF\r\n";
}

std::string Text(const Bytes& v) {
  return {v.begin(), v.end()};
}

size_t Count(const std::vector<Bytes>& written, const Bytes& frame) {
  return static_cast<size_t>(std::count(written.begin(), written.end(), frame));
}

// Records the texts a control takes, in order.
class TextLog : public DialogObserver {
 public:
  TextLog(const Dialog& dialog, int id) : dialog_(dialog), id_(id) {}
  void OnDialogChanged(int id, Change what) override {
    if (id == id_ && what == Change::Text) texts.push_back(dialog_.Text(id));
  }
  std::vector<std::string> texts;

 private:
  const Dialog& dialog_;
  int id_;
};

sim::SimulatorOptions Loaders(const std::string& faults, bool registerEntry = true) {
  sim::SimulatorOptions o;
  o.live = false;
  o.loaders.faults = *sim::LoaderFaults::Parse(faults);
  o.loaders.registerEntry = registerEntry;
  return o;
}

// An inverter switched off: whatever the tool sends, nothing comes back.
sim::SimulatorOptions SilentInverter() {
  sim::SimulatorOptions o;
  o.live = false;
  sim::FaultSettings lost;
  lost.drop = 1;
  o.faults = sim::FaultPlan(lost, 1);
  return o;
}

// Every write the tool made came 20 ms after its tick, a pause the page asked
// the ticker for.
void ExpectWaitBeforeEveryWrite(const test::Rig& h) {
  size_t previous = 0;
  for (size_t i = 0; i < h.port.written.size(); ++i) {
    ASSERT_GT(h.port.waitsBefore[i], previous) << "write " << i;
    EXPECT_EQ(h.clock.waits[h.port.waitsBefore[i] - 1], 20u);
    previous = h.port.waitsBefore[i];
  }
}

// ---- S-record ----

struct SRecordTransfer : ::testing::Test {
  // 0x8400 bytes: the first kilobyte and the kilobyte from 0x8000 carry data.
  const Bytes low = RandomBytes(0x400, 1);
  const Bytes high = RandomBytes(0x400, 2);
  std::string File() const { return SRecordFile({{0, low}, {0x8000, high}}); }
};

TEST_F(SRecordTransfer, ImageGoesAroundTheLoadersOwnRange) {
  test::Rig h(test::FwUpdateRig(Loaders("")));
  TextLog progress(h.dlg.dlg, kOpStep);
  h.dlg.dlg.SetObserver(&progress);
  h.Update(h.Write("fw.mot", File()));
  EXPECT_GT(h.RunToEnd(), 0);
  EXPECT_EQ(h.Result(), "Update OK");

  // The inverter took the register write: no "?#acex" text. Then "A", "W", the
  // header with the size, and each 128-byte block after a 0x11 exchange.
  const auto& w = h.port.written;
  EXPECT_EQ(h.sim.inverter().holding[31], 1);
  EXPECT_EQ(Count(w, Bytes{'?', '#', 'a', 'c', 'e', 'x'}), 0u);
  const auto a = std::find(w.begin(), w.end(), Bytes{'A'});
  ASSERT_NE(a, w.end());
  ASSERT_GE(w.end() - a, 3 + 2 * 16 + 1);
  EXPECT_EQ(a[1], Bytes{'W'});
  EXPECT_EQ(a[2], (Bytes{0, 0, 0, 0, 0x00, 0x00, 0x84, 0x00}));
  Bytes sent;
  for (int block = 0; block < 16; ++block) {
    EXPECT_EQ(a[3 + 2 * block], Bytes{0x11});
    sent.insert(sent.end(), a[4 + 2 * block].begin(), a[4 + 2 * block].end());
  }
  EXPECT_EQ(a[3 + 32], Bytes{0x11});
  Bytes expected = low;
  expected.insert(expected.end(), high.begin(), high.end());
  EXPECT_EQ(sent, expected);

  // Blocks are counted as sent, the loader's own range left out, so that the
  // text and the bar agree from the first block on.
  std::vector<int> numbers;
  for (const std::string& t : progress.texts)
    if (t.find('/') != std::string::npos) numbers.push_back(std::stoi(t));
  std::vector<int> want;
  for (int n = 1; n <= 16; ++n) want.push_back(n);
  EXPECT_EQ(numbers, want);
  EXPECT_EQ(progress.texts.front(), "Loading...");
  EXPECT_NE(std::find(progress.texts.begin(), progress.texts.end(), "1/16--6%"),
            progress.texts.end());
  EXPECT_NE(std::find(progress.texts.begin(), progress.texts.end(), "9/16--56%"),
            progress.texts.end());
  EXPECT_NE(std::find(progress.texts.begin(), progress.texts.end(), "16/16--100%"),
            progress.texts.end());
  EXPECT_EQ(h.page().Progress().done, 16u);
  EXPECT_EQ(h.page().Progress().total, 16u);
  const Control& bar = h.dlg.dlg.At(id::kProgressBar);  // what the window's bar shows
  EXPECT_TRUE(bar.visible);
  EXPECT_EQ(bar.progress, 16u);
  EXPECT_EQ(bar.progressMax, 16u);

  const sim::ProgrammedImage& image = h.sim.loaders().image;
  EXPECT_TRUE(image.complete);
  EXPECT_EQ(image.size, 0x8400u);
  EXPECT_TRUE(std::equal(low.begin(), low.end(), image.bytes.begin()));
  EXPECT_TRUE(std::equal(high.begin(), high.end(), image.bytes.begin() + 0x8000));
  EXPECT_TRUE(std::all_of(image.bytes.begin() + 0x400, image.bytes.begin() + 0x8000,
                          [](uint8_t b) { return b == 0xFF; }));
  ExpectWaitBeforeEveryWrite(h);
  h.dlg.dlg.SetObserver(nullptr);
}

TEST_F(SRecordTransfer, PeriodsOfThePhases) {
  test::Rig h(test::FwUpdateRig(Loaders("")));
  h.Update(h.Write("fw.mot", File()));
  EXPECT_EQ(h.dlg.cycle.PollPeriodMs, h.dlg.settings.SciTime);
  h.Tick();
  EXPECT_EQ(h.dlg.cycle.PollPeriodMs, 1000u);  // loading
  h.RunToStep(5);
  EXPECT_EQ(h.dlg.cycle.PollPeriodMs, 500u);
  h.RunToStep(8);
  EXPECT_EQ(h.dlg.cycle.PollPeriodMs, 40u);
  h.RunToEnd();
  EXPECT_EQ(h.dlg.cycle.PollPeriodMs, 1000u);  // stopped
}

TEST_F(SRecordTransfer, ApplicationWithoutRegister31IsReachedByItsText) {
  test::Rig h(test::FwUpdateRig(Loaders("", false)));
  h.Update(h.Write("fw.mot", File()));
  h.RunToEnd();
  EXPECT_EQ(h.Result(), "Update OK");
  const Bytes text = {'?', '#', 'a', 'c', 'e', 'x'};
  const auto& w = h.port.written;
  ASSERT_GE(w.size(), 5u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w[static_cast<size_t>(i)].size(), 8u);  // refused writes
  EXPECT_EQ(w[3], text);
  EXPECT_EQ(w[4], text);  // again on the third tick of step 4
  EXPECT_EQ(w[5], Bytes{'A'});
}

TEST_F(SRecordTransfer, SilentInverterEndsWithSystemNotReady) {
  test::Rig h(test::FwUpdateRig(SilentInverter()));
  h.Update(h.Write("fw.mot", File()));
  // Load, checksum, four ticks of step 3, six of step 4, nine of step 5.
  EXPECT_EQ(h.RunToEnd(), 2 + 4 + 6 + 9);
  EXPECT_EQ(h.Result(), "System Not ready");
  const auto& w = h.port.written;
  // Three register writes, "?#acex" and its repeat, "A" on the sixth tick of
  // step 4 and on each of the eight ticks of step 5 before the ninth gives up.
  ASSERT_EQ(w.size(), 3u + 2u + 9u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(w[i].size(), 8u);
  EXPECT_EQ(w[3], (Bytes{'?', '#', 'a', 'c', 'e', 'x'}));
  EXPECT_EQ(w[4], w[3]);
  for (size_t i = 5; i < w.size(); ++i) EXPECT_EQ(w[i], Bytes{'A'});
}

struct ResultCase {
  const char* what;
  std::string faults;
  const char* result;
  Bytes resent = {};  // a frame sent again while the loader stays silent ...
  size_t times = 0;   // ... this many times in all
};

// Frames that begin with `head`.
size_t CountStarting(const std::vector<Bytes>& written, const Bytes& head) {
  return static_cast<size_t>(std::count_if(written.begin(), written.end(), [&](const Bytes& f) {
    return f.size() >= head.size() && std::equal(head.begin(), head.end(), f.begin());
  }));
}

TEST_F(SRecordTransfer, EachFailureEndsWithItsResult) {
  const ResultCase cases[] = {
      {"erase answered 0x07", "erase-refused", "Erase Fail"},
      {"erase never confirmed", "erase-silent", "Erase Fail"},
      {"block 3 answered 0x07", "refuse-block=3", "Systen Return Error"},
      {"acknowledgement of block 3 lost", "lose-ack=3", "Tx File Fail"},
      {"header never answered", "ignore=header", "Tx File Fail"},
      {"no final sum", "ignore=sum", "Sun Check Fail"},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::Rig h(test::FwUpdateRig(Loaders(c.faults)));
    h.Update(h.Write("fw.mot", File()));
    EXPECT_GT(h.RunToEnd(), 0);
    EXPECT_EQ(h.Result(), c.result);
    EXPECT_FALSE(h.port.IsOpen());
  }
}

// With the image's own check byte 0, an empty read (RxBuf filled with 0xFF)
// would sum to 255 like the loader's answer: only an answer that came counts.
TEST_F(SRecordTransfer, NoFinalSumFailsTheCheckEvenForAnImageWhoseCheckByteIsZero) {
  Bytes data = low;
  uint8_t checkByte = 0;
  {
    test::Rig h(test::FwUpdateRig(Loaders("")));
    h.Update(h.Write("fw.mot", SRecordFile({{0, data}, {0x8000, high}})));
    h.RunToEnd();
    ASSERT_EQ(h.Result(), "Update OK");
    checkByte = h.fw->FwChecksum;
  }
  // The sum of the image grows by the check byte, which makes the check byte 0.
  data[0] = static_cast<uint8_t>(data[0] + checkByte);
  test::Rig h(test::FwUpdateRig(Loaders("ignore=sum")));
  h.Update(h.Write("fw.mot", SRecordFile({{0, data}, {0x8000, high}})));
  EXPECT_GT(h.RunToEnd(), 0);
  ASSERT_EQ(h.fw->FwChecksum, 0);
  EXPECT_EQ(h.Result(), "Sun Check Fail");
}

TEST_F(SRecordTransfer, WrongSumFromTheInverterFailsTheCheck) {
  test::Rig h(test::FwUpdateRig(Loaders("")));
  h.Update(h.Write("fw.mot", File()));
  h.RunToStep(9);
  h.RunToStep(8);
  h.sim.loaders().image.bytes[0] ^= 0x01;  // a flash cell that did not take the write
  h.RunToEnd();
  EXPECT_EQ(h.Result(), "Sun Check Fail");
}

TEST_F(SRecordTransfer, ImageEndingInsideTheLoadersRangeIsRefusedBeforeAnythingIsSent) {
  test::Rig h(test::FwUpdateRig(Loaders("")));
  h.Update(h.Write("fw.mot", SRecordFile({{0, RandomBytes(0x800, 3)}})));
  h.RunToEnd();
  EXPECT_EQ(h.Result(), "Update Fail");
  EXPECT_TRUE(h.port.written.empty());
  ASSERT_EQ(h.ui.messages.size(), 1u);
  EXPECT_NE(h.ui.messages[0].text.find("2048 bytes"), std::string::npos);
  EXPECT_NE(h.ui.messages[0].text.find("0x8000"), std::string::npos);
  EXPECT_EQ(h.ui.messages[0].caption, "Error");
}

TEST_F(SRecordTransfer, SmallImageNeedsNoJump) {
  test::Rig h(test::FwUpdateRig(Loaders("")));
  const Bytes data = RandomBytes(300, 4);
  h.Update(h.Write("fw.mot", SRecordFile({{0, data}})));
  h.RunToEnd();
  EXPECT_EQ(h.Result(), "Update OK");
  EXPECT_EQ(h.sim.loaders().image.size, 384u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), h.sim.loaders().image.bytes.begin()));
  EXPECT_EQ(h.sim.loaders().image.bytes[300], 0x00);  // the file's fill, sent as it is
}

// ---- HEX ----

struct HexTransfer : ::testing::Test {
  const Bytes data = RandomBytes(40 * 128 - 10, 5);
  std::string File() const { return HexFile(0x3F000, data); }
};

TEST_F(HexTransfer, ImageArrivesWholeAfterTheFramedDialogue) {
  test::Rig h(test::FwUpdateRig(Loaders("")));
  h.Update(h.Write("fw.hex", File()));
  h.RunToEnd();
  EXPECT_EQ(h.Result(), "Update OK");
  const auto& w = h.port.written;
  // The inverter answered the register write: "F" follows at once.
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w[0].size(), 8u);
  EXPECT_EQ(h.sim.inverter().holding[31], 0x100);
  EXPECT_EQ(w[1], (Bytes{0x0A, 0x00, 'F', 0x00, 0x50}));
  EXPECT_EQ(w[2], (Bytes{0x0A, 0x00, 'W', 0x00, 0x61}));
  // "S": base address 0x0003F000, 40 blocks.
  EXPECT_EQ(w[3], (Bytes{0x0A, 0x06, 'S', 0x00, 0x03, 0xF0, 0x00, 0x00, 0x28, 0x01, 0x7E}));
  EXPECT_EQ(w.back(), (Bytes{0x0A, 0x00, 'E', 0x00, 0x4F}));

  const sim::ProgrammedImage& image = h.sim.loaders().image;
  EXPECT_TRUE(image.complete);
  EXPECT_EQ(image.baseAddress, 0x3F000u);
  EXPECT_EQ(image.size, 40u * 128);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), image.bytes.begin()));
  EXPECT_TRUE(std::all_of(image.bytes.begin() + static_cast<long>(data.size()),
                          image.bytes.begin() + 40 * 128, [](uint8_t b) { return b == 0xFF; }));
  EXPECT_EQ(h.page().Progress().done, 40u);
  EXPECT_EQ(h.Text(kOpStep), "40/40--100%");
  ExpectWaitBeforeEveryWrite(h);
}

TEST_F(HexTransfer, EmptyImageIsRefusedBeforeAnythingIsSent) {
  test::Rig h(test::FwUpdateRig(Loaders("")));
  h.Update(h.Write("empty.hex", ":00000001FF\r\n"));
  h.RunToEnd();
  EXPECT_EQ(h.Result(), "Read FW File Fail");
  EXPECT_TRUE(h.port.written.empty());
}

TEST_F(HexTransfer, PeriodsOfThePhases) {
  test::Rig h(test::FwUpdateRig(Loaders("")));
  h.Update(h.Write("fw.hex", File()));
  h.RunToStep(5);
  EXPECT_EQ(h.dlg.cycle.PollPeriodMs, 1000u);
  h.RunToStep(51);
  EXPECT_EQ(h.dlg.cycle.PollPeriodMs, 20u);
}

TEST_F(HexTransfer, SilentInverterGetsTenWritesThenThePrepareFrame) {
  test::Rig h(test::FwUpdateRig(SilentInverter()));
  h.Update(h.Write("fw.hex", File()));
  h.RunToEnd();
  EXPECT_EQ(h.Result(), "System Not ready");
  const auto& w = h.port.written;
  const Bytes prepare = {0x0A, 0x00, 'F', 0x00, 0x50};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(w[i].size(), 8u);
  EXPECT_EQ(w[10], prepare);
  // Again on every second of the nineteen ticks before the twentieth gives up.
  EXPECT_EQ(w.size(), 11u + 9u);
  EXPECT_EQ(Count(w, prepare), 10u);
}

TEST_F(HexTransfer, EachFailureEndsWithItsResult) {
  const ResultCase cases[] = {
      // "W" again on the 10th and 20th of 21 ticks, "S" on every second of 11,
      // a block or "E" on every 100th of 601.
      {"erase never confirmed", "erase-silent", "Erase Fail", {0x0A, 0x00, 'W'}, 3},
      {"acknowledgement followed by one more byte",
       "trailing-byte",
       "Erase Fail",
       {0x0A, 0x00, 'W'},
       3},
      {"start frame not acknowledged", "ignore=start", "Systen Return Error", {0x0A, 0x06, 'S'}, 6},
      {"blocks not acknowledged", "ignore=block", "Tx File Fail", {0x0A, 130, 'D', 0, 0}, 7},
      {"end frame not acknowledged", "ignore=end", "End Fail", {0x0A, 0x00, 'E'}, 7},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::Rig h(test::FwUpdateRig(Loaders(c.faults)));
    h.Update(h.Write("fw.hex", File()));
    EXPECT_GT(h.RunToEnd(), 0);
    EXPECT_EQ(h.Result(), c.result);
    EXPECT_EQ(CountStarting(h.port.written, c.resent), c.times);
    EXPECT_FALSE(h.sim.loaders().image.complete);
  }
}

TEST_F(HexTransfer, SplitAcknowledgementsAreCollectedAcrossTicks) {
  test::Rig h(test::FwUpdateRig(Loaders("split-acks")));
  h.Update(h.Write("fw.hex", File()));
  h.RunToStep(51);
  // Collect the first block's acknowledgement tick by tick: its first piece
  // asks the next tick to append the rest.
  bool sawPiece = false;
  while (h.dlg.cycle.PollStep == 51) {
    h.Tick();
    if (h.frame.RxStart != 0) sawPiece = true;
  }
  EXPECT_TRUE(sawPiece);
  h.RunToEnd();
  EXPECT_EQ(h.Result(), "Update OK");
  EXPECT_TRUE(std::equal(data.begin(), data.end(), h.sim.loaders().image.bytes.begin()));
}

TEST_F(HexTransfer, LostBlockAcknowledgementIsRecoveredByTheResend) {
  test::Rig h(test::FwUpdateRig(Loaders("lose-ack=7")));
  h.Update(h.Write("fw.hex", File()));
  h.RunToEnd();
  EXPECT_EQ(h.Result(), "Update OK");
  size_t blockSevenSent = 0;
  for (const Bytes& f : h.port.written)
    if (f.size() == 135 && f[2] == 'D' && f[3] == 0 && f[4] == 7) ++blockSevenSent;
  EXPECT_EQ(blockSevenSent, 2u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), h.sim.loaders().image.bytes.begin()));
}

TEST_F(HexTransfer, CancelStopsAtOnceAndTheNextUpdateStartsFromTheFile) {
  test::Rig h(test::FwUpdateRig(Loaders("")));
  const std::string path = h.Write("fw.hex", File());
  h.Update(path);
  h.RunToStep(51);
  h.Ticks(30);
  ASSERT_GE(h.dlg.cycle.PollStep, 50);
  const size_t written = h.port.written.size();
  h.ui.yesNoAnswer = true;  // "Stop anyway?"
  h.dlg.OnStartStop();      // Cancel
  EXPECT_EQ(h.dlg.cycle.PollStep, 0);
  EXPECT_FALSE(h.port.IsOpen());
  EXPECT_EQ(h.Text(id::kStartStop), "Update");
  h.Tick();
  EXPECT_EQ(h.port.written.size(), written);
  EXPECT_FALSE(h.sim.loaders().image.complete);

  h.clock.Advance(15000);  // the loader, left half-way, falls back
  h.Update(path);
  h.RunToEnd();
  EXPECT_EQ(h.Result(), "Update OK");
  EXPECT_TRUE(h.sim.loaders().image.complete);
}

// ---- binary ----

struct BinaryTransfer : ::testing::Test {
  const Bytes data = RandomBytes(2049, 6);
};

TEST_F(BinaryTransfer, ImageGoesInBlocksOfSeventySix) {
  test::Rig h(test::FwUpdateRig(Loaders("")));
  h.Update(h.Write("fw.bin", Text(data)));
  h.RunToEnd();
  EXPECT_EQ(h.Result(), "Update OK");
  const auto& w = h.port.written;
  // The write was answered: the erase frame comes on the third tick after it.
  EXPECT_EQ(w[0].size(), 8u);
  EXPECT_EQ(h.sim.inverter().holding[31], 1);
  EXPECT_EQ(h.Text(kImageMark), "");
  EXPECT_EQ(w[1], (Bytes{0x03, 0x20, 0x20}));
  // Sent again every second tick while the erase takes its seconds, then the header.
  const auto header = std::find_if(w.begin(), w.end(), [](const Bytes& f) { return f[0] == 0x0B; });
  ASSERT_NE(header, w.end());
  EXPECT_EQ(*header, (Bytes{0x0B, 0x2A, 0x21, 0, 0, 0, 0, 0x00, 0x00, 0x08, 0x01}));
  EXPECT_TRUE(std::all_of(w.begin() + 1, header, [](const Bytes& f) {
    return f == Bytes{0x03, 0x20, 0x20};
  }));
  std::vector<Bytes> blocks;
  for (const Bytes& f : w)
    if (f[0] == 0xCC && f[3] == 0x24) blocks.push_back(f);
  ASSERT_EQ(blocks.size(), 27u);
  EXPECT_EQ(blocks[0][1], 79);
  EXPECT_EQ(blocks[26][1], 76);  // 73 bytes
  EXPECT_EQ(blocks[26].size(), 77u);
  EXPECT_EQ(w.back(), (Bytes{0xCC, 0x03, 0x25, 0x25}));
  EXPECT_EQ(Count(w, Bytes{0x03, 0x23, 0x23}), 28u);  // after the header and each block
  const sim::ProgrammedImage& image = h.sim.loaders().image;
  EXPECT_TRUE(image.complete);
  EXPECT_EQ(image.size, 2049u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), image.bytes.begin()));
  EXPECT_EQ(h.Text(kOpStep), "27/27--100%");
  ExpectWaitBeforeEveryWrite(h);
}

TEST_F(BinaryTransfer, PidbImageWritesSixteenAndSaysSo) {
  test::Rig h(test::FwUpdateRig(Loaders("")));
  Bytes pidb = data;
  std::memcpy(pidb.data() + pidb.size() - 4, "PIDB", 4);
  h.Update(h.Write("fw.bin", Text(pidb)));
  h.RunToEnd();
  EXPECT_EQ(h.Result(), "Update OK");
  EXPECT_EQ(h.sim.inverter().holding[31], 16);
  EXPECT_EQ(h.Text(kImageMark), "PIDB");
}

TEST_F(BinaryTransfer, SilentInverterGetsFiveWritesThenTheErase) {
  test::Rig h(test::FwUpdateRig(SilentInverter()));
  h.Update(h.Write("fw.bin", Text(data)));
  h.RunToEnd();
  EXPECT_EQ(h.Result(), "System Not ready");
  const auto& w = h.port.written;
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(w[i].size(), 8u);
  const Bytes erase = {0x03, 0x20, 0x20};
  EXPECT_EQ(w[5], erase);
  // Again on every second of the eleven ticks before the twelfth gives up.
  EXPECT_EQ(w.size(), 6u + 5u);
  EXPECT_EQ(Count(w, erase), 6u);
}

TEST_F(BinaryTransfer, EachFailureEndsWithItsResult) {
  const ResultCase cases[] = {
      // The erase again on every second of 12 ticks, the header on every 300th
      // of 851, a block on every 100th of 601, "next" and the end on every
      // 25th of 601.
      {"erase never confirmed", "erase-silent", "System Not ready", {0x03, 0x20, 0x20}, 6},
      {"header not acknowledged", "ignore=header", "Tx File Fail", {0x0B, 0x2A, 0x21}, 3},
      {"blocks not acknowledged", "ignore=block", "Tx File Fail", {0xCC, 79}, 7},
      {"next never answered", "ignore=next", "Tx File Fail", {0x03, 0x23, 0x23}, 25},
      {"never ready for the next block", "ignore=ready", "Tx File Fail", {0x03, 0x23, 0x23}, 25},
      {"end frame not acknowledged", "ignore=end", "End Fail", {0xCC, 0x03, 0x25, 0x25}, 25},
      // The stray byte sits where the readiness is looked for behind 00 CC.
      {"a byte behind every acknowledgement",
       "trailing-byte",
       "Tx File Fail",
       {0x03, 0x23, 0x23},
       25},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::Rig h(test::FwUpdateRig(Loaders(c.faults)));
    h.Update(h.Write("fw.bin", Text(data)));
    EXPECT_GT(h.RunToEnd(), 0);
    EXPECT_EQ(h.Result(), c.result);
    EXPECT_EQ(CountStarting(h.port.written, c.resent), c.times);
    EXPECT_FALSE(h.sim.loaders().image.complete);
  }
}

TEST_F(BinaryTransfer, SplitAndLostAcknowledgementsStillDeliverTheImage) {
  const ResultCase cases[] = {
      {"split acknowledgements", "split-acks", "Update OK"},
      {"acknowledgement of block 5 lost", "lose-ack=5", "Update OK"},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::Rig h(test::FwUpdateRig(Loaders(c.faults)));
    h.Update(h.Write("fw.bin", Text(data)));
    h.RunToEnd();
    EXPECT_EQ(h.Result(), c.result);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), h.sim.loaders().image.bytes.begin()));
  }
}

}  // namespace
}  // namespace pel
