// What the game does once its farewell line is out, decided from what the
// platform says about the console: kept apart from the platform's calls so
// that every combination can be tested anywhere.
#ifndef RACING_PLATFORM_END_OF_GAME_H_
#define RACING_PLATFORM_END_OF_GAME_H_

#include <string_view>

namespace platform {

/// The line that asks the player to close the game's own window.
inline constexpr std::string_view kPressEnterToQuit =
    "Nacisnij Enter, aby zakonczyc.";

/// The console as the game finds it at the end.
struct ConsoleAtEnd {
  /// How many processes are attached to the game's console, the game
  /// included; 0 when it has none.
  unsigned long processes_attached;
  /// Whether standard input reads from that console.
  bool input_is_console;
  /// Whether standard output writes to that console.
  bool output_is_console;
  /// Whether the game's input had ended, so that no Enter can come. A reply
  /// that could not be read leaves the console as live as it was.
  bool input_ended;
};

/// True when the game must wait for Enter before it exits: its console is
/// its own, so the window closes the moment it exits, the player reads and
/// types in that window, and the player's input is still live.
[[nodiscard]] bool waits_for_enter(const ConsoleAtEnd& console);

}  // namespace platform

#endif  // RACING_PLATFORM_END_OF_GAME_H_
