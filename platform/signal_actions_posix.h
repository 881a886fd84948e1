// The game's signal actions on POSIX. The terminal keeps no colour state
// between the game's writes, so no signal has colours to give back: every
// ending or stopping signal keeps its default action, and the handlers that
// remain only note what the read path must know.
#ifndef RACING_PLATFORM_SIGNAL_ACTIONS_POSIX_H_
#define RACING_PLATFORM_SIGNAL_ACTIONS_POSIX_H_

#include <csignal>

namespace platform {

/// Sets the process's actions once, before the first read or write: a
/// closed pipe or a file-size limit fails the write instead of ending the
/// game; a hang-up is noted (`hung_up`) unless the parent ignored it, as
/// nohup does; a continue wakes a read's wait; and as PID 1, for which the
/// system ignores a signal's default action, SIGINT, SIGTERM and SIGQUIT end
/// the game with the status a shell gives for them.
void set_signal_actions();

/// Whether the parent left SIGHUP ignored, as nohup does.
bool hang_up_ignored();

/// Whether the terminal is no one's or someone else's: a SIGHUP came, or
/// the game's own path found so (`note_hang_up`). The game then neither
/// reads nor writes it any more.
bool hung_up();
void note_hang_up();

/// Which signals a SignalsHeld holds back.
enum class Held {
  /// Those that end or stop the game, and the hang-up: while a line goes
  /// out to the terminal, so that none takes effect with part of the line,
  /// its colours without their reset, on the terminal.
  kWhileLineGoesOut,
  /// The hang-up: while the read looks at the terminal, but while it waits
  /// in ppoll with `as_before` as its mask, so that none comes between the
  /// last look at `hung_up` and a read that would take a line typed for
  /// the next shell.
  kHangUp,
};

/// While one lives, the signals `Held` names wait; any that came meanwhile
/// takes effect once it ends.
class SignalsHeld {
 public:
  explicit SignalsHeld(Held which);
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  SignalsHeld(SignalsHeld&&) = delete;
  SignalsHeld& operator=(SignalsHeld&&) = delete;
  ~SignalsHeld();

  /// The signal mask as it was before.
  [[nodiscard]] const sigset_t* as_before() const { return &before_; }

  /// A hang-up that came while held goes before any byte: let through now.
  /// ppoll would not let it through while a hung-up terminal always has
  /// something to say.
  void let_hang_up_through() const;

 private:
  sigset_t before_;
};

}  // namespace platform

#endif  // RACING_PLATFORM_SIGNAL_ACTIONS_POSIX_H_
