#include "app/game.h"

#include "career/championship.h"
#include "career/races.h"

namespace app {
namespace {

constexpr std::array<std::string_view, 3> kWelcome{
    "Menedzer kierowcy wyscigowego - wersja 1.0",
    "Witaj w nowoczesnym menedzerze kierowcy wyscigowego.",
    "Bedziesz ulepszal pojazd swojego kierowcy z dostepnych funduszy i "
    "bedziesz bral pod uwage nastepna trase.",
};
constexpr std::string_view kLevelPromptHead = "Wybierz poziom trudnosci: ";
constexpr std::string_view kStartingFundsHead = "Masz do dyspozycji ";

constexpr int kRaces = 4;

}  // namespace

std::optional<DifficultyLevel> level_for(std::int32_t number) {
  for (const DifficultyLevel& level : kDifficultyLevels) {
    if (level.number == number) return level;
  }
  return std::nullopt;
}

void say_welcome(console::Console& console) {
  for (const std::string_view line : kWelcome) console.say_line(line);
}

career::CareerState choose_level(console::Console& console) {
  console.say_line(kLevelPromptHead);
  for (const DifficultyLevel& level : kDifficultyLevels) {
    console.say_line(level.prompt_line);
  }

  const std::int32_t number = console.read_choice();
  const std::optional<DifficultyLevel> level = level_for(number);
  if (level) console.say_line(level->confirmation_line);
  console.ring_bell();
  const career::CareerState career{
      .level_number = number,
      .funds = level ? level->starting_funds : kUnlistedLevelFunds,
      .upgrades_owned = {}};
  console.say_line(kStartingFundsHead, career.funds);
  return career;
}

void play_game(console::Console& console) {
  say_welcome(console);
  career::CareerState career = choose_level(console);
  for (int race = 1; race <= kRaces; ++race) {
    career::run_race(console, career, race);
  }
  career::run_championship(console, career);
}

}  // namespace app
