// The championship, the career's last event, and the score.
#ifndef RACING_CAREER_CHAMPIONSHIP_H_
#define RACING_CAREER_CHAMPIONSHIP_H_

#include <cstdint>
#include <string_view>

#include "career/career_state.h"
#include "console/console.h"

namespace career {

/// Stands where a race says its track line.
inline constexpr std::string_view kInvitationLine =
    "Zostales zaproszony na zawody dla najlepszych kierowcow na swiecie. "
    "Wpisowe kosztuje 1000zl. Trasa ma 15 zakretow, ma dlugosc 10km, jest "
    "wyboista i blotnista.";
/// The question is these two around the funds, and shows as three lines.
inline constexpr std::string_view kQuestionHead = "Masz ";
inline constexpr std::string_view kQuestionTail =
    " pieniedzy. Czy chcesz wziasc udzial w zawodach? \n"
    "1.Tak\n"
    "2.Nie";
inline constexpr std::string_view kCongratulationLine =
    "Gratulacje! Twoj kierowca zajal pierwsze miejsce!";
inline constexpr std::string_view kStayedAwayLine =
    "Twoj kierowca nie wzial udzialu w zawodach.";
/// The score line is this and the score.
inline constexpr std::string_view kScoreHead = "Twoj wynik to ";
inline constexpr std::string_view kFarewellLine = "Dziekuje za gre!";

/// The answer to the question that takes part; any other stays away.
inline constexpr std::int32_t kTakesPart = 1;

/// The score's amounts; unsigned, as the score wraps around.
inline constexpr std::uint32_t kLevelStep = 1000;
inline constexpr std::uint32_t kBaseScore = 1000;
inline constexpr std::uint32_t kChampionshipBonus = 2500;

/// Plays the championship, from the invitation line to the farewell line.
void run_championship(console::Console& console, CareerState& career);

/// True when `owned` holds all four upgrades.
bool championship_won(UpgradeSet owned);

/// (level - 1) x kLevelStep + kBaseScore, plus kChampionshipBonus when the
/// championship is won, on 32 bits that wrap around.
std::int32_t final_score(std::int32_t level_number, bool won);

}  // namespace career

#endif  // RACING_CAREER_CHAMPIONSHIP_H_
