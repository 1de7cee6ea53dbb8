/*
 * Turns typed serial numbers and model codes into what is written to the inverter, and register
 * values back into text for comparison. Parsing and formatting mirror each other: ParseModelCode
 * takes "P1U2M3S4" to word 1 = 0x1234, and ModelReadBackText turns 0x1234 into "P1U2M3S4" again.
 */
#include "pages/ProductCodes.h"

#include "text/Format.h"

namespace pel {

std::optional<std::string> PadSerial(const std::string& entry) {
  // This check must come first: the unsigned subtraction below would wrap for a longer entry.
  if (entry.size() > kSerialLength) return std::nullopt;
  return entry + std::string(kSerialLength - entry.size(), '0');
}

std::optional<std::string> CounterSerial(const std::string& entry, uint32_t counter) {
  const std::string number = std::to_string(counter);
  if (entry.size() + number.size() > kSerialLength) return std::nullopt;
  // Entry "AB" with counter 42 gets six zeros between them: "AB00000042".
  return entry + std::string(kSerialLength - entry.size() - number.size(), '0') + number;
}

bool SerialEntryPrintable(const std::string& entry) {
  for (const char c : entry) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the test below; as
    // unsigned they pass.
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::optional<uint8_t> ModelDigit(char c) {
  uint8_t v = static_cast<uint8_t>(static_cast<uint8_t>(c) - 48);
  if (v >= 10) v = static_cast<uint8_t>(v - 7);
  if (v > 15) return std::nullopt;
  return v;
}

std::optional<ModelWords> ParseModelCode(const std::string& entry) {
  if (entry.size() != 16 && entry.size() != 8) return std::nullopt;
  ModelWords m;
  m.both = entry.size() == 16;
  const size_t digits = entry.size() / 2;
  // The last four digits always make word 1; with 16 characters the first four make word 0.
  for (size_t i = 0; i < digits; ++i) {
    const auto d = ModelDigit(entry[2 * i + 1]);
    if (!d) return std::nullopt;
    const size_t w = (m.both && i < 4) ? 0 : 1;
    m.word[w] = static_cast<uint16_t>(m.word[w] << 4 | *d);
  }
  return m;
}

std::string ModelReadBackText(const std::string& entry, uint16_t word1) {
  // For 16 characters the first half is copied from the entry, so a comparison with it tests word
  // 1 only.
  const std::string prefix = entry.size() == 16 ? entry.substr(0, 8) : std::string();
  return Format("%sP%XU%XM%XS%X", prefix.c_str(), (word1 >> 12) & 0xF, (word1 >> 8) & 0xF,
                (word1 >> 4) & 0xF, word1 & 0xF);
}

std::string DeviceModelText(uint16_t r28, uint16_t r29) {
  return Format("D%XT%XP%XU%XM%XS%X", (r28 >> 4) & 0xF, r28 & 0xF, (r29 >> 12) & 0xF,
                (r29 >> 8) & 0xF, (r29 >> 4) & 0xF, r29 & 0xF);
}

}  // namespace pel
