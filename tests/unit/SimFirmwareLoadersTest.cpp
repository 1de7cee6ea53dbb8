// The simulator's firmware loaders on their own: how each is entered, the
// checks behind their final answers, and the faults' plan.
#include <gtest/gtest.h>

#include <vector>

#include "FirmwareLoaders.h"
#include "Simulator.h"
#include "link/ModbusCodec.h"
#include "support/ScratchDir.h"

namespace pel::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// A simulated inverter's line, driven byte for byte on a virtual clock.
struct LoaderLine {
  // Live drift is switched off, so only what the test sends and the passing of virtual time shape
  // the answers.
  LoaderLine() {
    SimulatorOptions o;
    o.live = false;
    // The waits below rest on this figure: 1100 ms outlasts an erase, while 500 + 400 ms still
    // falls inside it.
    o.loaders.eraseMs = 1000;
    sim = std::make_unique<Simulator>(o);
  }
  // Sends `b` now and collects what comes back within `waitMs`.
  Bytes Exchange(const Bytes& b, uint64_t waitMs = 50) {
    // The bytes go in at the old time and the answer is read at the new one. An answer due after
    // `waitMs` is not lost: a later Exchange picks it up.
    sim->line().FromTool(b.data(), b.size(), nowMs);
    nowMs += waitMs;
    Bytes got(512);
    got.resize(sim->line().ToTool(got.data(), got.size(), nowMs));
    return got;
  }
  // Builds a Modbus write of register 31 (function 6, slave 1), 8 bytes with its CRC. The slave
  // echoes such a write, so an answer of 8 bytes means the application took it.
  Bytes WriteRegister31(uint16_t value) {
    FrameBuf f;
    BuildRequest(f, 1, 6, 31, value);
    return Exchange(Bytes(f.TxBuf(), f.TxBuf() + 8));
  }
  // Frame of the HEX loader: 0x0A, payload length, command, payload, then a 16-bit sum of
  // everything before it, high byte first. 'F' without payload gives 0A 00 46 00 50. The length is
  // one byte, so a payload must stay within 255.
  static Bytes HexFrame(uint8_t command, const Bytes& payload = {}) {
    Bytes f = {0x0A, static_cast<uint8_t>(payload.size()), command};
    f.insert(f.end(), payload.begin(), payload.end());
    uint32_t sum = 0;
    for (uint8_t b : f) sum += b;
    f.push_back(static_cast<uint8_t>(sum >> 8));
    f.push_back(static_cast<uint8_t>(sum));
    return f;
  }
  // Data block of the binary loader. The length byte counts itself, the sum and 0x24 besides the
  // data, so 76 bytes of data give 79. The data may be at most 252 bytes, or that byte wraps.
  static Bytes BinBlock(const Bytes& data) {
    Bytes f = {0xCC, static_cast<uint8_t>(data.size() + 3), 0, 0x24};
    f.insert(f.end(), data.begin(), data.end());
    uint8_t sum = 0;
    // Starts at 0x24, leaving out the sum's own place. 76 bytes of 0x11 add up to 0x50C, with 0x24
    // to 0x530, so the sum byte is 0x30.
    for (size_t i = 3; i < f.size(); ++i) sum = static_cast<uint8_t>(sum + f[i]);
    f[2] = sum;
    return f;
  }

  std::unique_ptr<Simulator> sim;
  uint64_t nowMs = 0;
};

// Tests call Exchange and its helpers directly on this one line; a test that needs several
// untouched simulators makes its own LoaderLine objects.
struct Loaders : ::testing::Test, LoaderLine {};

// An 'O' frame without payload: 0x0A + 0x4F = 0x59.
const Bytes kHexAck = {0x0A, 0x00, 0x4F, 0x00, 0x59};
const Bytes kBinAck = {0x00, 0xCC};
// Length 3, sum, command 0x20. With nothing but the command to add up, the sum equals it.
const Bytes kErase = {0x03, 0x20, 0x20};

struct EntryCase {
  const char* what;
  uint16_t value;
  bool srec, hex, binary;
};

