#pragma once
// The serial number and model code as the Product Set page writes and checks
// them. Pure functions, so the rules can be held against a table of cases.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pel {

constexpr size_t kSerialLength = 10;

// The serial number to write: the entry padded on the right with "0" to ten
// characters. In counter mode the counter follows the zeros, in decimal.
// Nothing when the result would be longer than ten characters.
std::optional<std::string> PadSerial(const std::string& entry);
std::optional<std::string> CounterSerial(const std::string& entry, uint32_t counter);
// False when the entry holds a control byte (below 0x20, or DEL): the serial
// number is shown on every terminal and page that reads the inverter.
bool SerialEntryPrintable(const std::string& entry);

// One hex digit of a model code: the character code minus 48, minus 7 more
// when that is 10 or more, in unsigned 8-bit arithmetic; the digit is valid
// when the result is 15 or less. So 0-9 and A-F read as 0-15, the codes 58 to
// 64 (colon to at sign) slip through as 3 to 9, and small letters fail.
std::optional<uint8_t> ModelDigit(char c);

// A model code entry of 16 or 8 characters; only the characters at even
// positions (2, 4, 6, ... counted from 1) are read.
struct ModelWords {
  bool both = false;               // 16 characters: word 0 and word 1; 8 characters: word 1 only
  std::array<uint16_t, 2> word{};  // word 0 = holding register 28, word 1 = register 29
};
std::optional<ModelWords> ParseModelCode(const std::string& entry);

// The text the read-back of word 1 must match: "P%XU%XM%XS%X" for an 8
// character entry, the entry's first eight characters before it for 16.
std::string ModelReadBackText(const std::string& entry, uint16_t word1);

// How the device information and self-test pages show registers 28 and 29.
std::string DeviceModelText(uint16_t register28, uint16_t register29);

}  // namespace pel
