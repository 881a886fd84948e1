#include "career/championship.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "career/races.h"
#include "career/rules.h"

namespace career {
namespace {

constexpr std::string_view kInvitationLine =
    "Zostales zaproszony na zawody dla najlepszych kierowcow na swiecie. "
    "Wpisowe kosztuje 1000zl. Trasa ma 15 zakretow, ma dlugosc 10km, jest "
    "wyboista i blotnista.";
constexpr std::string_view kQuestionHead = "Masz ";
constexpr std::string_view kQuestionTail =
    " pieniedzy. Czy chcesz wziasc udzial w zawodach? \n"
    "1.Tak\n"
    "2.Nie";
constexpr std::string_view kCongratulationLine =
    "Gratulacje! Twoj kierowca zajal pierwsze miejsce!";
constexpr std::string_view kStayedAwayLine =
    "Twoj kierowca nie wzial udzialu w zawodach.";
constexpr std::string_view kScoreHead = "Twoj wynik to ";
constexpr std::string_view kFarewellLine = "Dziekuje za gre!";

constexpr std::int32_t kTakesPart = 1;

constexpr std::uint32_t kLevelStep = 1000;
constexpr std::uint32_t kBaseScore = 1000;
constexpr std::uint32_t kChampionshipBonus = 2500;

}  // namespace

bool championship_won(UpgradeSet owned) {
  return std::ranges::all_of(kCatalogue, [owned](const UpgradeOffer& offer) {
    return owned.has(offer.upgrade);
  });
}

std::int32_t final_score(std::int32_t level_number, bool won) {
  // Unsigned arithmetic wraps by definition; the conversion back to signed
  // is two's complement, as the score is shown.
  const std::uint32_t level_bonus =
      (static_cast<std::uint32_t>(level_number) - 1U) * kLevelStep;
  const std::uint32_t score =
      level_bonus + kBaseScore + (won ? kChampionshipBonus : 0U);
  return static_cast<std::int32_t>(score);
}

void run_championship(console::Console& console, CareerState& career) {
  const std::array<std::string_view, 1> invitation{kInvitationLine};
  shop_exchange(console, career, invitation, {}, RepeatFrom::FundsLine);

  console.say_line(kQuestionHead, career.funds, kQuestionTail);
  const bool takes_part = console.read_choice() == kTakesPart;

  const bool won = takes_part && championship_won(career.upgrades_owned);
  if (won) console.say_line(kCongratulationLine);
  if (!takes_part) console.say_line(kStayedAwayLine);
  console.say_line(kScoreHead, final_score(career.level_number, won));
  console.say_line(kFarewellLine);
}

}  // namespace career