TEST_F(Loaders, Register31ArmsTheLoaderOfItsValue) {
  const EntryCase cases[] = {
      {"1: S-record or binary", 1, true, false, true},
      {"16: binary for a PIDB image", 16, false, false, true},
      {"256: HEX", 256, false, true, false},
      {"any other value", 7, false, false, false},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (int loader = 0; loader < 3; ++loader) {
      // A new simulator for every pairing, since a loader armed or entered by one probe would
      // change the answer to the next.
      LoaderLine fresh;
      EXPECT_EQ(fresh.WriteRegister31(c.value).size(), 8u);  // the application answers
      Bytes answer;
      if (loader == 0) answer = fresh.Exchange({'A'});
      if (loader == 1) answer = fresh.Exchange(HexFrame('F'));
      // The acknowledgement comes when the erase is over, hence the long wait.
      if (loader == 2) answer = fresh.Exchange(kErase, 1100);
      const bool armed = loader == 0 ? c.srec : loader == 1 ? c.hex : c.binary;
      const Bytes expected = loader == 0 ? Bytes{'O'} : loader == 1 ? kHexAck : kBinAck;
      EXPECT_EQ(answer, armed ? expected : Bytes{}) << "loader " << loader;
    }
  }
}

// The same 'A' is sent before and after the entry text, so the text alone explains the change. The
// text itself gets no answer.
TEST_F(Loaders, EntryTextArmsTheSRecordLoaderAndTheLoaderSilencesTheApplication) {
  EXPECT_EQ(Exchange({'A'}), Bytes{});
  EXPECT_EQ(Exchange({'?', '#', 'a', 'c', 'e', 'x'}), Bytes{});
  EXPECT_EQ(Exchange({'A'}), Bytes{'O'});
  EXPECT_EQ(sim->loaders().Owner(), LoaderKind::SRecord);
  EXPECT_EQ(WriteRegister31(1), Bytes{});  // the loader has the line
}

// The erase starts with 'W' and the reads come 500, 900 and 1100 ms later. A single 'O' at the end
// shows that the 'A' sent at 500 ms was dropped and not queued; otherwise there would be two.
TEST_F(Loaders, EraseTakesItsTimeAndWhatArrivesMeanwhileIsLost) {
  WriteRegister31(1);
  Exchange({'A'});
  EXPECT_EQ(Exchange({'W'}, 500), Bytes{});
  EXPECT_EQ(Exchange({'A'}, 400), Bytes{});  // busy: lost
  EXPECT_EQ(Exchange({}, 200), Bytes{'O'});  // done after 1000 ms
}

TEST_F(Loaders, HexEndIsConfirmedOnlyForAWholeImage) {
  WriteRegister31(256);
  EXPECT_EQ(Exchange(HexFrame('F')), kHexAck);
  EXPECT_EQ(Exchange(HexFrame('W'), 1100), kHexAck);
  // Base address 0x00001000 in four bytes, then the number of blocks, 2. With 128 bytes a block
  // that makes the 256 checked below.
  EXPECT_EQ(Exchange(HexFrame('S', {0, 0, 0x10, 0, 0, 2})), kHexAck);
  // Two bytes of block number, then 128 bytes of data.
  Bytes block = {0, 0};
  block.resize(130, 0x5A);
  EXPECT_EQ(Exchange(HexFrame('D', block)), kHexAck);
  // One block of two is in, so the end is refused with 'N'. The loader stays entered and takes the
  // missing block next.
  EXPECT_EQ(Exchange(HexFrame('E')), (Bytes{0x0A, 0x00, 'N', 0x00, 0x58}));
  block[1] = 1;
  EXPECT_EQ(Exchange(HexFrame('D', block)), kHexAck);
  Bytes bad = HexFrame('E');
  bad.back() ^= 1;
  EXPECT_EQ(Exchange(bad), Bytes{});  // a wrong sum is ignored
  EXPECT_EQ(Exchange(HexFrame('E')), kHexAck);
  EXPECT_TRUE(sim->loaders().image.complete);
  EXPECT_EQ(sim->loaders().image.size, 256u);
  EXPECT_EQ(sim->loaders().image.baseAddress, 0x1000u);
  EXPECT_EQ(sim->loaders().Owner(), LoaderKind::None);
}

