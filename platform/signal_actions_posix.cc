#include "platform/signal_actions_posix.h"

#include <unistd.h>

#include <array>
#include <cerrno>

namespace platform {
namespace {

// Ignored, so that the write fails instead and the game plays on.
constexpr std::array kOutputFailureSignals = {SIGPIPE, SIGXFSZ};
// Each ends the game by its default action, but as PID 1 (below).
constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGQUIT};
// What waits while a line goes out: every signal that ends or stops the
// game by a key or from outside, and the hang-up, which would stop the rest
// of the line. SIGTTOU stays out: the terminal sends it at the start of a
// write, before any byte, to a game in the background under `stty tostop`,
// and held back it would let the write through.
constexpr std::array kHeldForALine = {SIGINT, SIGTERM, SIGQUIT, SIGTSTP,
                                      SIGHUP};

// Set by the handler, read by the game's path: the one state they share.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
volatile std::sig_atomic_t hang_up_came = 0;

extern "C" void note_hang_up_signal(int /*signal*/) { hang_up_came = 1; }

// A continue only wakes the read's wait, which looks again: a game
// continued in the background then stops to read, as any other would.
extern "C" void wake_on_continue(int /*signal*/) {}

// Init ignores a signal whose action is the default, so the game ends
// itself, as a shell reports a game ended by the signal. The terminal has
// its own colours between lines, and a line holds these back until it is
// out, so there is nothing to give back first.
extern "C" void end_as_init(int signal) { _exit(128 + signal); }

void set_action(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  static_cast<void>(sigemptyset(&action.sa_mask));
  action.sa_flags = flags;
  static_cast<void>(sigaction(signal, &action, nullptr));
}

// A signal that the parent set to be ignored, as a shell does for a
// background job's SIGINT, stays ignored.
bool ignored_from_start(int signal) {
  struct sigaction action {};
  return sigaction(signal, nullptr, &action) == 0 &&
         action.sa_handler == SIG_IGN;
}

template <std::size_t N>
sigset_t set_of(const std::array<int, N>& signals) {
  sigset_t set;
  static_cast<void>(sigemptyset(&set));
  for (const int signal : signals) static_cast<void>(sigaddset(&set, signal));
  return set;
}

constexpr std::array kHangUp = {SIGHUP};

}  // namespace

void set_signal_actions() {
  for (const int signal : kOutputFailureSignals) {
    set_action(signal, SIG_IGN, 0);
  }
  // Not restarted: a write that waits for the terminal is where a hang-up
  // must stop the game.
  if (!hang_up_ignored()) set_action(SIGHUP, note_hang_up_signal, 0);
  set_action(SIGCONT, wake_on_continue, SA_RESTART);
  if (getpid() == 1) {
    for (const int signal : kEndingSignals) {
      if (!ignored_from_start(signal)) set_action(signal, end_as_init, 0);
    }
  }
}

bool hang_up_ignored() { return ignored_from_start(SIGHUP); }

bool hung_up() { return hang_up_came != 0; }

void note_hang_up() { hang_up_came = 1; }

SignalsHeld::SignalsHeld(Held which) : before_() {
  const sigset_t held =
      which == Held::kHangUp ? set_of(kHangUp) : set_of(kHeldForALine);
  static_cast<void>(sigprocmask(SIG_BLOCK, &held, &before_));
}

SignalsHeld::~SignalsHeld() {
  const int error = errno;
  static_cast<void>(sigprocmask(SIG_SETMASK, &before_, nullptr));
  errno = error;
}

void SignalsHeld::let_hang_up_through() const {
  sigset_t pending;
  if (sigismember(&before_, SIGHUP) == 1 || sigpending(&pending) != 0 ||
      sigismember(&pending, SIGHUP) != 1) {
    return;
  }
  const sigset_t held = set_of(kHangUp);
  static_cast<void>(sigprocmask(SIG_UNBLOCK, &held, nullptr));
  static_cast<void>(sigprocmask(SIG_BLOCK, &held, nullptr));
}

}  // namespace platform
