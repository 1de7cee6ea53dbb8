#pragma once
// Where the window's Device Info refreshes go: into the trend's store, which
// keeps the last day whether or not the trend window is open, and into the
// CSV log while one runs. It only stores: the chart reads the store when it
// is painted, so that a refresh never waits for a drawing.

#include <cstdint>

#include "pages/DeviceQuantities.h"
#include "text/FileLayer.h"
#include "trend/CsvLogWriter.h"
#include "trend/TrendStore.h"
#include "trend/WallTime.h"

namespace pel {

class RefreshRecorder {
 public:
  // The log's file grows through `files` (the system's unless a test's).
  explicit RefreshRecorder(size_t capacity = TrendStore::kDayCapacity,
                           FileLayer& files = SystemFileLayer());

  // False when the running log could not take this refresh: it has stopped,
  // and Log().Error() says why.
  bool Record(const QuantityValues& values, WallTime at);

  TrendStore& Store() { return store_; }
  const TrendStore& Store() const { return store_; }
  CsvLogWriter& Log() { return log_; }
  // Grows with every refresh, so that a view can tell that it has news.
  uint64_t Revision() const { return revision_; }

 private:
  TrendStore store_;
  CsvLogWriter log_;
  uint64_t revision_ = 0;
};

}  // namespace pel
