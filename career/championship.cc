#include "career/championship.h"

#include <algorithm>
#include <array>

#include "career/races.h"
#include "career/rules.h"

namespace career {
bool championship_won(UpgradeSet owned) {
  // The classic form: not every standard library the game is built with has
  // the ranges algorithms yet.
  return std::all_of(
      kCatalogue.begin(), kCatalogue.end(),
      [owned](const UpgradeOffer& offer) { return owned.has(offer.upgrade); });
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
  shop_exchange(console, career,
                {.before_menu = invitation,
                 .after_menu = {},
                 .repeat_from = RepeatFrom::FundsLine});

  console.say_line(kQuestionHead, career.funds, kQuestionTail);
  const bool takes_part = console.read_choice() == kTakesPart;

  const bool won = takes_part && championship_won(career.upgrades_owned);
  if (won) console.say_line(kCongratulationLine);
  if (!takes_part) console.say_line(kStayedAwayLine);
  console.say_line(kScoreHead, final_score(career.level_number, won));
  console.say_line(kFarewellLine);
}

}  // namespace career
