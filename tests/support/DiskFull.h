#pragma once
// A disk that fills up: while one of these lives, no file of this process may
// grow past `bytes`. A write that would cross the limit puts what fits on the
// disk and then fails (EFBIG), as a write to a full disk does; the signal the
// system sends with it is ignored, so the program sees only the failed write.
// The limit is a POSIX one (setrlimit): Windows has none, and a test that
// needs it skips there with kDiskFullNeedsPosix.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <cstddef>

namespace pel::test {

inline constexpr const char* kDiskFullNeedsPosix =
    "a full disk is made with a per-process file size limit (setrlimit), which Windows lacks";

#ifndef _WIN32
class DiskFull {
 public:
  explicit DiskFull(size_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &signalBefore_);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~DiskFull() {
    setrlimit(RLIMIT_FSIZE, &before_);
    sigaction(SIGXFSZ, &signalBefore_, nullptr);
  }
  DiskFull(const DiskFull&) = delete;
  DiskFull& operator=(const DiskFull&) = delete;

 private:
  rlimit before_{};
  struct sigaction signalBefore_ {};
};
#endif

}  // namespace pel::test
