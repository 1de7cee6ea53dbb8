// The readers of outside input fed seeded random bytes: the entry scanner
// behind the language and configuration files, and CheckAnswer and the Device
// Info page behind the serial line. Besides the properties checked here, the
// sanitized build proves that none of them reads or writes outside its buffers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

#include "link/ModbusCodec.h"
#include "pages/DeviceInfoPage.h"
#include "shell/ConfigFile.h"
#include "shell/MainDlg.h"
#include "support/FakeHost.h"
#include "support/ScratchDir.h"
#include "support/ScriptedPort.h"
#include "support/TempDir.h"
#include "support/TextEntries.h"
#include "text/EntryScanner.h"
#include "text/LanguageFile.h"

namespace pel {
namespace {

using Bytes = std::vector<uint8_t>;

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  // A number from lo to hi, both included.
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  bool OneIn(int n) { return Between(1, n) == 1; }
  uint8_t Byte() { return static_cast<uint8_t>(Between(0, 255)); }
  template <typename T>
  const T& Pick(const std::vector<T>& from) {
    return from[static_cast<size_t>(Between(0, static_cast<int>(from.size()) - 1))];
  }

 private:
  std::mt19937 engine_;
};

// ---- entry files ----

// Text that looks like a language or configuration file often enough for the
// scanner to get deep into its states: whole entries, pieces of the marks,
// section and key names, and stray bytes.
std::string EntryText(Random& r) {
  static const std::vector<std::string> sections = {
      "sMenuText", "sTextV",    "sButtonVew", "sTitleString", "sInvState", "sAboutText",
      "PrintText", "sysconfig", "software",   "Sysconfig",    "",          "sGridCMDT"};
  static const std::vector<std::string> keys = {"Language",   "COM",           "Invaddr", "SCItime",
                                                "FWfilepath", "configversion", "a",       ""};
  static const std::vector<std::string> pieces = {
      "Pel.", "Pel",  "P", "PPel.", ".", "[", "=", "]",   ";",          "[=]", "[;]", "[;",
      "[=",   "\r\n", " ", "-",     "+", "0", "7", "258", "4294967296", "\t",  "简体"};
  auto value = [&] {
    std::string v;
    for (int n = r.Between(0, 4); n > 0; --n) v += r.OneIn(3) ? r.Pick(keys) : r.Pick(pieces);
    return v;
  };
  std::string text;
  for (int n = r.Between(0, 120); n > 0; --n) {
    switch (r.Between(0, 5)) {
      case 0:
      case 1:
        text += "Pel." + r.Pick(sections) + "." + r.Pick(keys) + "[=]" + value() + "[;]\r\n";
        break;
      case 2:
        text += r.Pick(sections);
        break;
      case 3:
        text += r.Pick(keys);
        break;
      case 4:
        text += r.Pick(pieces);
        break;
      default:
        text += static_cast<char>(r.Byte());
    }
  }
  return text;
}

struct Seen {
  std::string section, key, value;
  int index;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> ScanInPieces(const std::string& text, Random& r, bool oneByte) {
  std::vector<Seen> seen;
  EntryScanner scanner([&seen](const Entry& e) {
    seen.push_back({e.section, e.key, e.value, e.index});
  });
  for (size_t at = 0; at < text.size();) {
    const size_t piece = oneByte ? 1 : static_cast<size_t>(r.Between(1, 700));
    scanner.Feed(std::string_view(text).substr(at, piece));
    at += piece;
  }
  return seen;
}

TEST(RandomInput, EntryScannerGivesTheSameEntriesForAnyPieces) {
  Random r(20240611);
  for (int run = 0; run < 400; ++run) {
    const std::string text = EntryText(r);
    SCOPED_TRACE("run " + std::to_string(run));
    std::vector<Seen> whole;
    EntryScanner scanner([&whole](const Entry& e) {
      whole.push_back({e.section, e.key, e.value, e.index});
    });
    scanner.Feed(text);
    EXPECT_EQ(ScanInPieces(text, r, true), whole);
    EXPECT_EQ(ScanInPieces(text, r, false), whole);
  }
}

TEST(RandomInput, LanguageFileStoresWhatItsEntriesSay) {
  Random r(7);
  test::ScratchDir dir;
  for (int run = 0; run < 100; ++run) {
    const std::string text = EntryText(r);
    SCOPED_TRACE("run " + std::to_string(run));
    dir.Write("Pel_Language_German.ini", text);
    Texts read = BuiltInTexts();
    ASSERT_TRUE(LoadLanguage(read, dir.Dir(), 1));

    // The same bytes one at a time, stored through the section list of the tests.
    Texts expected = BuiltInTexts();
    std::vector<test::TextSection> sections = test::Sections(expected);
    EntryScanner scanner([&sections](const Entry& e) {
      for (test::TextSection& s : sections)
        if (s.name == e.section && static_cast<size_t>(e.index) < s.fromFile)
          *s.entries[static_cast<size_t>(e.index)] = e.value;
    });
    for (char c : text) scanner.Feed(std::string_view(&c, 1));
    EXPECT_EQ(test::Flatten(read), test::Flatten(expected));
  }
}

// A configuration file as a hand edit or a damaged disk may leave it: mostly
// entries of its own section, with numbers, blanks and junk for values.
std::string ConfigText(Random& r) {
  static const std::vector<std::string> keys = {"Language",   "COM",           "Invaddr", "SCItime",
                                                "FWfilepath", "configversion", "language"};
  static const std::vector<std::string> values = {"0",           "1",
                                                  "3",           "258",
                                                  "-1",          " 17 (RS485)",
                                                  "+1000ms",     "4294967296",
                                                  "99999999999", "",
                                                  " ",           "x7",
                                                  "COM1",        "/dev/ttyUSB0",
                                                  "a[b",         "a[;b",
                                                  "[=]",         "C:\\fw\\a.mot",
                                                  "简体"};
  std::string text;
  for (int n = r.Between(0, 12); n > 0; --n) {
    if (r.OneIn(8)) {
      text += EntryText(r).substr(0, static_cast<size_t>(r.Between(0, 60)));
    } else {
      const std::string section = r.OneIn(10) ? "Layout" : "sysconfig";
      text += "Pel." + section + "." + r.Pick(keys) + "[=]" + r.Pick(values) + "[;]\r\n";
    }
  }
  return text;
}

std::string Show(const Settings& s) {
  return std::to_string(s.LanguageId) + "|" + s.ComName + "|" + std::to_string(s.InvAddr) + "|" +
         std::to_string(s.SciTime) + "|" + s.FirmwarePath;
}

TEST(RandomInput, AcceptedConfigurationReadsBackTheSameOnceWritten) {
  Random r(1000);
  test::ScratchDir dir;
  const std::string path = ConfigFilePath(dir.Dir());
  Settings before;
  before.ComName = "COM7";
  int accepted = 0;
  for (int run = 0; run < 400; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    dir.Write("Pel_config.ini", ConfigText(r));
    Settings read = before;
    if (!ReadConfigFile(path, read)) {
      EXPECT_EQ(Show(read), Show(before));
      continue;
    }
    ++accepted;
    ASSERT_TRUE(WriteConfigFile(path, read));
    Settings again;
    ASSERT_TRUE(ReadConfigFile(path, again));
    EXPECT_EQ(Show(again), Show(read));
  }
  // The text generator must reach both outcomes, or the test proves little.
  EXPECT_GT(accepted, 10);
  EXPECT_LT(accepted, 390);
}

// ---- answers on the line ----

// CRC-16/MODBUS bit by bit, as the protocol defines it; the low byte goes first.
uint16_t BitwiseCrc(const uint8_t* bytes, size_t length) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

void AppendCrc(Bytes& b) {
  const uint16_t crc = BitwiseCrc(b.data(), b.size());
  b.push_back(static_cast<uint8_t>(crc & 0xFF));
  b.push_back(static_cast<uint8_t>(crc >> 8));
}

// What the inverter, a neighbour on the line or noise might leave: answers to
// reads and writes with a correct CRC (some of them for the request sent),
// exception answers, answers cut short, with a flipped byte or trailing
// bytes, and plain noise.
Bytes LineBytes(Random& r, uint8_t function = 0) {
  Bytes b;
  if (r.OneIn(5)) {
    for (int n = r.Between(0, 300); n > 0; --n) b.push_back(r.Byte());
    return b;
  }
  b.push_back(r.OneIn(4) ? r.Byte() : 1);
  const int kind = r.Between(0, 9);
  if (kind == 0) {  // write echo
    b.push_back(r.OneIn(2) ? 6 : 16);
    for (int i = 0; i < 4; ++i) b.push_back(r.Byte());
  } else if (kind == 1) {  // exception
    b.push_back(static_cast<uint8_t>(r.Between(129, 255)));
    b.push_back(r.Byte());
  } else {
    b.push_back(function && !r.OneIn(5) ? function : r.Byte());
    const int count = r.OneIn(4) ? r.Between(0, 255) : 90;
    b.push_back(static_cast<uint8_t>(count));
    for (int i = 0; i < std::min(count, 170); ++i) b.push_back(r.Byte());
  }
  AppendCrc(b);
  if (r.OneIn(6)) b.resize(static_cast<size_t>(r.Between(0, static_cast<int>(b.size()))));
  if (r.OneIn(6) && !b.empty())
    b[static_cast<size_t>(r.Between(0, static_cast<int>(b.size()) - 1))] ^= 0x10;
  if (r.OneIn(6))
    for (int n = r.Between(1, 40); n > 0; --n) b.push_back(r.Byte());
  return b;
}

// The answer rule of the protocol, with our two limits: an exception answer and
// a byte count above 147 are refused without a CRC.
bool Acceptable(const uint8_t* rx) {
  size_t covered = 6;
  if (rx[1] != 6 && rx[1] != 16) {
    if (rx[1] > 128 || rx[2] > 147) return false;
    covered = rx[2] + 3u;
  }
  const uint16_t crc = BitwiseCrc(rx, covered);
  return rx[covered] == (crc & 0xFF) && rx[covered + 1] == (crc >> 8);
}

TEST(RandomInput, CheckAnswerLooksAtRxBufAloneAndFollowsTheCrc) {
  Random r(99);
  auto frame = std::make_unique<FrameBuf>();
  int accepted = 0;
  for (int run = 0; run < 20000; ++run) {
    uint8_t* rx = frame->RxBuf();
    for (int i = 0; i < FrameBuf::kRxSize; ++i) rx[i] = r.Byte();
    const Bytes line = LineBytes(r, static_cast<uint8_t>(r.Between(1, 4)));
    std::copy_n(line.begin(), std::min<size_t>(line.size(), FrameBuf::kRxSize), rx);
    for (int i = 0; i < FrameBuf::kTxSize; ++i) frame->TxBuf()[i] = r.Byte();
    const bool expected = Acceptable(rx);
    accepted += expected;

    // TxBuf is off limits: poisoned where the sanitizer runs.
    ASAN_POISON_MEMORY_REGION(frame->TxBuf(), FrameBuf::kTxSize);
    const bool got = CheckAnswer(*frame);
    ASAN_UNPOISON_MEMORY_REGION(frame->TxBuf(), FrameBuf::kTxSize);
    ASSERT_EQ(got, expected) << "run " << run;
  }
  EXPECT_GT(accepted, 2000);
}

TEST(RandomInput, DeviceInfoPageSurvivesWhateverTheLineBrings) {
  test::TempDir dir;
  test::FakeUi ui;
  test::FakeClock clock;
  test::ScriptedPort port;
  Texts texts = BuiltInTexts();
  FrameBuf frame;
  MainDlg dlg(texts, frame, nullptr, dir.str(), {port, ui, clock});
  dlg.SetPage(page::kDeviceInfo, std::make_unique<DeviceInfoPage>());
  dlg.OnInitDialog();
  dlg.OnStartStop();
  ASSERT_EQ(dlg.run.PollStep, 1);

  // The request that awaits its answer in each step of the page.
  const std::pair<uint8_t, Bytes> requests[] = {
      {DeviceInfoPage::kReadHoldingLow, {1, 3, 0, 0, 0, 45}},
      {DeviceInfoPage::kReadHoldingHigh, {1, 3, 0, 45, 0, 45}},
      {DeviceInfoPage::kReadInputLow, {1, 4, 0, 0, 0, 45}},
      {DeviceInfoPage::kReadInputHigh, {1, 4, 0, 45, 0, 45}},
  };
  Random r(4105);
  std::set<uint8_t> stepsSeen;
  for (int tick = 0; tick < 20000; ++tick) {
    if (r.OneIn(300)) {  // the user stops and starts again
      dlg.OnStartStop();
      dlg.OnStartStop();
      port.written.clear();
      dlg.OnPollMessage();
    }
    const uint8_t function = frame.TxBuf()[1];
    const Bytes answer = LineBytes(r, function);
    port.incoming.assign(answer.begin(), answer.end());
    dlg.OnPollMessage();

    const uint8_t step = dlg.run.PollStep;
    stepsSeen.insert(step);
    const auto request = std::find_if(std::begin(requests), std::end(requests),
                                      [step](const auto& q) { return q.first == step; });
    ASSERT_NE(request, std::end(requests)) << "tick " << tick << ", step " << int(step);
    ASSERT_EQ(frame.TxLen, 8) << "tick " << tick;
    ASSERT_TRUE(std::equal(request->second.begin(), request->second.end(), frame.TxBuf()))
        << "tick " << tick;
    ASSERT_EQ(BitwiseCrc(frame.TxBuf(), 6), frame.TxBuf()[6] | frame.TxBuf()[7] << 8);
    ASSERT_FALSE(port.written.empty());
    ASSERT_EQ(port.written.back(), Bytes(frame.TxBuf(), frame.TxBuf() + 8)) << "tick " << tick;
  }
  EXPECT_EQ(stepsSeen.size(), 4u);
}

}  // namespace
}  // namespace pel
