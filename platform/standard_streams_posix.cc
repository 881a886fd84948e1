// POSIX: plain file descriptors, and colours by ANSI escape sequences only
// where the terminal and the user's environment allow them, so that a
// redirected transcript stays clean.
//
// The game has no signals of its own to handle; the handlers here serve the
// terminal and the failure rule. A terminal must not be left green when the
// game is interrupted, killed or stopped, and an output that goes away (a
// closed pipe or connection, a hung-up terminal, a file-size limit) must
// fail the write rather than kill the game before it has read its replies.
// The first ones had no one left to read; the game says at its end what the
// others lost.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "platform/colour_rule.h"
#include "platform/standard_streams.h"
#include "platform/terminal_colours.h"

namespace platform {
namespace {

// Ignored, so that the write fails instead and the game plays on.
constexpr std::array kOutputFailureSignals = {SIGPIPE, SIGXFSZ};
// Each ends the game as it would have, once the terminal has its own
// colours back.
constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGQUIT};
// The signals whose handlers write colours; each handler runs with all of
// them held back, so that no two interleave their sequences: a SIGCONT
// between a stop's reset and the stop itself would colour the shell.
constexpr std::array kColourSignals = {SIGINT,  SIGTERM, SIGQUIT, SIGTSTP,
                                       SIGTTIN, SIGTTOU, SIGCONT, SIGHUP};
// Each stops the game, by a key or by the terminal for a game in the
// background that reads (or writes, under `stty tostop`); the terminal's
// colours come back while it is stopped.
constexpr std::array kStoppingSignals = {SIGTSTP, SIGTTIN, SIGTTOU};

// How long a handler waits, in all, for the terminal to take a sequence.
// One whose output is paused (Ctrl-S) or not read at all must not keep a
// signal from ending or stopping the game; the sequence is dropped instead.
constexpr long kHandlerWriteNanoseconds = 200'000'000;

// How long the terminal must stay the game's, once it is continued, before
// the colours come back. A SIGCONT from outside can come just after a stop
// and before the shell, which saw the stop, takes the terminal back; the
// game would then colour the shell's lines. After `fg` the wait is too short
// to see.
constexpr long kSettleNanoseconds = 50'000'000;

// The signal handlers can reach nothing else, so this part of the streams'
// state lives here. `colours_wanted_now`: from the game's colours being set
// to the end of the game. `colours_on_terminal`: the colour sequence was the
// last one written, so the terminal shows them. `hung_up`: from a SIGHUP on,
// the terminal is no one's or someone else's, and the game writes nothing.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
volatile std::sig_atomic_t colours_wanted_now = 0;
volatile std::sig_atomic_t colours_on_terminal = 0;
volatile std::sig_atomic_t hung_up = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

bool would_block(int error) {
  // The two are one number on most systems, but POSIX lets them differ.
  // NOLINTNEXTLINE(misc-redundant-expression)
  return error == EAGAIN || error == EWOULDBLOCK;
}

// Waits until `fd` is ready for `events`, for a stream that a parent handed
// over non-blocking: its mode belongs to the open file, which others share,
// so it is left as it is. False when the stream cannot be waited on.
bool wait_until_ready(int fd, short events) {
  pollfd entry{.fd = fd, .events = events, .revents = 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, -1);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
      continue;
    }
    // Nothing written and no error would only repeat: a failure too.
    if (count == 0) {
      errno = EIO;
      return false;
    }
    const bool retry =
        errno == EINTR || (would_block(errno) && wait_until_ready(fd, POLLOUT));
    if (!retry) return false;
  }
  return true;
}

long nanoseconds_since(const timespec& start) {
  timespec now{};
  static_cast<void>(clock_gettime(CLOCK_MONOTONIC, &now));
  // Counted in 64 bits: a 32-bit long holds two seconds of them, and musl's
  // time_t is 64 bits there. The waits are shorter; a longer one is the most.
  const long long elapsed = (now.tv_sec - start.tv_sec) * 1'000'000'000LL +
                            (now.tv_nsec - start.tv_nsec);
  return static_cast<long>(
      std::min<long long>(elapsed, std::numeric_limits<long>::max()));
}

