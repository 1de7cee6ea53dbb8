#pragma once
// A second, deliberately plain reading of the firmware file rules: the whole
// file at once, split into lines first, one record per line, each digit
// looked up by name. Slow and simple on purpose, so that the streaming
// readers (pieces, carry buffer, digit table) can be checked against it by
// the tests and the fuzz targets: same image, same figures, or the same
// refusal at the same line.

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/FwFileFailure.h"
#include "firmware/FwImage.h"

namespace pel::test {

struct FileLine {
  std::string text;  // without its line end
  bool ended;        // a line end follows (CR LF, LF or CR)
};

inline std::vector<FileLine> SplitLines(const std::string& file) {
  std::vector<FileLine> lines;
  size_t at = 0;
  while (at < file.size()) {
    const size_t end = file.find_first_of("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back({file.substr(at), false});
      break;
    }
    lines.push_back({file.substr(at, end - at), true});
    at = end + (file.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

// The line at which a file without its end record stops.
inline uint32_t LineAtEnd(const std::vector<FileLine>& lines) {
  if (lines.empty()) return 1;
  return static_cast<uint32_t>(lines.size()) + (lines.back().ended ? 1 : 0);
}

inline uint8_t DigitValue(char c) {
  const char* digits = "0123456789abcdef";
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const char* at = lower == '\0' ? nullptr : std::strchr(digits, lower);
  return at ? static_cast<uint8_t>(at - digits) : 0;  // anything else reads as 0
}

inline std::vector<uint8_t> PairsToBytes(const std::string& text, size_t from, size_t count) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < count; ++i)
    bytes.push_back(static_cast<uint8_t>(DigitValue(text[from + 2 * i]) * 16 +
                                         DigitValue(text[from + 2 * i + 1])));
  return bytes;
}

inline bool Refused(FwFileFailure& why, uint32_t line, FwFileCause cause) {
  why = {line, cause};
  return false;
}

// S-record rules: FwOffset is the end of the last data record.
inline bool DecodeSRecordFile(const std::string& file, FwImage& fw, FwFileFailure& why) {
  fw.bytes.fill(0x00);
  fw.FwOffset = 0;
  why = {};
  const std::vector<FileLine> lines = SplitLines(file);
  uint32_t lastDataEnd = 0, dataRecords = 0;
  bool whole = false;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& t = lines[n].text;
    const uint32_t line = static_cast<uint32_t>(n + 1);
    if (t.empty() || t[0] != 'S') return Refused(why, line, FwFileCause::NotARecord);
    // "S" and a line end: the line end stands where the type digit must.
    if (t.size() < 2)
      return Refused(why, line, lines[n].ended ? FwFileCause::NotARecord : FwFileCause::Truncated);
    if (t[1] < '0' || t[1] > '9') return Refused(why, line, FwFileCause::NotARecord);
    const int type = t[1] - '0';
    if (t.size() < 4) return Refused(why, line, FwFileCause::Truncated);
    const int count = PairsToBytes(t, 2, 1)[0];
    const int addressLength = type == 0 || type == 1 ? 2 : type == 2 ? 3 : type == 3 ? 4 : 0;
    if (count > 126 || count < addressLength + 1)
      return Refused(why, line, FwFileCause::BadByteCount);
    const size_t length = 4 + 2 * static_cast<size_t>(count);
    if (t.size() < length) return Refused(why, line, FwFileCause::Truncated);
    const std::vector<uint8_t> body = PairsToBytes(t, 4, static_cast<size_t>(count));
    const bool data = type >= 1 && type <= 3;
    if (data) {
      uint32_t address = 0;
      for (int i = 0; i < addressLength; ++i) address = address * 256 + body[i];
      address %= 0x1000000;
      const uint32_t dataLength = static_cast<uint32_t>(count - addressLength - 1);
      if (address + dataLength > kFwImageCapacity)
        return Refused(why, line, FwFileCause::BeyondImage);
      for (uint32_t i = 0; i < dataLength; ++i) fw.bytes[address + i] = body[addressLength + i];
      lastDataEnd = address + dataLength;
    }
    unsigned sum = static_cast<unsigned>(count);
    for (uint8_t b : body) sum += b;
    if (sum % 256 != 0xFF) return Refused(why, line, FwFileCause::BadChecksum);
    if (data) ++dataRecords;
    if (type == 9) {
      whole = true;
      break;
    }
    if (t.size() > length) return Refused(why, line, FwFileCause::CharactersAfter);
    whole = type == 7 || type == 8;
    if (type == 5 || type == 6) {
      const size_t valueBytes = body.size() - 1;
      uint32_t value = 0;
      for (size_t i = 0; i < valueBytes; ++i) value = value * 256 + body[i];
      whole = valueBytes == static_cast<size_t>(type - 3) && value == dataRecords;
    }
  }
  // Nothing at all to program is said as that, before any cut short.
  if (!whole && dataRecords == 0) return Refused(why, 0, FwFileCause::EmptyImage);
  if (!whole) return Refused(why, LineAtEnd(lines), FwFileCause::NoEndRecord);
  fw.FwOffset = lastDataEnd;
  if (lastDataEnd == 0) return Refused(why, 0, FwFileCause::EmptyImage);
  return true;
}

// Intel HEX rules: FwImageSize is the highest offset written + 1.
inline bool DecodeIntelHexFile(const std::string& file, FwImage& fw, FwFileFailure& why) {
  fw.bytes.fill(0xFF);
  fw.FwImageSize = 0;
  fw.FwBaseAddress = 0xFFFFFFFF;
  why = {};
  const std::vector<FileLine> lines = SplitLines(file);
  uint32_t upper = 0;
  bool ended = false;
  for (size_t n = 0; n < lines.size() && !ended; ++n) {
    const std::string& t = lines[n].text;
    const uint32_t line = static_cast<uint32_t>(n + 1);
    if (t.empty() || t[0] != ':') return Refused(why, line, FwFileCause::NotARecord);
    if (t.size() < 3) return Refused(why, line, FwFileCause::Truncated);
    const size_t count = PairsToBytes(t, 1, 1)[0];
    const size_t length = 1 + 2 * (count + 5);
    if (t.size() < length) return Refused(why, line, FwFileCause::Truncated);
    const std::vector<uint8_t> body = PairsToBytes(t, 3, count + 4);  // address, type, data, sum
    const uint32_t address = upper + body[0] * 256u + body[1];
    const int type = body[2];
    if (type == 0) {
      if (fw.FwBaseAddress == 0xFFFFFFFF) fw.FwBaseAddress = address;
      if (address < fw.FwBaseAddress) return Refused(why, line, FwFileCause::BeyondImage);
      const uint64_t offset = 2 * static_cast<uint64_t>(address - fw.FwBaseAddress);
      if (offset + count > kFwImageCapacity) return Refused(why, line, FwFileCause::BeyondImage);
      for (size_t i = 0; i < count; ++i) fw.bytes[offset + i] = body[3 + i];
      if (count > 0 && offset + count > fw.FwImageSize)
        fw.FwImageSize = static_cast<uint32_t>(offset + count);
    } else if (type == 2 || type == 4) {
      if (count < 2) return Refused(why, line, FwFileCause::BadByteCount);
    } else if (type != 1) {
      return Refused(why, line, FwFileCause::BadRecordType);
    }
    unsigned sum = static_cast<unsigned>(count);
    for (uint8_t b : body) sum += b;
    if (sum % 256 != 0) return Refused(why, line, FwFileCause::BadChecksum);
    if (type == 1)
      ended = true;
    else if (t.size() > length)
      return Refused(why, line, FwFileCause::CharactersAfter);
    if (type == 2 || type == 4) upper = (body[3] * 256u + body[4]) * 65536u;
  }
  if (!ended && fw.FwImageSize == 0) return Refused(why, 0, FwFileCause::EmptyImage);
  if (!ended) return Refused(why, LineAtEnd(lines), FwFileCause::NoEndRecord);
  if (fw.FwImageSize == 0) return Refused(why, 0, FwFileCause::EmptyImage);
  return true;
}

// Binary: the file is the image; more than 2048 bytes, at most the image.
inline bool DecodeBinaryFile(const std::string& file, FwImage& fw, FwFileFailure& why) {
  fw.bytes.fill(0xFF);
  why = {};
  if (file.size() > kFwImageCapacity) return Refused(why, 0, FwFileCause::BeyondImage);
  std::memcpy(fw.bytes.data(), file.data(), file.size());
  fw.FwImageSize = static_cast<uint32_t>(file.size());
  if (file.size() <= 2048) return Refused(why, 0, FwFileCause::TooShort);
  return true;
}

}  // namespace pel::test
