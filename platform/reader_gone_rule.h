// Which failed writes on Windows mean that the output's reader has gone,
// wanting no more, rather than that the player's output was lost; pure, in
// the system's numbers, so that the rule is tested where Wine, which
// reports other codes, cannot show it.
#ifndef RACING_PLATFORM_READER_GONE_RULE_H_
#define RACING_PLATFORM_READER_GONE_RULE_H_

namespace platform {

/// The system's errors of a pipe with no reader (ERROR_BROKEN_PIPE,
/// ERROR_NO_DATA, ERROR_PIPE_NOT_CONNECTED), as windows.h numbers them.
inline constexpr unsigned long kBrokenPipe = 109;
inline constexpr unsigned long kPipeBeingClosed = 232;
inline constexpr unsigned long kPipeNotConnected = 233;

/// True when a write that failed with the C runtime's `c_error` (errno) and
/// the system's `system_error` (_doserrno) met a pipe whose reader has gone.
/// The runtime reports such a pipe as EINVAL, so the system's own error
/// tells: Windows says the pipe is being closed, Wine that no process is on
/// its other end.
bool windows_reader_gone(int c_error, unsigned long system_error);

}  // namespace platform

#endif  // RACING_PLATFORM_READER_GONE_RULE_H_
