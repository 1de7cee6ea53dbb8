#include "pages/EntryBounds.h"

namespace pel {
namespace {

// What a register holds when a value is written as it is typed, signed or
// unsigned: more would be cut to its low 16 bits.
constexpr int64_t kRegisterLowest = -32768;
constexpr int64_t kRegisterHighest = 65535;
// The date registers count the years from 2000, and the first of them is
// held against the row's bounds.
constexpr int kFirstDateYear = 2001;
// The highest total energy, in tenths, that an entry read as a
// single-precision number gives without passing 32 bits.
constexpr int64_t kTotalEnergyHighest = 4294967000;

EntryBounds Number(int64_t lowest, int64_t highest, int decimals) {
  EntryBounds b;
  b.lowest = lowest;
  b.highest = highest;
  b.decimals = decimals;
  return b;
}

EntryBounds Kind(EntryKind kind) {
  EntryBounds b;
  b.kind = kind;
  return b;
}

}  // namespace

EntryBounds ParameterEntryBounds(const ParameterRow& row) {
  switch (row.type) {
    case ParamType::Integer:
      return Number(row.lowest, row.highest, 0);
    case ParamType::Tenths:
      return Number(row.lowest, row.highest, 1);
    case ParamType::Hundredths:
      return Number(row.lowest, row.highest, 2);
    case ParamType::Tenths32:
      // Not held against the row's bounds; never negative, and within 32
      // bits as far as a single-precision entry reaches them.
      return Number(0, kTotalEnergyHighest, 1);
    case ParamType::DateTime: {
      EntryBounds b = Kind(EntryKind::DateTime);
      b.firstYear = kFirstDateYear;
      b.lastYear = 2000 + static_cast<int>(row.highest);
      return b;
    }
    case ParamType::IpAddress:
      return Kind(EntryKind::IpAddress);
  }
  return Kind(EntryKind::NoValue);
}

EntryBounds GridEntryBounds(const GridCommand& command) {
  switch (command.type) {
    case GridValueType::None:
    case GridValueType::ChangePassword:
      return Kind(EntryKind::NoValue);
    case GridValueType::Switch:
      return Number(0, 1, 0);
    case GridValueType::Percent: {
      EntryBounds b = Number(0, command.percentTop, 0);
      if (command.alsoAccepted != 0) b.alsoAccepted = command.alsoAccepted;
      return b;
    }
    case GridValueType::Integer:
      return Number(kRegisterLowest, kRegisterHighest, 0);
    case GridValueType::Tenths:
      return Number(kRegisterLowest, kRegisterHighest, 1);
    case GridValueType::Hundredths:
      return Number(kRegisterLowest, kRegisterHighest, 2);
    case GridValueType::TenthsTo500:
      return Number(0, 5000, 1);
    case GridValueType::TenthsTo100:
      return Number(0, 1000, 1);
    case GridValueType::TenthsTo10:
      return Number(0, 100, 1);
    case GridValueType::PowerFactor:
      return Number(0, 10000, 4);
    case GridValueType::PfCurve:
      return Kind(EntryKind::PfCurve);
  }
  return Kind(EntryKind::NoValue);
}

}  // namespace pel
