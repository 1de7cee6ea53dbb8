#pragma once
// The inverter's firmware loaders: three dialogues on the serial line, one per
// kind of image the tool sends (S-record bytes, HEX frames, binary frames).
//
// Entering a loader. A write of holding register 31 arms a loader: 1 the
// S-record and the binary loader (the first frame tells which one the tool
// speaks), 16 the binary loader for a "PIDB" image, 256 the HEX loader. The
// text "?#acex" arms the S-record loader too: it is how the tool reaches an
// inverter whose application does not know register 31
// (LoaderOptions::registerEntry false answers such writes with exception 2).
// The first frame of its protocol ("A", "F", the erase frame 03 20 20) gives
// the line to that loader: from then on it takes every byte, and the
// application (the Modbus slave) is silent until the update ends or the
// loader, left half-way for LoaderOptions::idleResetMs, falls back.
//
// Timing. The erase takes eraseMs (seconds, as on a real flash), a block
// programMs; while busy the loader drops what arrives. Answers go out through
// the responder, so they are paced and faulted like every other answer.
//
// The image received is kept in ProgrammedImage (erased bytes 0xFF); when an
// update completes, onComplete is called (pellator-sim --firmware-out).
//
// Faults on demand, written as a comma-separated plan (pellator-sim
// --loader-fault), for example "erase-silent,lose-ack=3":
//   erase-silent     the erase is never confirmed
//   erase-refused    the S-record loader answers the erase with 0x07
//   refuse-block=N   the S-record loader answers block N (from 0) with 0x07
//   lose-ack=N       the acknowledgement of block N is lost, once
//   split-acks       every acknowledgement comes in two pieces, splitGapMs apart
//                    (but the answer to the HEX "F", which the tool takes whole)
//   trailing-byte    every framed acknowledgement has one byte more behind it
//   ignore=WHAT      a frame the loader takes without answering it: start
//                    (HEX "S"), header (S-record, binary), block (every block
//                    is programmed, none acknowledged), next (binary: no
//                    answer), ready (binary: 00 CC but never 03 40 40), end
//                    (HEX, binary), sum (S-record: no final sum); may repeat

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pel::sim {

class Inverter;
class LineResponder;
class SRecordLoader;
class HexLoader;
class BinaryLoader;

// What ignore= can name.
enum LoaderFrame : uint32_t {
  kFrameStart = 1,
  kFrameHeader = 2,
  kFrameBlock = 4,
  kFrameNext = 8,
  kFrameReady = 16,
  kFrameEnd = 32,
  kFrameSum = 64,
};

struct LoaderFaults {
  uint32_t ignore = 0;  // LoaderFrame bits
  bool Ignores(LoaderFrame frame) const { return (ignore & frame) != 0; }
  bool eraseSilent = false;
  bool eraseRefused = false;
  int32_t refuseBlock = -1;
  int32_t loseAck = -1;
  bool splitAcks = false;
  bool trailingByte = false;

  static std::optional<LoaderFaults> Parse(std::string_view plan, std::string* error = nullptr);
  std::string Describe() const;
};

struct LoaderOptions {
  uint32_t eraseMs = 2500;
  uint32_t programMs = 8;    // one block into flash
  uint32_t readyMs = 4;      // binary loader: from 00 CC to 03 40 40
  uint32_t splitGapMs = 60;  // between the pieces of a split acknowledgement
  uint32_t idleResetMs = 10000;
  bool registerEntry = true;
  LoaderFaults faults;
};

enum class LoaderKind : uint8_t { None, SRecord, Hex, Binary };
const char* LoaderName(LoaderKind kind);

struct ProgrammedImage {
  static constexpr uint32_t kCapacity = 0x41000;

  LoaderKind kind = LoaderKind::None;  // the loader that wrote it last
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kCapacity, 0xFF);
  uint32_t size = 0;         // S-record and binary: the header's size; HEX: blocks x 128
  uint32_t baseAddress = 0;  // HEX: from the start frame
  bool complete = false;     // the last update ended with its final check passed
  uint32_t updates = 0;      // updates completed since start
};

class FirmwareLoaders {
 public:
  explicit FirmwareLoaders(LoaderOptions options = {}) : options(std::move(options)) {}

  LoaderOptions options;
  ProgrammedImage image;
  std::function<void(const ProgrammedImage&)> onComplete;

  // The loader that has the line, or None while the application runs.
  LoaderKind Owner() const { return owner_; }
  bool Armed(LoaderKind kind) const;

  // For the loaders.
  void ArmForRegister(uint16_t value);
  void Arm(LoaderKind kind);
  void Claim(LoaderKind kind);  // the first frame came: this loader has the line
  void Release();               // back to the application
  void Erase(LoaderKind kind);
  void Complete(LoaderKind kind, uint32_t size, uint32_t baseAddress);
  // True once for the block whose acknowledgement the faults lose.
  bool LoseAck(uint32_t block);

  // The framed acknowledgement as the faults shape it: the first piece now,
  // the rest (if any) after splitGapMs.
  void ShapeAck(std::vector<uint8_t> ack, std::vector<uint8_t>& now,
                std::vector<uint8_t>& later) const;

 private:
  LoaderKind owner_ = LoaderKind::None;
  bool armed_[4] = {false, false, false, false};
  bool ackLost_ = false;
};

// Writes the image's `size` bytes to `path`, through a file beside it renamed
// over it, so that a reader never sees half an image.
bool WriteProgrammedImage(const ProgrammedImage& image, const std::string& path, std::string& why);

// Adds the three loaders to the line and the register-31 hooks to the inverter.
void InstallFirmwareLoaders(Inverter& inverter, LineResponder& line, FirmwareLoaders& loaders);

}  // namespace pel::sim
