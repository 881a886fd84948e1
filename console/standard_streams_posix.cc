// POSIX: plain file descriptors, and colours by ANSI escape sequences only
// where the terminal and the user's environment allow them, so that a
// redirected transcript stays clean.
//
// The game has no signals of its own to handle; the handlers here serve the
// terminal and the failure rule. A terminal must not be left green when the
// game is interrupted, killed or stopped, and an output that goes away (a
// closed pipe, a hung-up terminal, a file-size limit) must fail the write,
// unreported, rather than kill the game before it has read its replies.
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "console/colour_rule.h"
#include "console/standard_streams.h"

namespace console {
namespace {

constexpr std::string_view kGameColours = "\x1b[97;42m";
constexpr std::string_view kResetColours = "\x1b[0m";

// Ignored, so that the write fails instead and the game plays on.
constexpr std::array kOutputFailureSignals = {SIGPIPE, SIGHUP, SIGXFSZ};
// Each ends the game as it would have, once the terminal has its own
// colours back.
constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGQUIT};

// The signal handlers can reach nothing else, so this part of the streams'
// state lives here. `colours_wanted_now`: from the game's colours being set
// to the end of the game. `colours_on_terminal`: the colour sequence was the
// last one written, so the terminal shows them.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
volatile std::sig_atomic_t colours_wanted_now = 0;
volatile std::sig_atomic_t colours_on_terminal = 0;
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
    const bool retry =
        count < 0 && (errno == EINTR ||
                      (would_block(errno) && wait_until_ready(fd, POLLOUT)));
    if (!retry) return false;
  }
  return true;
}

// A signal handler's output: one write, and whatever it manages stands.
void write_from_handler(std::string_view bytes) {
  static_cast<void>(::write(STDOUT_FILENO, bytes.data(), bytes.size()));
}

void set_action(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  static_cast<void>(sigemptyset(&action.sa_mask));
  // A read or write interrupted by a stop goes on where it was.
  action.sa_flags = SA_RESTART;
  static_cast<void>(sigaction(signal, &action, nullptr));
}

sigset_t only(int signal) {
  sigset_t set;
  static_cast<void>(sigemptyset(&set));
  static_cast<void>(sigaddset(&set, signal));
  return set;
}

void unblock(int signal) {
  const sigset_t set = only(signal);
  static_cast<void>(sigprocmask(SIG_UNBLOCK, &set, nullptr));
}

void block(int signal) {
  const sigset_t set = only(signal);
  static_cast<void>(sigprocmask(SIG_BLOCK, &set, nullptr));
}

// A signal that the parent set to be ignored, as a shell does for a
// background job's SIGINT, stays ignored.
bool ignored_from_start(int signal) {
  struct sigaction action {};
  return sigaction(signal, nullptr, &action) == 0 &&
         action.sa_handler == SIG_IGN;
}

// SIGINT, SIGTERM and SIGQUIT: the terminal's colours back, then the same
// signal again with its default action, so the shell sees the game end as
// it would have.
extern "C" void end_uncoloured(int signal) {
  if (colours_on_terminal != 0) write_from_handler(kResetColours);
  set_action(signal, SIG_DFL);
  unblock(signal);
  static_cast<void>(raise(signal));
}

// Whether the game has the terminal: in the background (started with `&`,
// or continued with `bg`) its colours would colour the shell's lines. A
// terminal that is not the controlling one has no jobs to share it with.
bool in_foreground() {
  const pid_t group = tcgetpgrp(STDOUT_FILENO);
  return group == -1 || group == getpgrp();
}

// The game's colours, where they are wanted and the game has the terminal.
void recolour_in_foreground() {
  if (colours_wanted_now != 0 && colours_on_terminal == 0 && in_foreground()) {
    colours_on_terminal = 1;
    write_from_handler(kGameColours);
  }
}

// SIGCONT: a game stopped by the terminal for reading in the background, and
// brought to the foreground.
extern "C" void continue_coloured(int /*signal*/) {
  const int saved_errno = errno;
  recolour_in_foreground();
  errno = saved_errno;
}

// SIGTSTP: the terminal's colours back while the game is stopped, its own
// again once it is continued in the foreground; the read it was waiting in
// goes on. In an orphaned process group the default action does not stop,
// so the raise returns at once and the game carries on coloured.
extern "C" void stop_uncoloured(int /*signal*/) {
  const int saved_errno = errno;
  if (colours_on_terminal != 0) {
    colours_on_terminal = 0;
    write_from_handler(kResetColours);
  }
  set_action(SIGTSTP, SIG_DFL);
  unblock(SIGTSTP);
  static_cast<void>(raise(SIGTSTP));
  // Continued, or never stopped.
  block(SIGTSTP);
  set_action(SIGTSTP, stop_uncoloured);
  recolour_in_foreground();
  errno = saved_errno;
}

}  // namespace

StandardStreams::StandardStreams() {
  for (const int signal : kOutputFailureSignals) set_action(signal, SIG_IGN);
}

std::size_t StandardStreams::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno == EINTR) continue;
    if (would_block(errno) && wait_until_ready(STDIN_FILENO, POLLIN)) continue;
    return 0;
  }
}

bool StandardStreams::write(std::string_view bytes) {
  return write_all(STDOUT_FILENO, bytes);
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
  if (!ignored_from_start(SIGTSTP)) {
    set_action(SIGTSTP, stop_uncoloured);
    set_action(SIGCONT, continue_coloured);
  }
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

void StandardStreams::end_game(bool /*input_failed*/) {
  colours_wanted_now = 0;
  // A game that ends in the background never coloured the terminal there.
  if (colours_on_terminal != 0) static_cast<void>(write(kResetColours));
  colours_on_terminal = 0;
}

}  // namespace console
