// The floor under the browser page: the same page and streams, and a
// program that says the game's first screen from the game's own texts,
// waits for a reply as the game does, and ends. It does the game's writing
// and none of its thinking, so whatever the game's page takes beyond this
// page, in size or in time to its first prompt, is the game's own.
#include <string_view>

#include "app/game.h"
#include "career/rules.h"
#include "console/console.h"
#include "platform/standard_streams.h"

int main() {
  static platform::StandardStreams streams;
  static console::Console console(streams, streams);
  for (const std::string_view line : app::kWelcome) console.say_line(line);
  console.say_line(app::kLevelPromptHead);
  for (const career::DifficultyLevel& level : career::kDifficultyLevels) {
    console.say_line(level.prompt_line);
  }
  static_cast<void>(console.read_choice());
  streams.end_game();
  return 0;
}
