#include "platform/end_of_game.h"

namespace platform {

bool waits_for_enter(const ConsoleAtEnd& console) {
  // Any other process on the console (cmd, PowerShell, a terminal's shell)
  // keeps the window open after the game has gone; input that has ended
  // cannot bring the Enter the wait needs.
  return console.processes_attached == 1 && console.input_is_console &&
         console.output_is_console && !console.input_ended;
}

}  // namespace platform
