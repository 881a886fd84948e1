// POSIX: plain file descriptors, and colours by ANSI escape sequences only
// where the terminal and the user's environment allow them, so that a
// redirected transcript stays clean.
//
// The game has no signals of its own to handle; the handlers here serve the
// terminal and the failure rule. A terminal must not be left green when the
// game is interrupted, killed or stopped; an output that goes away (a closed
// pipe or connection, a file-size limit) must fail the write rather than
// kill the game before it has read its replies; and a terminal that is hung
// up, or left to the next shell, gets nothing more from the game and gives
// it nothing more, while a file or pipe keeps every line.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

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
// Each stops the game, by a key or by the terminal for a game in the
// background that reads (or writes, under `stty tostop`); the terminal's
// colours come back while it is stopped.
constexpr std::array kStoppingSignals = {SIGTSTP, SIGTTIN, SIGTTOU};
// The signals whose handlers write colours; each handler runs with all of
// them held back, so that no two interleave their sequences. Only a stop's
// handler lets SIGCONT through, whose handler then leaves the colours to it
// and only notes that the game was continued (`continued` below).
constexpr std::array kColourSignals = {SIGINT,  SIGTERM, SIGQUIT, SIGTSTP,
                                       SIGTTIN, SIGTTOU, SIGCONT, SIGHUP};
constexpr std::array<int, 0> kNoSignals = {};

// How long a handler waits, in all, for the terminal to take a sequence.
// One whose output is paused (Ctrl-S) or not read at all must not keep a
// signal from ending or stopping the game; the sequence is dropped instead.
constexpr long kHandlerWriteNanoseconds = 200'000'000;
// How often a handler that waits looks for a signal it must give way to,
// which it holds back meanwhile.
constexpr int kHandlerStepMilliseconds = 2;

// How long the terminal must stay the game's, once it is continued, before
// the colours come back. A SIGCONT from outside can come just after a stop
// and before the shell, which saw the stop, takes the terminal back; the
// game would then colour the shell's lines. After `fg` the wait is too short
// to see.
constexpr long kSettleNanoseconds = 50'000'000;

// ---------------------------------------------------------------------------
// What a signal handler reaches. Everything in this section runs inside
// one, so it calls only what POSIX lists as async-signal-safe (poll, read,
// write, clock_gettime, nanosleep, sigaction, sigprocmask, sigpending,
// raise, kill, getpid, tcgetpgrp, getpgrp) and touches only the state below,
// which is set before any handler is installed.

// `colours_wanted_now`: from the game's colours being set to the end of the
// game. `colours_on_terminal`: the colour sequence was the last one written,
// so the terminal shows them. `hung_up`: the terminal is no one's or someone
// else's (a SIGHUP, or a read that it refused), and the game neither reads
// nor writes it any more. `colour_terminal`: the game's own descriptor for
// the terminal it colours, opened non-blocking at the start, so that a
// handler's write never waits, on flags of its own: the shell's open file
// keeps its own.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
volatile std::sig_atomic_t colours_wanted_now = 0;
volatile std::sig_atomic_t colours_on_terminal = 0;
volatile std::sig_atomic_t hung_up = 0;
volatile std::sig_atomic_t colour_terminal = -1;
// `continued`: a SIGCONT came while a stop's handler had yet to decide.
volatile std::sig_atomic_t continued = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

