/*
 * Holds what the firmware loaders share: which of them may listen, which one owns the line, the
 * programmed image and the faults to play. A write to the loader register arms one or two kinds;
 * the one that claims the line shuts out the others, Erase and the loader's blocks fill the image,
 * and Complete marks it finished, releases the line and reports it. The fault plan's text form,
 * the shaping of acknowledgements and the saving of the image are here as well.
 */
#include "FirmwareLoaders.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "BinaryLoader.h"
#include "HexLoader.h"
#include "Inverter.h"
#include "LineResponder.h"
#include "SRecordLoader.h"

namespace pel::sim {
namespace {

constexpr uint16_t kLoaderRegister = 31;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool ReadBlock(std::string_view text, int32_t& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // from_chars accepts a minus sign, so negative numbers are refused here; below zero means the
  // fault is off.
  return ec == std::errc() && ptr == end && out >= 0;
}

size_t Index(LoaderKind kind) {
  return static_cast<size_t>(kind);
}

struct FrameName {
  const char* name;
  LoaderFrame frame;
};
constexpr FrameName kFrameNames[] = {
    {"start", kFrameStart}, {"header", kFrameHeader}, {"block", kFrameBlock}, {"next", kFrameNext},
    {"ready", kFrameReady}, {"end", kFrameEnd},       {"sum", kFrameSum},
};

}  // namespace

const char* LoaderName(LoaderKind kind) {
  switch (kind) {
    case LoaderKind::SRecord:
      return "S-record";
    case LoaderKind::Hex:
      return "HEX";
    case LoaderKind::Binary:
      return "binary";
    case LoaderKind::None:
      break;
  }
  return "none";
}

std::optional<LoaderFaults> LoaderFaults::Parse(std::string_view plan, std::string* error) {
  LoaderFaults f;
  plan = Trim(plan);
  if (plan.empty() || plan == "none") return f;
  while (!plan.empty()) {
    const size_t comma = plan.find(',');
    const std::string_view item = Trim(plan.substr(0, comma));
    plan = comma == std::string_view::npos ? std::string_view() : plan.substr(comma + 1);
    const size_t eq = item.find('=');
    const std::string_view key = Trim(item.substr(0, eq));
    const std::string_view value = eq == std::string_view::npos ? "" : Trim(item.substr(eq + 1));
    // A plain flag is right only without '=', so split-acks=1 is refused. For a block number the
    // result of ReadBlock replaces this.
    bool ok = eq == std::string_view::npos;
    if (key == "erase-silent") {
      f.eraseSilent = true;
    } else if (key == "erase-refused") {
      f.eraseRefused = true;
    } else if (key == "split-acks") {
      f.splitAcks = true;
    } else if (key == "trailing-byte") {
      f.trailingByte = true;
    } else if (key == "refuse-block") {
      ok = ReadBlock(value, f.refuseBlock);
    } else if (key == "lose-ack") {
      ok = ReadBlock(value, f.loseAck);
    } else if (key == "ignore") {
      for (const FrameName& n : kFrameNames) {
        if (value != n.name) continue;
        // Repeated items add up: ignore=next,ignore=end sets both bits.
        f.ignore |= n.frame;
        ok = true;
      }
    } else {
      ok = false;
    }
    if (!ok) {
      if (error) *error = "unknown or malformed loader fault: " + std::string(item);
      return std::nullopt;
    }
  }
  return f;
}

std::string LoaderFaults::Describe() const {
  std::string s;
  auto add = [&s](const std::string& item) { s += (s.empty() ? "" : ",") + item; };
  if (eraseSilent) add("erase-silent");
  if (eraseRefused) add("erase-refused");
  if (refuseBlock >= 0) add("refuse-block=" + std::to_string(refuseBlock));
  if (loseAck >= 0) add("lose-ack=" + std::to_string(loseAck));
  if (splitAcks) add("split-acks");
  if (trailingByte) add("trailing-byte");
  for (const FrameName& n : kFrameNames)
    if (Ignores(n.frame)) add(std::string("ignore=") + n.name);
  return s.empty() ? "none" : s;
}

bool FirmwareLoaders::Armed(LoaderKind kind) const {
  return armed_[Index(kind)];
}

void FirmwareLoaders::ArmForRegister(uint16_t value) {
  // Value 1 arms two kinds, and both stay armed until one claims the line. An unknown value leaves
  // earlier arming as it is.
  switch (value) {
    case 1:
      Arm(LoaderKind::SRecord);
      Arm(LoaderKind::Binary);
      break;
    case 0x10:
      Arm(LoaderKind::Binary);
      break;
    case 0x100:
      Arm(LoaderKind::Hex);
      break;
    default:
      break;
  }
}

void FirmwareLoaders::Arm(LoaderKind kind) {
  // During a session a register write must not bring in a second loader.
  if (owner_ == LoaderKind::None) armed_[Index(kind)] = true;
}

void FirmwareLoaders::Claim(LoaderKind kind) {
  owner_ = kind;
  std::fill(std::begin(armed_), std::end(armed_), false);
  armed_[Index(kind)] = true;
  // Each session can lose one acknowledgement anew.
  ackLost_ = false;
}

// The former owner is disarmed as well, so another update needs arming again.
void FirmwareLoaders::Release() {
  owner_ = LoaderKind::None;
  std::fill(std::begin(armed_), std::end(armed_), false);
}

void FirmwareLoaders::Erase(LoaderKind kind) {
  // Bytes that no block covers keep 0xFF, as in erased flash.
  std::fill(image.bytes.begin(), image.bytes.end(), 0xFF);
  image.kind = kind;
  image.size = 0;
  image.baseAddress = 0;
  image.complete = false;
}

// The bytes are already in place; only their description is set here. The line is released before
// onComplete runs, so the callback finds no owner and could arm a loader again.
void FirmwareLoaders::Complete(LoaderKind kind, uint32_t size, uint32_t baseAddress) {
  image.kind = kind;
  image.size = size;
  image.baseAddress = baseAddress;
  image.complete = true;
  ++image.updates;
  Release();  // the new firmware starts
  if (onComplete) onComplete(image);
}

// True at most once per session, so that a resent block gets its acknowledgement. The sign is
// tested before the cast, which would turn -1 into 4294967295.
bool FirmwareLoaders::LoseAck(uint32_t block) {
  if (ackLost_ || options.faults.loseAck < 0 ||
      block != static_cast<uint32_t>(options.faults.loseAck))
    return false;
  ackLost_ = true;
  return true;
}

// The extra byte is added before the cut: 00 CC with both faults becomes 00 CC 00, cut at 3 / 2 =
// 1, so 00 goes into now and CC 00 into later. A single byte is never cut.
void FirmwareLoaders::ShapeAck(std::vector<uint8_t> ack, std::vector<uint8_t>& now,
                               std::vector<uint8_t>& later) const {
  if (options.faults.trailingByte) ack.push_back(0x00);
  if (!options.faults.splitAcks || ack.size() < 2) {
    now.insert(now.end(), ack.begin(), ack.end());
    return;
  }
  const size_t cut = ack.size() / 2;
  now.insert(now.end(), ack.begin(), ack.begin() + static_cast<std::ptrdiff_t>(cut));
  later.insert(later.end(), ack.begin() + static_cast<std::ptrdiff_t>(cut), ack.end());
}

// The bytes go to a .part file that takes the final name only once written and closed, so a failed
// write leaves an earlier file at path untouched.
bool WriteProgrammedImage(const ProgrammedImage& image, const std::string& path, std::string& why) {
  const std::string temporary = path + ".part";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) {
    why = "cannot write " + temporary + ": " + std::strerror(errno);
    return false;
  }
  const size_t n = std::min<size_t>(image.size, image.bytes.size());
  const bool written = std::fwrite(image.bytes.data(), 1, n, f) == n;
  // Buffered bytes may fail only on closing, so this result counts as much as the write's.
  const bool closed = std::fclose(f) == 0;
  // The standard library's rename replaces the file on every system (on
  // Windows std::rename would refuse an existing one).
  std::error_code renamed;
  if (written && closed) std::filesystem::rename(temporary, path, renamed);
  if (!written || !closed || renamed) {
    why = "cannot write " + path + ": " + (renamed ? renamed.message() : std::strerror(errno));
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// The loaders and both hooks keep a reference to loaders, which must therefore outlive their use
// by inverter and line.
void InstallFirmwareLoaders(Inverter& inverter, LineResponder& line, FirmwareLoaders& loaders) {
  line.Add(std::make_unique<SRecordLoader>(loaders));
  line.Add(std::make_unique<HexLoader>(loaders));
  line.Add(std::make_unique<BinaryLoader>(loaders));
  // With registerEntry off, a write to the loader register gets an illegal-address exception; this
  // check lets other registers pass.
  inverter.writeCheck.push_back([&loaders](uint16_t reg, uint16_t) -> uint8_t {
    return reg == kLoaderRegister && !loaders.options.registerEntry ? kIllegalAddress
                                                                    : kNoException;
  });
  inverter.afterWrite.push_back([&loaders](uint16_t reg, uint16_t value) {
    if (reg == kLoaderRegister) loaders.ArmForRegister(value);
  });
}

}  // namespace pel::sim
