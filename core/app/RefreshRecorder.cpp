/*
 * Turns each refresh into one row for both the trend store and the log.
 */
#include "app/RefreshRecorder.h"

namespace pel {

RefreshRecorder::RefreshRecorder(size_t capacity, FileLayer& files)
    : store_(DeviceLogColumns(), capacity), log_(files) {}

bool RefreshRecorder::Record(const QuantityValues& values, WallTime at) {
  const std::vector<double> row = LogRow(values);
  store_.Append(at.unixMs, row);
  store_.SetOffsetMinutes(at.offsetMinutes);
  ++revision_;
  // The store already has the row, so a failed log write costs the trend nothing.
  return !log_.IsOpen() || log_.Write(at, row);
}

}  // namespace pel
