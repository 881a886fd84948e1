#include "platform/standard_input_posix.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include <array>
#include <cerrno>
#include <csignal>

#include "platform/signal_actions_posix.h"

namespace platform {
namespace {

// A descriptor of the game's parent process that polls readable once the
// process has ended, all its threads: a launcher's thread that ends is no
// parent's death. -1 where the parent is not watched.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
int parent_watch = -1;

enum class Waited { kReady, kInterrupted, kParentGone, kFailed };

// Until standard input has something to say, with `while_waiting` as the
// signal mask (null: the mask as it is), or the parent has ended.
Waited wait_for_input(const sigset_t* while_waiting) {
  std::array<pollfd, 2> entries{
      {{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0},
       {.fd = parent_watch, .events = POLLIN, .revents = 0}}};
  const nfds_t count = parent_watch >= 0 ? 2 : 1;
  if (::ppoll(entries.data(), count, nullptr, while_waiting) < 0) {
    return errno == EINTR ? Waited::kInterrupted : Waited::kFailed;
  }
  if (count == 2 && entries[1].revents != 0) {
    static_cast<void>(::close(parent_watch));
    parent_watch = -1;
    return Waited::kParentGone;
  }
  return Waited::kReady;
}

}  // namespace

bool would_block(int error) {
  // The two are one number on most systems, but POSIX lets them differ.
  // NOLINTNEXTLINE(misc-redundant-expression)
  return error == EAGAIN || error == EWOULDBLOCK;
}

bool wait_until_ready(int fd, short events) {
  pollfd entry{.fd = fd, .events = events, .revents = 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, -1);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

void watch_parent(bool input_is_terminal, bool output_is_terminal) {
#if defined(__linux__) && defined(SYS_pidfd_open)
  if (!input_is_terminal && !output_is_terminal) return;
  const pid_t session = ::getsid(0);
  const bool controlling =
      (input_is_terminal && ::tcgetsid(STDIN_FILENO) == session) ||
      (output_is_terminal && ::tcgetsid(STDOUT_FILENO) == session);
  const pid_t parent = ::getppid();
  // 0: the parent is outside the game's PID namespace, as for its PID 1.
  if (hang_up_ignored() || !controlling || parent <= 0) return;
  // Before Linux 5.3 the system cannot say; a dead parent's terminal is
  // then found out by the read that it refuses.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the system's call
  const long watch = ::syscall(SYS_pidfd_open, parent, 0);
  if (::getppid() != parent) {
    // Gone before it could be watched.
    if (watch >= 0) static_cast<void>(::close(static_cast<int>(watch)));
    note_hang_up();
    return;
  }
  parent_watch = static_cast<int>(watch);
#else
  static_cast<void>(input_is_terminal);
  static_cast<void>(output_is_terminal);
#endif
}

ssize_t read_terminal(char* buffer, std::size_t size) {
  const SignalsHeld held(Held::kHangUp);
  while (!hung_up()) {
    held.let_hang_up_through();
    if (hung_up()) break;
    // A read of no bytes takes nothing and never waits, but meets what a
    // read would: a game in the background stops, as any that reads does,
    // and a terminal that refuses it (EIO) or is open only for writing
    // (EBADF) fails it.
    if (::read(STDIN_FILENO, buffer, 0) < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    switch (wait_for_input(held.as_before())) {
      case Waited::kReady: {
        // A hang-up and a line that came together leave ppoll ready with
        // the hang-up held again: it goes first, and the line is the next
        // shell's.
        held.let_hang_up_through();
        if (hung_up()) break;
        // What the terminal has; where another reader of a non-blocking
        // file took it first, the wait goes on.
        const ssize_t count = ::read(STDIN_FILENO, buffer, size);
        if (count >= 0 || (errno != EINTR && !would_block(errno))) {
          return count;
        }
        break;
      }
      case Waited::kInterrupted:
        break;
      case Waited::kParentGone:
        note_hang_up();
        break;
      case Waited::kFailed:
        return -1;
    }
  }
  return 0;
}

ssize_t read_stream(char* buffer, std::size_t size) {
  for (;;) {
    if (parent_watch >= 0) {
      // The terminal's part of the game ends with the parent; a file or a
      // pipe is read on.
      const Waited waited = wait_for_input(nullptr);
      if (waited == Waited::kParentGone) note_hang_up();
      if (waited == Waited::kInterrupted) continue;
    }
    const ssize_t count = ::read(STDIN_FILENO, buffer, size);
    if (count >= 0) return count;
    if (errno == EINTR) continue;
    if (would_block(errno) && wait_until_ready(STDIN_FILENO, POLLIN)) continue;
    return -1;
  }
}

}  // namespace platform
