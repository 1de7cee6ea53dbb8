#pragma once
// The five settings that survive a restart.

#include <cstdint>
#include <string>

namespace pel {

struct Settings {
  uint8_t LanguageId = 0;  // 0 English, 1 German, 2 Italian, 3 Simplified Chinese
  std::string ComName = "COM1";
  uint32_t InvAddr = 1;    // its low byte is the Modbus slave address
  uint32_t SciTime = 495;  // poll period in ms
  std::string FirmwarePath;
};

}  // namespace pel