// The 0x23 query moves the loader on to the next block. The 0x22 block follows 0x11 without a
// query and so lands on bytes 0..75 again; after the second query 0x33 goes to 76..151. Counting
// both early blocks would wrongly make the image whole at the first end command.
TEST_F(Loaders, BinaryBlockSentAgainGoesOverTheLastOne) {
  WriteRegister31(1);
  EXPECT_EQ(Exchange(kErase, 1100), kBinAck);
  // Length 11, sum 0x21 + 0x98, command 0x21, a four-byte address of 0 and a four-byte size, high
  // byte first.
  EXPECT_EQ(Exchange({0x0B, 0x21 + 0x98, 0x21, 0, 0, 0, 0, 0, 0, 0, 0x98}), kBinAck);  // 152 bytes
  EXPECT_EQ(Exchange({0x03, 0x23, 0x23}), (Bytes{0x00, 0xCC, 0x03, 0x40, 0x40}));
  EXPECT_EQ(Exchange(BinBlock(Bytes(76, 0x11))), kBinAck);
  EXPECT_EQ(Exchange(BinBlock(Bytes(76, 0x22))), kBinAck);  // its acknowledgement went astray
  EXPECT_EQ(Exchange({0xCC, 0x03, 0x25, 0x25}), (Bytes{0x00, 0xEE}));  // half the image
  Exchange({0x03, 0x23, 0x23});
  EXPECT_EQ(Exchange(BinBlock(Bytes(76, 0x33))), kBinAck);
  EXPECT_EQ(Exchange({0xCC, 0x03, 0x25, 0x25}), kBinAck);
  const ProgrammedImage& image = sim->loaders().image;
  ASSERT_TRUE(image.complete);
  EXPECT_EQ(image.bytes[0], 0x22);
  EXPECT_EQ(image.bytes[75], 0x22);
  EXPECT_EQ(image.bytes[76], 0x33);
  // The first byte past the 152 keeps its erased value.
  EXPECT_EQ(image.bytes[152], 0xFF);
}

TEST_F(Loaders, LoaderLeftHalfWayGivesTheLineBack) {
  WriteRegister31(256);
  Exchange(HexFrame('F'));
  EXPECT_EQ(WriteRegister31(256), Bytes{});
  // Ten seconds of quiet, put on the clock without touching the line; after that the application
  // answers again.
  nowMs += 10'000;
  EXPECT_EQ(WriteRegister31(256).size(), 8u);
}

TEST(LoaderFaults, SpecParsesAndDescribesItself) {
  const auto f = LoaderFaults::Parse("erase-silent, lose-ack=3,ignore=end,ignore=ready,split-acks");
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->eraseSilent);
  EXPECT_EQ(f->loseAck, 3);
  EXPECT_TRUE(f->Ignores(kFrameEnd));
  EXPECT_TRUE(f->Ignores(kFrameReady));
  EXPECT_FALSE(f->Ignores(kFrameStart));
  // Describe has an order of its own: "ready" comes before "end" although the spec named them the
  // other way round.
  EXPECT_EQ(f->Describe(), "erase-silent,lose-ack=3,split-acks,ignore=ready,ignore=end");
  EXPECT_EQ(LoaderFaults::Parse("none")->Describe(), "none");
  std::string error;
  // An unknown frame name, a value that is no number, a negative one, a cut-off fault name, and a
  // value given to a plain switch.
  for (const char* bad : {"ignore=bogus", "lose-ack=x", "lose-ack=-1", "split", "erase-silent=1"}) {
    EXPECT_FALSE(LoaderFaults::Parse(bad, &error)) << bad;
    EXPECT_NE(error.find("loader fault"), std::string::npos);
  }
}

TEST(ProgrammedImageFile, HoldsTheImageSizeAndNothingHalfWritten) {
  test::ScratchDir dir;
  ProgrammedImage image;
  image.size = 300;
  image.bytes[299] = 0x42;
  std::string why;
  ASSERT_TRUE(WriteProgrammedImage(image, (dir / "fw.bin").string(), why)) << why;
  const std::string written = dir.Read("fw.bin");
  ASSERT_EQ(written.size(), 300u);
  EXPECT_EQ(static_cast<uint8_t>(written[299]), 0x42);
  EXPECT_FALSE(dir.Exists("fw.bin.part"));
  // The folder "no" does not exist; the write has to fail with a reason, not create it.
  EXPECT_FALSE(WriteProgrammedImage(image, (dir / "no" / "fw.bin").string(), why));
  EXPECT_NE(why.find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace pel::sim
