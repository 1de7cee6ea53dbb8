/*
 * Reads what identifies an inverter out of two blocks of holding registers. ReadIdentity takes
 * registers 0..44, and ReadBuild takes 45..89 plus the version text that ReadIdentity produced, so
 * the two run in that order. Both address registers by absolute number through the RegisterSource.
 */
#include "pages/DeviceIdentity.h"

#include "text/Format.h"

namespace pel {
namespace {

uint8_t High(uint16_t r) {
  return static_cast<uint8_t>(r >> 8);
}
uint8_t Low(uint16_t r) {
  return static_cast<uint8_t>(r & 0xFF);
}

// Characters of registers from `first` on, high byte first, up to the first NUL.
std::string RegisterText(const RegisterSource& reg, int first, int chars) {
  std::string text;
  for (int i = 0; i < chars; ++i) {
    // Two characters per register: with `first` 23, i = 0 and 1 read register 23 and i = 2 reads
    // 24.
    const uint16_t r = reg(first + i / 2);
    const char c = static_cast<char>(i % 2 == 0 ? High(r) : Low(r));
    if (c == '\0') break;
    text += c;
  }
  return text;
}

}  // namespace

uint8_t DecidePvInputCount(uint8_t register44High, const std::string& fw, uint16_t modelWord) {
  if (register44High == 1 || register44High == 2) return register44High;
  const std::string head = fw.substr(0, 2);
  if (head == "S." || head == "M." || head == "C." || head == "D." || head == "0C" || head == "0D")
    return 2;
  // This nibble is the digit after "M" in the model text: 0x0090 gives two inputs, 0x00A0 one.
  if (head == "U.") return ((modelWord >> 4) & 0xF) < 10 ? 2 : 1;
  return 1;
}

DeviceIdentity ReadIdentity(const RegisterSource& reg) {
  DeviceIdentity id;
  id.serial = RegisterText(reg, 23, 10);
  const uint16_t r28 = reg(28);
  id.modelWord = reg(29);
  const uint16_t m = id.modelWord;
  id.model = Format("D%XT%XP%XU%XM%XS%X", (r28 >> 4) & 0xF, r28 & 0xF, (m >> 12) & 0xF,
                    (m >> 8) & 0xF, (m >> 4) & 0xF, m & 0xF);
  id.fwVersion = RegisterText(reg, 9, 5);
  id.pvInputCount = DecidePvInputCount(High(reg(44)), id.fwVersion, id.modelWord);
  return id;
}

DeviceBuild ReadBuild(const RegisterSource& reg, const std::string& fwVersion) {
  DeviceBuild b;
  b.fwVersion = fwVersion;
  b.fwShown = fwVersion;
  // A high byte below '0' is no build text, and the version is then shown alone.
  if (High(reg(67)) >= '0') {
    const std::string first = RegisterText(reg, 67, 4);
    const std::string second = RegisterText(reg, 69, 4);
    if (reg(69) == ('C' << 8 | 'S') && reg(70) == ('1' << 8 | '0')) {
      b.fwShown = "AS1.0";
      b.fwVersion = b.fwShown;
    }
    b.fwShown += "(" + first + "-" + second + ")";
  }
  b.modbusVersionWord = reg(73);
  // The word counts hundredths: 305 becomes "V3.05".
  b.modbusVersion = Format("V%.2f", b.modbusVersionWord * 0.01);
  return b;
}

}  // namespace pel
