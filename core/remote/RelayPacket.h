#pragma once
// The packets that the two copies exchange once the link is logged in. Each
// starts with its whole length and its kind; the table below gives every
// packet both ways, and the encoders and the classifier read it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "firmware/FwImage.h"
#include "remote/LinkSocket.h"

namespace pel::relay {

// Image bytes travel as (byte + position in the block + kScramble) mod 256.
// Both sides must share it; a compatible peer uses the same value.
constexpr uint8_t kScramble = 0x5A;
// A control text of at most this many bytes, with its five header bytes,
// fits one read.
constexpr size_t kMaxControlText = LinkSocket::kMaxRead - 5;
constexpr size_t kBlockBytes = kFwBlockSize;

enum class PacketType : uint8_t {
  Answer,
  Page,
  RunState,
  ImageHeader,
  ImageEnd,
  ImageBlock,
  ControlText,
  RunEnded,
};

enum class Toward : uint8_t { Service, Site };

constexpr int16_t kField = -1;  // a byte that carries a value of the packet

struct PacketRow {
  PacketType type;
  uint8_t kind;        // byte 1
  Toward toward;       // who receives it
  uint8_t length;      // the whole packet; for a control text the least
  bool textFollows;    // the packet grows with its text
  int16_t b2, b3, b4;  // what the sender puts in bytes 2..4, or kField
  bool b2Checked;      // the receiver refuses the packet when byte 2 differs
  bool b3Selects;      // byte 3 tells this row from the kind's other rows
};

// clang-format off
inline constexpr std::array<PacketRow, 8> kPackets = {{
    // type                     kind toward          len  text   b2      b3      b4      b2chk  b3sel
    {PacketType::Answer,        0,   Toward::Service, 5,  false, kField, kField, kField, false, false},
    {PacketType::Page,          1,   Toward::Site,    5,  false, kField, 0,      0,      false, false},
    {PacketType::RunState,      2,   Toward::Site,    5,  false, kField, kField, 0,      false, false},
    {PacketType::ImageHeader,   3,   Toward::Site,    11, false, 4,      4,      1,      true,  true},
    {PacketType::ImageEnd,      3,   Toward::Site,    5,  false, 4,      5,      0,      true,  true},
    {PacketType::ImageBlock,    4,   Toward::Site,    133, false, 4,     kField, kField, true,  false},
    {PacketType::ControlText,   5,   Toward::Service, 5,  true,  kField, kField, kField, false, false},
    // The site's run of the page in byte 2 has ended by itself: the service
    // side's run of it ends too. Not answered; a peer without it ignores it.
    {PacketType::RunEnded,      6,   Toward::Service, 5,  false, kField, 0,      0,      false, false},
}};
// clang-format on

const PacketRow& RowOf(PacketType type);

// One packet as it goes on the link.
struct Packet {
  std::array<uint8_t, LinkSocket::kMaxRead> bytes{};
  size_t length = 0;
  const uint8_t* data() const { return bytes.data(); }
  // True for a packet built here as `type`.
  bool Is(PacketType type) const;
};

Packet Answer(bool ok, uint8_t e3, uint8_t e4);
Packet PagePacket(uint8_t page);
Packet RunStatePacket(uint8_t page, bool run);
Packet ImageHeader(uint32_t size, uint8_t checksum);
Packet ImageEnd();
// Block n of the image, scrambled; the caller keeps n below size / 128.
Packet ImageBlock(const FwImage& fw, uint32_t n);
Packet RunEndedPacket(uint8_t page);
// The text is cut to kMaxControlText bytes, on a character boundary.
Packet ControlText(uint8_t page, uint16_t id, std::string_view text);

// What a receiver does with a message.
enum class Verdict : uint8_t {
  Ignore,  // no packet of ours: wrong length, torn, coalesced, or too short to answer
  Refuse,  // a packet this side does not take: answered with ok = 0 by the site
  Take,    // a packet of `row`
};

struct Classified {
  Verdict verdict = Verdict::Ignore;
  const PacketRow* row = nullptr;
};

// One read is one message: its length byte must equal the bytes read.
Classified Classify(const uint8_t* message, size_t count, Toward receiver);

// Fields of taken packets.
struct HeaderFields {
  uint32_t size;
  uint8_t checksum;
  uint8_t checkInverse;  // 0xFF - checksum from a sound sender
};
HeaderFields HeaderOf(const uint8_t* message);
uint16_t Word34(const uint8_t* message);  // bytes 3 and 4, high first
// Writes block n of a taken block packet into the image; the caller has
// checked that the block lies inside it.
void UnscrambleBlock(const uint8_t* message, uint32_t n, FwImage& fw);
// The text of a taken control-text packet, up to a terminator if one came.
std::string TextOf(const uint8_t* message, size_t count);

}  // namespace pel::relay
