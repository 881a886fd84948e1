// Standard input on POSIX, read from the game's own descriptor as the
// parent handed it over: the read waits in ppoll, where a hang-up, a
// continue or the death of the shell that shares the terminal can end the
// wait, and reads only what is there.
#ifndef RACING_PLATFORM_STANDARD_INPUT_POSIX_H_
#define RACING_PLATFORM_STANDARD_INPUT_POSIX_H_

#include <sys/types.h>

#include <cstddef>

namespace platform {

/// Decides once, at the start, whether the parent's death is a hang-up:
/// where a stream is the game's controlling terminal, its parent is the
/// shell whose jobs share it, and without that shell the terminal is the
/// next one's. A game in a session of its own (setsid), or under nohup,
/// has no such parent.
void watch_parent(bool input_is_terminal, bool output_is_terminal);

/// Up to `size` bytes of standard input, a terminal: 0 at its end or once
/// it is hung up; -1 with errno where it cannot be read.
ssize_t read_terminal(char* buffer, std::size_t size);

/// The same for a file or a pipe, which a hang-up leaves to be read on.
ssize_t read_stream(char* buffer, std::size_t size);

/// Waits until `fd` is ready for `events`, for a stream that a parent
/// handed over non-blocking: its mode belongs to the open file, which
/// others share, so it is left as it is. False when it cannot be waited on.
bool wait_until_ready(int fd, short events);

/// Whether `error` says that a non-blocking stream had nothing to give or
/// no room to take.
bool would_block(int error);

}  // namespace platform

#endif  // RACING_PLATFORM_STANDARD_INPUT_POSIX_H_
