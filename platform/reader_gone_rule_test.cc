#include "platform/reader_gone_rule.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>

namespace platform {
namespace {

TEST(WindowsReaderGone, OnlyAPipeWithoutItsReaderWantsNoMore) {
  struct Case {
    int c_error;
    unsigned long system_error;
    bool gone;
  };
  // The system's errors by their windows.h numbers: 6 ERROR_INVALID_HANDLE,
  // 112 ERROR_DISK_FULL, 5 ERROR_ACCESS_DENIED.
  constexpr std::array kCases{
      Case{EINVAL, 109, true},  // the pipe's other end has closed
      Case{EINVAL, 232, true},  // the pipe is being closed
      Case{EINVAL, 233, true},  // no process on its other end, as Wine says
      Case{EPIPE, 0, true},
      Case{ENOSPC, 112, false},  // a full disk lost the player's output
      Case{EBADF, 6, false},
      Case{EACCES, 5, false},
      Case{EINVAL, 0, false},
      Case{EINVAL, 231, false},  // ERROR_PIPE_BUSY: a pipe, but read
      Case{EINVAL, 234, false},  // ERROR_MORE_DATA
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(windows_reader_gone(c.c_error, c.system_error), c.gone)
        << "errno " << c.c_error << ", system error " << c.system_error;
  }
}

}  // namespace
}  // namespace platform
