// One whole game: the welcome, the choice of difficulty level, the races
// and the championship.
#ifndef RACING_APP_GAME_H_
#define RACING_APP_GAME_H_

#include <array>
#include <string_view>

#include "career/career_state.h"
#include "console/console.h"

namespace app {

inline constexpr std::array<std::string_view, 3> kWelcome{
    "Menedzer kierowcy wyscigowego - wersja 1.0",
    "Witaj w nowoczesnym menedzerze kierowcy wyscigowego.",
    "Bedziesz ulepszal pojazd swojego kierowcy z dostepnych funduszy i "
    "bedziesz bral pod uwage nastepna trase.",
};
/// The level prompt's first line; the levels' own lines follow it.
inline constexpr std::string_view kLevelPromptHead =
    "Wybierz poziom trudnosci: ";
/// The starting-funds line is this and the funds.
inline constexpr std::string_view kStartingFundsHead = "Masz do dyspozycji ";

void say_welcome(console::Console& console);

/// Asks for the level, confirms it and says the starting funds; returns the
/// game's career.
career::CareerState choose_level(console::Console& console);

/// Plays one whole game, from the welcome to the farewell line.
void play_game(console::Console& console);

}  // namespace app

#endif  // RACING_APP_GAME_H_
