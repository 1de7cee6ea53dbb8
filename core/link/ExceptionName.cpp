/*
 * Turns a Modbus exception code into words: DescribeException puts the number beside the name that
 * ExceptionName finds in the table.
 */
#include "link/ExceptionName.h"

#include <array>

namespace pel {
namespace {

struct ExceptionRow {
  uint8_t code;
  const char* name;
};
// Searched by value, not by index: 7 and 9 have no row and come out as "unknown".
constexpr std::array<ExceptionRow, 9> kExceptionNames{{
    {1, "illegal function"},
    {2, "illegal data address"},
    {3, "illegal data value"},
    {4, "slave device failure"},
    {5, "acknowledge"},
    {6, "slave device busy"},
    {8, "memory parity error"},
    {10, "gateway path unavailable"},
    {11, "gateway target device failed to respond"},
}};

}  // namespace

const char* ExceptionName(uint8_t code) {
  for (const ExceptionRow& row : kExceptionNames)
    if (row.code == code) return row.name;
  return "unknown";
}

std::string DescribeException(uint8_t code) {
  return "exception " + std::to_string(code) + " (" + ExceptionName(code) + ")";
}

}  // namespace pel
