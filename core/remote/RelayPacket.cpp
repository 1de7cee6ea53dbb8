/*
 * Builds and reads the link's packets from the one table kPackets, so both directions follow the
 * same lengths and fixed bytes. Encoders start from Begin, which fills in the row, and then add
 * their own values. A receiver passes each read to Classify first and uses the field readers on a
 * taken packet, because they index the message without checking its length. Numbers travel high
 * byte first.
 */
#include "remote/RelayPacket.h"

#include <algorithm>
#include <cstring>

namespace pel::relay {

namespace {

Packet Begin(PacketType type) {
  const PacketRow& row = RowOf(type);
  Packet p;
  p.length = row.length;
  p.bytes[0] = row.length;
  p.bytes[1] = row.kind;
  const int16_t fixed[3] = {row.b2, row.b3, row.b4};
  for (size_t i = 0; i < 3; ++i) {
    // Bytes marked kField stay 0 until the encoder writes them.
    if (fixed[i] != kField) p.bytes[2 + i] = static_cast<uint8_t>(fixed[i]);
  }
  return p;
}

// The longest prefix of at most `limit` bytes that does not split a UTF-8
// sequence, so that the peer never shows half a character.
size_t CutAtCharacter(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  // text[n] is the first byte left out. With a limit of 145 and a two-byte character at 144 and
  // 145, text[145] is a continuation byte, so n drops to 144 and the whole character goes.
  size_t n = limit;
  while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

const PacketRow& RowOf(PacketType type) {
  for (const PacketRow& row : kPackets)
    if (row.type == type) return row;
  return kPackets[0];  // every type has a row
}

bool Packet::Is(PacketType type) const {
  const PacketRow& row = RowOf(type);
  // The length is a lower bound because a control text grows beyond its row.
  return length >= row.length && bytes[1] == row.kind && (!row.b3Selects || bytes[3] == row.b3);
}

Packet Answer(bool ok, uint8_t e3, uint8_t e4) {
  Packet p = Begin(PacketType::Answer);
  p.bytes[2] = ok ? 1 : 0;
  p.bytes[3] = e3;
  p.bytes[4] = e4;
  return p;
}

Packet PagePacket(uint8_t page) {
  Packet p = Begin(PacketType::Page);
  p.bytes[2] = page;
  return p;
}

Packet RunStatePacket(uint8_t page, bool run) {
  Packet p = Begin(PacketType::RunState);
  p.bytes[2] = page;
  p.bytes[3] = run ? 1 : 0;
  return p;
}

Packet RunEndedPacket(uint8_t page) {
  Packet p = Begin(PacketType::RunEnded);
  p.bytes[2] = page;
  return p;
}

Packet ImageHeader(uint32_t size, uint8_t checksum) {
  Packet p = Begin(PacketType::ImageHeader);
  // The shifts are 24, 16, 8 and 0: a size of 0x00020000 gives 00 02 00 00.
  for (size_t i = 0; i < 4; ++i) p.bytes[5 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
  p.bytes[9] = checksum;
  p.bytes[10] = static_cast<uint8_t>(0xFF - checksum);
  return p;
}

Packet ImageEnd() {
  return Begin(PacketType::ImageEnd);
}

Packet ImageBlock(const FwImage& fw, uint32_t n) {
  Packet p = Begin(PacketType::ImageBlock);
  p.bytes[3] = static_cast<uint8_t>(n >> 8);
  p.bytes[4] = static_cast<uint8_t>(n);
  const size_t at = static_cast<size_t>(n) * kBlockBytes;
  for (size_t k = 0; k < kBlockBytes; ++k) {
    // Positions past the end of the image count as 0 and are scrambled like the rest, so the block
    // keeps its full length.
    const uint8_t byte = at + k < fw.bytes.size() ? fw.bytes[at + k] : 0;
    // The sum wraps at 256: byte 0xFF at k = 1 gives 0x15A and travels as 0x5A.
    p.bytes[5 + k] = static_cast<uint8_t>(byte + k + kScramble);
  }
  return p;
}

Packet ControlText(uint8_t page, uint16_t id, std::string_view text) {
  Packet p = Begin(PacketType::ControlText);
  const size_t n = CutAtCharacter(text, kMaxControlText);
  p.length = RowOf(PacketType::ControlText).length + n;
  // At most 5 + 145 = 150, so the length fits its single byte.
  p.bytes[0] = static_cast<uint8_t>(p.length);
  p.bytes[2] = page;
  p.bytes[3] = static_cast<uint8_t>(id >> 8);
  p.bytes[4] = static_cast<uint8_t>(id);
  std::memcpy(p.bytes.data() + 5, text.data(), n);
  return p;
}

Classified Classify(const uint8_t* message, size_t count, Toward receiver) {
  // Every packet has at least five bytes, and an answer repeats bytes 3 and
  // 4: anything shorter, or whose length byte disagrees with the read (a
  // torn or coalesced read), is no packet, and nothing after it shifts.
  if (count < 5 || message[0] != count) return {};
  const PacketRow* found = nullptr;
  for (const PacketRow& row : kPackets) {
    // A known kind sent in the wrong direction matches no row and is refused like an unknown one.
    if (row.kind != message[1] || row.toward != receiver) continue;
    // Kind 3 has two rows: byte 3 is 4 for the image header and 5 for the image end.
    if (row.b3Selects && message[3] != row.b3) continue;
    found = &row;
    break;
  }
  if (!found) return {Verdict::Refuse, nullptr};
  const bool lengthFits = found->textFollows ? count >= found->length : count == found->length;
  // A known kind of the wrong length is ignored rather than refused, for example an image end of
  // 11 bytes.
  if (!lengthFits) return {};
  if (found->b2Checked && message[2] != found->b2) return {Verdict::Refuse, found};
  return {Verdict::Take, found};
}

HeaderFields HeaderOf(const uint8_t* message) {
  uint32_t size = 0;
  for (size_t i = 0; i < 4; ++i) size = size << 8 | message[5 + i];
  return {size, message[9], message[10]};
}

uint16_t Word34(const uint8_t* message) {
  return static_cast<uint16_t>(message[3] << 8 | message[4]);
}

void UnscrambleBlock(const uint8_t* message, uint32_t n, FwImage& fw) {
  const size_t at = static_cast<size_t>(n) * kBlockBytes;
  // A block must fit whole: a 256-byte image takes n = 0 and 1, and n = 2 writes nothing.
  if (at + kBlockBytes > fw.bytes.size()) return;
  for (size_t k = 0; k < kBlockBytes; ++k)
    fw.bytes[at + k] = static_cast<uint8_t>(message[5 + k] - k - kScramble);
}

std::string TextOf(const uint8_t* message, size_t count) {
  const char* text = reinterpret_cast<const char*>(message + 5);
  const size_t n = count > 5 ? count - 5 : 0;
  // Without a terminator the search stops at the end of the read, so the text never runs past
  // count.
  return std::string(text, std::find(text, text + n, '\0'));
}

}  // namespace pel::relay