// Whether a write failed with `error` because no one reads the output any
// more: a pipe whose reader has gone (`| head`), a connection its reader
// closed with bytes unread, or a terminal that has hung up, which answers
// every request with EIO. Such a reader wanted no more; any other failure
// lost what the player meant to keep.
bool reader_gone(int error) {
  // Not isatty, which some C libraries answer with an error of their own.
  termios settings{};
  return error == EPIPE || error == ECONNRESET ||
         (error == EIO && ::tcgetattr(STDOUT_FILENO, &settings) != 0 &&
          errno == EIO);
}

// A signal handler's output, given up once the terminal has not taken it in
// time. It waits for room instead of making the open file non-blocking: that
// mode is the shell's too, and a game killed meanwhile could not put it back.
void write_from_handler(std::string_view bytes) {
  timespec start{};
  static_cast<void>(clock_gettime(CLOCK_MONOTONIC, &start));
  for (long left = kHandlerWriteNanoseconds; !bytes.empty() && left > 0;
       left = kHandlerWriteNanoseconds - nanoseconds_since(start)) {
    pollfd entry{.fd = STDOUT_FILENO, .events = POLLOUT, .revents = 0};
    if (::poll(&entry, 1, static_cast<int>(left / 1'000'000) + 1) <= 0) {
      continue;
    }
    const ssize_t count = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (errno != EINTR && !would_block(errno)) {
      return;
    }
  }
}

void set_action(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  static_cast<void>(sigemptyset(&action.sa_mask));
  for (const int held : kColourSignals) {
    static_cast<void>(sigaddset(&action.sa_mask, held));
  }
  // A read or write interrupted by a stop goes on where it was.
  action.sa_flags = SA_RESTART;
  static_cast<void>(sigaction(signal, &action, nullptr));
}

// `signal` alone, to hold back or let through.
sigset_t only(int signal) {
  sigset_t set;
  static_cast<void>(sigemptyset(&set));
  static_cast<void>(sigaddset(&set, signal));
  return set;
}

// A signal that the parent set to be ignored, as a shell does for a
// background job's SIGINT, stays ignored.
bool ignored_from_start(int signal) {
  struct sigaction action {};
  return sigaction(signal, nullptr, &action) == 0 &&
         action.sa_handler == SIG_IGN;
}

// The terminal's own colours, where it shows the game's.
void give_colours_back() {
  if (colours_on_terminal != 0) {
    colours_on_terminal = 0;
    write_from_handler(kResetColours);
  }
}

// SIGINT, SIGTERM and SIGQUIT: the terminal's colours back, then the same
// signal again with its default action, so the shell sees the game end as
// it would have.
extern "C" void end_uncoloured(int signal) {
  give_colours_back();
  set_action(signal, SIG_DFL);
  const sigset_t set = only(signal);
  static_cast<void>(sigprocmask(SIG_UNBLOCK, &set, nullptr));
  static_cast<void>(raise(signal));
}

// SIGHUP: the terminal has gone, or its shell has left it to others while
// the game lives on: its colours go back where they show, nothing more is
// written, and the game reads on to its end as once its reader has gone.
extern "C" void hang_up(int /*signal*/) {
  const int saved_errno = errno;
  colours_wanted_now = 0;
  hung_up = 1;
  give_colours_back();
  errno = saved_errno;
}

// Whether the game has the terminal: in the background (started with `&`,
// or continued with `bg`) its colours would colour the shell's lines. A
// terminal that is not the controlling one has no jobs to share it with.
bool in_foreground() {
  const pid_t group = tcgetpgrp(STDOUT_FILENO);
  return group == -1 || group == getpgrp();
}

// Whether the game has the terminal and keeps it while the shell would have
// reacted to a stop.
bool settled_in_foreground() {
  timespec start{};
  static_cast<void>(clock_gettime(CLOCK_MONOTONIC, &start));
  while (in_foreground()) {
    if (nanoseconds_since(start) >= kSettleNanoseconds) return true;
    const timespec step{.tv_sec = 0, .tv_nsec = 1'000'000};
    static_cast<void>(nanosleep(&step, nullptr));
  }
  return false;
}