bool would_block(int error) {
  // The two are one number on most systems, but POSIX lets them differ.
  // NOLINTNEXTLINE(misc-redundant-expression)
  return error == EAGAIN || error == EWOULDBLOCK;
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

void sleep_milliseconds(long milliseconds) {
  const timespec step{.tv_sec = 0, .tv_nsec = milliseconds * 1'000'000};
  static_cast<void>(nanosleep(&step, nullptr));
}

// Whether one of `signals` waits, held back by the handler that asks.
template <std::size_t N>
bool any_pending(const std::array<int, N>& signals) {
  sigset_t pending;
  return sigpending(&pending) == 0 &&
         std::any_of(signals.begin(), signals.end(), [&pending](int signal) {
           return sigismember(&pending, signal) == 1;
         });
}

// A handler's output, given up once the terminal has not taken it in time,
// or at once when one of `giving_way_to` has come meanwhile: that signal's
// own handler runs next, within the same bound.
template <std::size_t N>
void write_from_handler(std::string_view bytes,
                        const std::array<int, N>& giving_way_to) {
  timespec start{};
  static_cast<void>(clock_gettime(CLOCK_MONOTONIC, &start));
  bool room_said = false;
  for (long left = kHandlerWriteNanoseconds; !bytes.empty() && left > 0;
       left = kHandlerWriteNanoseconds - nanoseconds_since(start)) {
    const ssize_t count = ::write(colour_terminal, bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
      continue;
    }
    if (count < 0 && errno != EINTR && !would_block(errno)) return;
    if (any_pending(giving_way_to)) return;
    // Room, but the write still waits: another process holds the terminal.
    if (room_said) sleep_milliseconds(kHandlerStepMilliseconds);
    // A handler that gives way to none sleeps until the terminal has room.
    pollfd entry{.fd = colour_terminal, .events = POLLOUT, .revents = 0};
    const long rest = left / 1'000'000 + 1;
    const long step = N == 0 || rest < kHandlerStepMilliseconds
                          ? rest
                          : kHandlerStepMilliseconds;
    room_said = ::poll(&entry, 1, static_cast<int>(step)) > 0;
  }
}

extern "C" void stop_uncoloured(int signal);

// A colour signal's action: all of them held while its handler runs, but
// for a stop's, which lets a continue through to learn of it.
struct sigaction colour_action(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  static_cast<void>(sigemptyset(&action.sa_mask));
  for (const int held : kColourSignals) {
    if (held != SIGCONT || handler != stop_uncoloured) {
      static_cast<void>(sigaddset(&action.sa_mask, held));
    }
  }
  action.sa_flags = flags;
  return action;
}

void set_action(int signal, void (*handler)(int), int flags = SA_RESTART) {
  const struct sigaction action = colour_action(handler, flags);
  static_cast<void>(sigaction(signal, &action, nullptr));
}

// `signal` alone, to hold back or let through.
sigset_t only(int signal) {
  sigset_t set;
  static_cast<void>(sigemptyset(&set));
  static_cast<void>(sigaddset(&set, signal));
  return set;
}

// The terminal's own colours, where it shows the game's.
template <std::size_t N>
void give_colours_back(const std::array<int, N>& giving_way_to) {
  if (colours_on_terminal != 0) {
    colours_on_terminal = 0;
    write_from_handler(kResetColours, giving_way_to);
  }
}

// SIGINT, SIGTERM and SIGQUIT: the terminal's colours back, then the same
// signal again with its default action, so the shell sees the game end as
// it would have.
extern "C" void end_uncoloured(int signal) {
  give_colours_back(kNoSignals);
  set_action(signal, SIG_DFL);
  const sigset_t set = only(signal);
  static_cast<void>(sigprocmask(SIG_UNBLOCK, &set, nullptr));
  static_cast<void>(raise(signal));
}

// SIGHUP: the terminal has gone, or its shell has left it to others while
// the game lives on: its colours go back where they show, and from now on
// the game reads and writes the terminal no more. A file or a pipe goes on
// as before.
extern "C" void hang_up(int /*signal*/) {
  const int saved_errno = errno;
  colours_wanted_now = 0;
  hung_up = 1;
  give_colours_back(kEndingSignals);
  errno = saved_errno;
}

// Whether the game has the terminal: in the background (started with `&`,
// or continued with `bg`) its colours would colour the shell's lines. A
// terminal that is not the controlling one has no jobs to share it with.
bool in_foreground() {
  const pid_t group = tcgetpgrp(STDOUT_FILENO);
  return group == -1 || group == getpgrp();
}

// The signals a continue's colours give way to: any that ends or stops the
// game, which must not wait for them.
constexpr std::array kEndingOrStopping = {SIGINT,  SIGTERM, SIGQUIT, SIGTSTP,
                                          SIGTTIN, SIGTTOU, SIGHUP};

// Whether the game has the terminal and keeps it while the shell would have
// reacted to a stop.
bool settled_in_foreground() {
  timespec start{};
  static_cast<void>(clock_gettime(CLOCK_MONOTONIC, &start));
  while (in_foreground() && !any_pending(kEndingOrStopping)) {
    if (nanoseconds_since(start) >= kSettleNanoseconds) return true;
    sleep_milliseconds(1);
  }
  return false;
}

// The game's colours, where they are wanted and the game has the terminal.
// Set whatever was sent last: after a stop that the game cannot catch
// (SIGSTOP), the shell may have put its own colours back.
void colour_if_settled() {
  if (colours_wanted_now != 0 && settled_in_foreground()) {
    colours_on_terminal = 1;
    write_from_handler(kGameColours, kEndingOrStopping);
  }
}

// SIGCONT: the colours, unless it interrupts a stop's handler (whose stop
// is held), perhaps before that has begun: the stop then takes the continue
// from here.
extern "C" void continue_coloured(int /*signal*/, siginfo_t* /*info*/,
                                  void* context) {
  const int saved_errno = errno;
  const auto& interrupted = static_cast<const ucontext_t*>(context)->uc_sigmask;
  if (std::any_of(kStoppingSignals.begin(), kStoppingSignals.end(),
                  [&interrupted](int signal) {
                    return sigismember(&interrupted, signal) == 1;
                  })) {
    continued = 1;
  } else {
    colour_if_settled();
  }
  errno = saved_errno;
}

// SIGTSTP, SIGTTIN and SIGTTOU: the terminal's colours back while the game
// is stopped, its own again once it is continued in the foreground; the
// read or write it was in goes on. The reset of a game in the background
// goes out whatever `stty tostop` says, since SIGTTOU is held. Raised while
// held, the stop is one with any that came meanwhile, so one `fg` will do.
// A continue (after a SIGSTOP meanwhile) or an ending signal that came
// before the stop is let through overtakes it: the raised stop is discarded
// then, and one that comes after the raise discards it itself. In an
// orphaned process group the stop is discarded too, no SIGCONT comes, and
// the colours return here as after any continue.
extern "C" void stop_uncoloured(int signal) {
  const int saved_errno = errno;
  give_colours_back(kEndingSignals);
  set_action(signal, SIG_DFL);
  // Not raise(), which C libraries wrap in holding every signal back: a
  // continue held there would be discarded by the stop it makes.
  static_cast<void>(kill(getpid(), signal));
  if (continued != 0 || any_pending(kEndingSignals)) {
    // A pending signal whose action is to be ignored is discarded.
    set_action(signal, SIG_IGN);
  } else {
    const sigset_t set = only(signal);
    static_cast<void>(sigprocmask(SIG_UNBLOCK, &set, nullptr));
    static_cast<void>(sigprocmask(SIG_BLOCK, &set, nullptr));
  }
  // From here a continue waits for this handler's end, and colours then.
  const sigset_t held = only(SIGCONT);
  static_cast<void>(sigprocmask(SIG_BLOCK, &held, nullptr));
  continued = 0;
  set_action(signal, stop_uncoloured);
  colour_if_settled();
  errno = saved_errno;
}

// ---------------------------------------------------------------------------
// The game's own path.

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
// Whether each stream is a terminal, as it was when the game started.
bool input_is_terminal = false;
bool output_is_terminal = false;
// The game's own non-blocking descriptor for its input's terminal: a read
// that waits does so in ppoll, where a hang-up can stop it, never in read.
int input_terminal = -1;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

bool terminal_hung_up(bool is_terminal) { return is_terminal && hung_up != 0; }

// The terminal behind `fd` opened anew, non-blocking, as the game's own:
// -1 where it cannot be, or is not the same terminal.
int open_own_terminal(int fd) {
  std::array<char, 256> name{};
  if (ttyname_r(fd, name.data(), name.size()) != 0) return -1;
  constexpr int kFlags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the system's call
  const int own = ::open(name.data(), kFlags);
  if (own < 0) return -1;
  struct stat theirs {};
  struct stat ours {};
  if (fstat(fd, &theirs) == 0 && fstat(own, &ours) == 0 &&
      S_ISCHR(ours.st_mode) && theirs.st_rdev == ours.st_rdev) {
    return own;
  }
  static_cast<void>(::close(own));
  return -1;
}

// The terminal is gone as the game's without a SIGHUP reaching it (a read
// refused by a terminal whose shell has taken it back): as at a hang-up.
void lose_terminal() {
  sigset_t held;
  sigset_t before;
  static_cast<void>(sigemptyset(&held));
  for (const int signal : kColourSignals) {
    static_cast<void>(sigaddset(&held, signal));
  }
  static_cast<void>(sigprocmask(SIG_BLOCK, &held, &before));
  hang_up(SIGHUP);
  static_cast<void>(sigprocmask(SIG_SETMASK, &before, nullptr));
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

// Writes all of `bytes`; false with errno set when it cannot, or once a
// hung-up terminal is the output.
bool write_all(int fd, std::string_view bytes, bool to_terminal) {
  while (!bytes.empty()) {
    if (terminal_hung_up(to_terminal)) {
      errno = EIO;
      return false;
    }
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

// A signal that the parent set to be ignored, as a shell does for a
// background job's SIGINT, stays ignored.
bool ignored_from_start(int signal) {
  struct sigaction action {};
  return sigaction(signal, nullptr, &action) == 0 &&
         action.sa_handler == SIG_IGN;
}

// A hang-up also when the parent, the shell that ran the game, dies without
// passing one on: the terminal is then the next shell's.
void hang_up_when_parent_dies() {
#if defined(__linux__)
  const pid_t parent = getppid();
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the system's call
  static_cast<void>(prctl(PR_SET_PDEATHSIG, SIGHUP));
  if (getppid() != parent) static_cast<void>(raise(SIGHUP));
#endif
}

// Reads from a terminal, which a hang-up may take away at any moment: the
// hang-up is let through only while the read waits in ppoll, so none comes
// between the last look at `hung_up` and a read that would take a line
// typed for the next shell. The game's own descriptor never waits in read;
// its first read comes before any wait, so that a game in the background
// stops to read at once, as with any other.
ssize_t read_terminal(char* buffer, std::size_t size) {
  const bool own = input_terminal >= 0;
  const int fd = own ? input_terminal : STDIN_FILENO;
  const sigset_t held = only(SIGHUP);
  sigset_t before;
  static_cast<void>(sigprocmask(SIG_BLOCK, &held, &before));
  ssize_t count = 0;
  constexpr std::array kHangUp = {SIGHUP};
  const bool hang_up_can_come = sigismember(&before, SIGHUP) == 0;
  for (bool ready = own; hung_up == 0; ready = true) {
    // A hang-up that came while held goes before any byte: let through, it
    // ends the loop. ppoll would not let it through while the terminal,
    // hung up, always has something to say.
    if (hang_up_can_come && any_pending(kHangUp)) {
      static_cast<void>(sigprocmask(SIG_SETMASK, &before, nullptr));
      static_cast<void>(sigprocmask(SIG_BLOCK, &held, nullptr));
      continue;
    }
    if (ready) {
      count = ::read(fd, buffer, size);
      if (count >= 0 || (errno != EINTR && !would_block(errno))) break;
      count = 0;
    }
    pollfd entry{.fd = fd, .events = POLLIN, .revents = 0};
    if (::ppoll(&entry, 1, nullptr, &before) < 0 && errno != EINTR) {
      count = -1;
      break;
    }
  }
  const int error = errno;
  static_cast<void>(sigprocmask(SIG_SETMASK, &before, nullptr));
  errno = error;
  return count;
}

}  // namespace

StandardStreams::StandardStreams() {
  for (const int signal : kOutputFailureSignals) set_action(signal, SIG_IGN);
  input_is_terminal = ::isatty(STDIN_FILENO) == 1;
  output_is_terminal = ::isatty(STDOUT_FILENO) == 1;
  if (input_is_terminal) {
    input_terminal = open_own_terminal(STDIN_FILENO);
  }
  // Under nohup the game reads and writes on. Not restarted: a wait for
  // the terminal is where a hang-up must stop the game.
  if (!ignored_from_start(SIGHUP)) {
    set_action(SIGHUP, hang_up, 0);
    hang_up_when_parent_dies();
  }
}

// A member, as on every platform, though POSIX keeps its state beside it.
std::size_t StandardStreams::read_some(char* buffer, std::size_t size) {
  if (input_is_terminal) {
    const ssize_t count = read_terminal(buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    // A terminal that refuses a read has become someone else's.
    if (errno == EIO) {
      lose_terminal();
    } else if (read_error_ == 0) {
      read_error_ = errno;
    }
    return 0;
  }
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno == EINTR) continue;
    if (would_block(errno) && wait_until_ready(STDIN_FILENO, POLLIN)) continue;
    if (read_error_ == 0) read_error_ = errno;
    return 0;
  }
}

bool StandardStreams::write(std::string_view bytes) {
  if (write_all(STDOUT_FILENO, bytes, output_is_terminal)) return true;
  // Lost as to a reader that has gone.
  if (terminal_hung_up(output_is_terminal)) return false;
  const int error = errno;
  if (!reader_gone(error) && write_error_ == 0) write_error_ = error;
  return false;
}

void StandardStreams::write_error(std::string_view bytes) {
  static_cast<void>(write_all(STDERR_FILENO, bytes, false));
}

void StandardStreams::set_console_colours() {
  if (!colours_wanted(output_is_terminal, std::getenv("NO_COLOR"),
                      std::getenv("TERM"))) {
    return;
  }
  // Colours only where the game can give them back without waiting on the
  // shell's open file.
  colour_terminal = open_own_terminal(STDOUT_FILENO);
  if (colour_terminal < 0) return;
  for (const int signal : kEndingSignals) {
    if (!ignored_from_start(signal)) set_action(signal, end_uncoloured);
  }
  for (const int signal : kStoppingSignals) {
    if (!ignored_from_start(signal)) set_action(signal, stop_uncoloured);
  }
  struct sigaction action = colour_action(nullptr, SA_RESTART | SA_SIGINFO);
  action.sa_sigaction = continue_coloured;
  static_cast<void>(sigaction(SIGCONT, &action, nullptr));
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
