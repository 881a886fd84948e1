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

/// While one lives, the signals that end or stop the game wait: made while
/// a line goes out to the terminal, so that none takes effect with part of
/// the line, its colours without their reset, on the terminal.
class LineOut {
 public:
  LineOut();
  LineOut(const LineOut&) = delete;
  LineOut& operator=(const LineOut&) = delete;
  LineOut(LineOut&&) = delete;
  LineOut& operator=(LineOut&&) = delete;
  /// Lets them through: any that came meanwhile takes effect now.
  ~LineOut();

 private:
  sigset_t before_;
};

/// While one lives, a hang-up waits but while the read waits in ppoll with
/// `while_waiting` as its mask, so that none comes between the last look at
/// `hung_up` and a read that would take a line typed for the next shell.
class HangUpHeld {
 public:
  HangUpHeld();
  HangUpHeld(const HangUpHeld&) = delete;
  HangUpHeld& operator=(const HangUpHeld&) = delete;
  HangUpHeld(HangUpHeld&&) = delete;
  HangUpHeld& operator=(HangUpHeld&&) = delete;
  ~HangUpHeld();

  [[nodiscard]] const sigset_t* while_waiting() const { return &before_; }

  /// A hang-up that came while held goes before any byte: let through now.
  /// ppoll would not let it through while a hung-up terminal always has
  /// something to say.
  void let_pending_through() const;

 private:
  sigset_t before_;
};

}  // namespace platform

#endif  // RACING_PLATFORM_SIGNAL_ACTIONS_POSIX_H_
