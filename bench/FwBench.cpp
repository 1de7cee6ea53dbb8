// Figures for the firmware update (a program that prints them, not a test):
//  - the transfer of a 128 KiB image by each loader protocol against the
//    simulated inverter paced at 9600 baud, on the virtual clock the tool's
//    ticks and 20 ms waits run on, against the line's own minimum
//    (bytes x 10 bits / 9600 baud);
//  - the time to load a file carrying a 256 KiB image of each kind (written
//    by srec_cat at bench time): fw_load (our reader with the image's
//    figures and checksum, as the real load runs it) and srec_cat reading the
//    same file, both as whole processes, min and median over repeats, and how
//    many times faster ours is; with valgrind at hand, the instructions each
//    process runs as well, which the machine's noise does not move.
// Every row checks that its run succeeded: a transfer that does not end in
// "Update OK" or a load that fails makes the program exit 1.
// Usage: fw_bench [--transfer-only | --load-only]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/FirmwareFiles.h"
#include "support/Rig.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes v(n);
  for (auto& b : v) b = static_cast<uint8_t>(random());
  return v;
}

double LineSeconds(uint64_t bytes) {
  return static_cast<double>(bytes) * 10 / 9600;
}

struct Transfer {
  const char* name;
  std::string file;  // name in the work directory
};

// False when a transfer did not end in "Update OK".
bool TransferFigures(const fs::path& work) {
  // 128 KiB of random data in each kind, written by srec_cat where it can be.
  const Bytes data = RandomBytes(128 * 1024, 11);
  pel::test::WriteBytes(work / "t.bin", data);
  const std::string bin = (work / "t.bin").string();
  pel::test::SrecCat(bin + " -binary -o " + (work / "t.mot").string() +
                     " -Motorola -address-length=3 -obs=32 -crlf");
  // The HEX loader's addresses count 16-bit words: 16-byte records whose
  // addresses step by 8 fill the image without gaps (srec_cat cannot write
  // such a file, so it is written here).
  std::string hex;
  for (uint32_t i = 0; i < data.size(); i += 16) {
    const uint32_t word = i / 2;
    if (word % 0x10000 == 0)
      hex += pel::test::HexRec(
          4, 0, {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16)});
    hex += pel::test::HexRec(0, static_cast<uint16_t>(word),
                             Bytes(data.begin() + i, data.begin() + i + 16));
  }
  hex += pel::test::HexRec(1, 0, {});  // a file without its end record is refused
  pel::test::WriteBytes(work / "t.hex", Bytes(hex.begin(), hex.end()));

  const Transfer transfers[] = {{"S-record", "t.mot"}, {"HEX", "t.hex"}, {"binary", "t.bin"}};
  std::printf("Transfer of a 128 KiB image at 9600 baud (10 bits a byte), virtual clock\n");
  std::printf("%-9s %8s %9s %10s %10s %8s %10s %8s %9s\n", "protocol", "sent B", "image B",
              "total s", "blocks s", "min s", "total/min", "blk/min", "sent/min");
  bool allOk = true;
  for (const Transfer& t : transfers) {
    pel::sim::SimulatorOptions o;
    o.live = false;
    o.baud = 9600;
    pel::test::Rig h(pel::test::FwUpdateRig(o));
    h.Update((work / t.file).string());
    const uint64_t start = h.clock.NowMs();
    uint64_t blocksFrom = 0;
    const pel::FwProgress& p = h.page().Progress();
    int ticks = 0;
    while (h.dlg.cycle.PollStep != 0 && ticks < 10'000'000) {
      h.Tick();
      ++ticks;
      if (blocksFrom == 0 && p.total != 0) blocksFrom = h.clock.NowMs();
    }
    const double total = static_cast<double>(h.clock.NowMs() - start) / 1000;
    const double blocks = static_cast<double>(h.clock.NowMs() - blocksFrom) / 1000;
    uint64_t sent = 0;
    for (const Bytes& w : h.port.written) sent += w.size();
    // What the loader must receive of the image: the S-record loader skips
    // its own range 0x400..0x7FFF.
    const uint64_t image = t.file == "t.mot" ? data.size() - (0x8000 - 0x400) : data.size();
    const double minimum = LineSeconds(image);
    std::printf("%-9s %8llu %9llu %10.1f %10.1f %8.1f %10.2f %8.2f %9.2f   %s\n", t.name,
                static_cast<unsigned long long>(sent), static_cast<unsigned long long>(image),
                total, blocks, minimum, total / minimum, blocks / minimum,
                LineSeconds(sent) / minimum, h.Result().c_str());
    if (h.Result() != "Update OK") {
      std::fprintf(stderr, "fw_bench: the %s transfer ended \"%s\", not \"Update OK\"\n", t.name,
                   h.Result().c_str());
      allOk = false;
    }
  }
  std::printf(
      "(sent: every byte the tool wrote; image: the image bytes the loader must get;\n"
      " min: image bytes x 10 / 9600 s; blocks s: from the first block on; sent/min:\n"
      " the line time of all bytes sent, framing included, against the minimum)\n\n");
  return allOk;
}

struct Times {
  double min, median;  // seconds
};

