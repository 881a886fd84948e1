// One whole game: the welcome, the choice of difficulty level, the races
// and the championship.
#ifndef RACING_APP_GAME_H_
#define RACING_APP_GAME_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "career/career_state.h"
#include "console/console.h"

namespace app {

/// One row of the difficulty table.
struct DifficultyLevel {
  std::int32_t number;
  std::string_view prompt_line;        // its line in the level prompt
  std::string_view confirmation_line;  // said once it is chosen
  std::int32_t starting_funds;         // whole zl
};

inline constexpr std::array<DifficultyLevel, 4> kDifficultyLevels{{
    {1, " 1.Bardzo latwy ", "Wybralesz bardzo latwy poziom trudnosci. ", 4000},
    {2, " 2.Latwy ", "Wybralesz latwy poziom trudnosci. ", 2500},
    {3, " 3.Normalny ", "Wybralesz normalny poziom trudnosci. ", 2000},
    {4, " 4.Trudny", "Wybralesz trudny poziom trudnosci. ", 1000},
}};

/// The starting funds of a level number that has no row.
inline constexpr std::int32_t kUnlistedLevelFunds = 1000;

namespace detail {

constexpr bool levels_are_numbered_in_order() {
  for (std::size_t i = 0; i < kDifficultyLevels.size(); ++i) {
    const DifficultyLevel& level = kDifficultyLevels[i];
    if (level.number != static_cast<std::int32_t>(i) + 1 ||
        level.starting_funds <= 0 || !level.confirmation_line.ends_with(' ')) {
      return false;
    }
  }
  return true;
}
}  // namespace detail

static_assert(detail::levels_are_numbered_in_order());

/// The row of level `number`, if there is one.
std::optional<DifficultyLevel> level_for(std::int32_t number);

/// Says the three welcome lines.
void say_welcome(console::Console& console);

/// Asks for the level, confirms it and says the starting funds; returns the
/// game's career.
career::CareerState choose_level(console::Console& console);

/// Plays one whole game, from the welcome to the farewell line.
void play_game(console::Console& console);

}  // namespace app

#endif  // RACING_APP_GAME_H_
