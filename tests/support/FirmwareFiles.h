#pragma once
// Small firmware files for tests: records with their checksums worked out by
// the textbook rules, and srec_cat (Debian's srecord) as the independent
// writer and reader of larger ones.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pel::test {

inline std::string HexBytes(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 0xF];
  }
  return s;
}

inline std::vector<uint8_t> Bytes(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// One S-record line: "S" type, count, address, data, ones'-complement checksum, CR LF.
inline std::string SRec(char type, const std::vector<uint8_t>& address,
                        const std::vector<uint8_t>& data, const char* lineEnd = "\r\n") {
  std::vector<uint8_t> body;
  body.push_back(static_cast<uint8_t>(address.size() + data.size() + 1));
  body.insert(body.end(), address.begin(), address.end());
  body.insert(body.end(), data.begin(), data.end());
  uint8_t sum = 0;
  for (uint8_t b : body) sum = static_cast<uint8_t>(sum + b);
  body.push_back(static_cast<uint8_t>(~sum));
  std::string line = "S";
  line += type;
  line += HexBytes(body);
  line += lineEnd;
  return line;
}

// One Intel HEX line: ":" count, address, type, data, two's-complement checksum, CR LF.
inline std::string HexRec(uint8_t type, uint16_t address, const std::vector<uint8_t>& data,
                          const char* lineEnd = "\r\n") {
  std::vector<uint8_t> body = {static_cast<uint8_t>(data.size()),
                               static_cast<uint8_t>(address >> 8),
                               static_cast<uint8_t>(address & 0xFF), type};
  body.insert(body.end(), data.begin(), data.end());
  uint8_t sum = 0;
  for (uint8_t b : body) sum = static_cast<uint8_t>(sum + b);
  body.push_back(static_cast<uint8_t>(-sum));
  std::string line = ":";  // built by appending: g++ 12 -O3 misreads ":" + string
  line += HexBytes(body);
  line += lineEnd;
  return line;
}

inline std::vector<uint8_t> Repeat(uint8_t value, size_t n) {
  return std::vector<uint8_t>(n, value);
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline bool HaveSrecCat() {
  return std::system("srec_cat -version >/dev/null 2>&1") == 0;
}

// Runs srec_cat with `arguments`; true when it succeeded.
inline bool SrecCat(const std::string& arguments) {
  return std::system(("srec_cat " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace pel::test