template <typename F>
Times Measure(int runs, F&& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    f();
    t.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  std::sort(t.begin(), t.end());
  return {t.front(), t[t.size() / 2]};
}

bool HaveValgrind() {
  return std::system("valgrind --version >/dev/null 2>&1") == 0;
}

// The instructions `command` runs, as callgrind counts them; 0 when it cannot tell.
unsigned long long Instructions(const fs::path& work, const std::string& command) {
  const fs::path log = work / "callgrind.log";
  const std::string cmd = "valgrind --tool=callgrind --callgrind-out-file=/dev/null " + command +
                          " >/dev/null 2>" + log.string();
  if (std::system(cmd.c_str()) != 0) return 0;
  std::FILE* in = std::fopen(log.string().c_str(), "r");
  if (!in) return 0;
  char line[512];
  unsigned long long collected = 0;
  while (std::fgets(line, sizeof line, in)) {
    const char* at = std::strstr(line, "Collected :");
    if (at) collected = std::strtoull(at + 11, nullptr, 10);
  }
  std::fclose(in);
  return collected;
}

// False when a file failed to load, by our reader or by srec_cat.
bool LoadFigures(const fs::path& work, const fs::path& fwLoad) {
  // 256 KiB of image in each kind. HEX: 128 KiB of data in byte-addressed
  // 16-byte records, which the word addressing spreads over 256 KiB.
  const Bytes data = RandomBytes(256 * 1024, 12);
  pel::test::WriteBytes(work / "l.bin", data);
  pel::test::WriteBytes(work / "half.bin", Bytes(data.begin(), data.begin() + 128 * 1024));
  const std::string bin = (work / "l.bin").string();
  pel::test::SrecCat(bin + " -binary -o " + (work / "l.mot").string() +
                     " -Motorola -address-length=3 -obs=32 -crlf");
  pel::test::SrecCat((work / "half.bin").string() + " -binary -o " + (work / "l.hex").string() +
                     " -Intel -obs=16 -crlf");

  struct Load {
    const char* name;
    std::string file;
    const char* format;
  };
  const Load loads[] = {
      {"S-record", "l.mot", "-Motorola"},
      {"HEX", "l.hex", "-Intel"},
      {"binary", "l.bin", "-binary"},
  };
  constexpr int kRuns = 21;
  const bool counting = HaveValgrind();
  std::printf(
      "Loading a file that carries a 256 KiB image, %d runs each, both as whole processes:\n"
      "fw_load FILE (our reader, the image's figures and checksum) against\n"
      "srec_cat FILE FORMAT -o /dev/null -binary (start-up included on both sides)\n",
      kRuns);
  std::printf("%-9s %8s %9s %9s %11s %11s %8s %8s %12s %12s %7s\n", "kind", "file KiB", "ours min",
              "ours med", "srec_cat min", "srec_cat med", "x (min)", "x (med)", "ours instr",
              "theirs instr", "x instr");
  bool allOk = true;
  for (const Load& l : loads) {
    const std::string file = (work / l.file).string();
    const std::string ours = fwLoad.string() + " " + file;
    const std::string theirs = "srec_cat " + file + " " + l.format + " -o /dev/null -binary";
    bool ok = true;
    const Times our = Measure(kRuns, [&] {
      if (std::system((ours + " >/dev/null 2>&1").c_str()) != 0) ok = false;
    });
    const Times their = Measure(kRuns, [&] {
      if (std::system((theirs + " >/dev/null 2>&1").c_str()) != 0) ok = false;
    });
    const unsigned long long ourInstr = counting ? Instructions(work, ours) : 0;
    const unsigned long long theirInstr = counting ? Instructions(work, theirs) : 0;
    std::printf("%-9s %8.0f %7.2fms %7.2fms %9.1fms %9.1fms %7.1fx %7.1fx %12llu %12llu %6.1fx\n",
                l.name, static_cast<double>(fs::file_size(file)) / 1024, our.min * 1000,
                our.median * 1000, their.min * 1000, their.median * 1000, their.min / our.min,
                their.median / our.median, ourInstr, theirInstr,
                ourInstr ? static_cast<double>(theirInstr) / static_cast<double>(ourInstr) : 0.0);
    if (!ok) {
      std::fprintf(stderr, "fw_bench: loading %s failed (run `%s` or `%s` to see why)\n",
                   file.c_str(), ours.c_str(), theirs.c_str());
      allOk = false;
    }
  }
  std::printf(
      "(x: srec_cat's figure / ours, min against min and median against median;\n"
      " instr: instructions of the whole process under callgrind, 0 without valgrind)\n");
  return allOk;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  if (!pel::test::HaveSrecCat()) {
    std::fprintf(stderr, "fw_bench needs srec_cat (package srecord)\n");
    return 2;
  }
  pel::test::ScratchDir dir;
  const fs::path work = dir.str();
  // fw_load is built beside this program.
  const fs::path fwLoad = fs::absolute(fs::path(argv[0])).parent_path() / "fw_load";
  bool ok = true;
  if (only != "--load-only") ok = TransferFigures(work) && ok;
  if (only != "--transfer-only") ok = LoadFigures(work, fwLoad) && ok;
  return ok ? 0 : 1;
}