// SIGCONT: the game's colours, where they are wanted and the game has the
// terminal. Set whatever was sent last: after a stop that the game cannot
// catch (SIGSTOP), the shell may have put its own colours back.
extern "C" void continue_coloured(int /*signal*/) {
  const int saved_errno = errno;
  if (colours_wanted_now != 0 && settled_in_foreground()) {
    colours_on_terminal = 1;
    write_from_handler(kGameColours);
  }
  errno = saved_errno;
}

// SIGTSTP, SIGTTIN and SIGTTOU: the terminal's colours back while the game
// is stopped, its own again once it is continued in the foreground; the
// read or write it was in goes on. The reset of a game in the background
// goes out whatever `stty tostop` says, since SIGTTOU is held. Raised while
// held, the stop is one with any that came meanwhile, so one `fg` will do.
// SIGCONT stays held: one sent before the raise is discarded by it, one sent
// after colours the game once let through. In an orphaned process group the
// stop is discarded instead, no SIGCONT comes, and the colours return here.
extern "C" void stop_uncoloured(int signal) {
  const int saved_errno = errno;
  give_colours_back();
  set_action(signal, SIG_DFL);
  static_cast<void>(raise(signal));
  const sigset_t set = only(signal);
  static_cast<void>(sigprocmask(SIG_UNBLOCK, &set, nullptr));
  // Continued, or never stopped.
  static_cast<void>(sigprocmask(SIG_BLOCK, &set, nullptr));
  set_action(signal, stop_uncoloured);
  sigset_t pending;
  if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 0) {
    continue_coloured(SIGCONT);
  }
  errno = saved_errno;
}

}  // namespace

StandardStreams::StandardStreams() {
  for (const int signal : kOutputFailureSignals) set_action(signal, SIG_IGN);
  // Under nohup the game writes on.
  if (!ignored_from_start(SIGHUP)) set_action(SIGHUP, hang_up);
}

// A member, as on every platform, though POSIX keeps nothing for it.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
std::size_t StandardStreams::read_some(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno == EINTR) continue;
    if (would_block(errno) && wait_until_ready(STDIN_FILENO, POLLIN)) continue;
    return 0;
  }
}

bool StandardStreams::write(std::string_view bytes) {
  // Lost as to a reader that has gone.
  if (hung_up != 0) return false;
  if (write_all(STDOUT_FILENO, bytes)) return true;
  const int error = errno;
  if (!reader_gone(error) && write_error_ == 0) write_error_ = error;
  return false;
}

void StandardStreams::write_error(std::string_view bytes) {
  static_cast<void>(write_all(STDERR_FILENO, bytes));
}

void StandardStreams::set_console_colours() {
  if (!colours_wanted(::isatty(STDOUT_FILENO) == 1, std::getenv("NO_COLOR"),
                      std::getenv("TERM"))) {
    return;
  }
  for (const int signal : kEndingSignals) {
    if (!ignored_from_start(signal)) set_action(signal, end_uncoloured);
  }
  for (const int signal : kStoppingSignals) {
    if (!ignored_from_start(signal)) set_action(signal, stop_uncoloured);
  }
  set_action(SIGCONT, continue_coloured);
  // Marked first: a signal before the sequence is out resets a terminal
  // that needed nothing, which is harmless; the other way round it could
  // leave the terminal green. A game started in the background gets its
  // colours when it is brought to the foreground.
  colours_wanted_now = 1;
  if (in_foreground()) {
    colours_on_terminal = 1;
    static_cast<void>(write(kGameColours));
  }
}

void StandardStreams::end_game() {
  colours_wanted_now = 0;
  // A game that ends in the background never coloured the terminal there.
  if (colours_on_terminal != 0) static_cast<void>(write(kResetColours));
  colours_on_terminal = 0;
}

}  // namespace platform
