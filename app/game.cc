/*
 * Plays a game from start to end on one console, where the level choice makes the career that is
 * then handed to each race in table order and last to the championship.
 */
#include "app/game.h"

#include <cstdint>
#include <optional>

#include "career/championship.h"
#include "career/races.h"
#include "career/rules.h"

namespace app {

void say_welcome(console::Console& console) {
  for (const std::string_view line : kWelcome) console.say_line(line);
}

career::CareerState choose_level(console::Console& console) {
  console.say_line(kLevelPromptHead);
  for (const career::DifficultyLevel& level : career::kDifficultyLevels) {
    console.say_line(level.prompt_line);
  }

  const std::int32_t number = console.read_choice();
  const std::optional<career::DifficultyLevel> level =
      career::level_for(number);
  if (level) console.say_line(level->confirmation_line);
  console.ring_bell();
  // An unlisted number such as 7 gets no confirmation and the fixed fallback funds, but is kept as
  // typed, because the final score is worked out from it.
  const career::CareerState career{
      .level_number = number,
      .funds = level ? level->starting_funds : career::kUnlistedLevelFunds,
      .upgrades_owned = {}};
  console.say_line(kStartingFundsHead, career.funds);
  return career;
}

void play_game(console::Console& console) {
  say_welcome(console);
  career::CareerState career = choose_level(console);
  for (const career::Race& race : career::kRaces) {
    career::run_race(console, career, race);
  }
  career::run_championship(console, career);
}

}  // namespace app
