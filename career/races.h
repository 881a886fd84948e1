// The four races and the purchase dialogue they share with the championship.
#ifndef RACING_CAREER_RACES_H_
#define RACING_CAREER_RACES_H_

#include <span>
#include <string_view>

#include "career/career_state.h"
#include "career/rules.h"
#include "console/console.h"

namespace career {

inline constexpr std::string_view kHintLine =
    "Mozesz ulepszyc jedna rzecz przed jedna trase.";
/// One line that shows as six: the catalogue with its prices.
inline constexpr std::string_view kMenu =
    "Mozesz zakupic: \n"
    " 1.Kola - 1000zl \n"
    " 2.Silnik - 1000zl \n"
    " 3.Sterownosc - 750zl \n"
    " 4.Zawieszenie - 1250zl \n"
    " 5.Nic";
inline constexpr std::string_view kNothingLine = "Nic nie kupiles";
inline constexpr std::string_view kNoMoneyLine = "Nie masz na to pieniedzy.";
/// The funds line is these two around the funds.
inline constexpr std::string_view kFundsHead = "Masz ";
inline constexpr std::string_view kFundsTail = " pieniedzy";

/// How one purchase dialogue opens, and opens again after a refusal.
struct ShopOptions {
  std::span<const std::string_view> before_menu;
  std::span<const std::string_view> after_menu;
  RepeatFrom repeat_from = RepeatFrom::Opening;
};

/// One purchase dialogue: says the opening lines, reads a reply and buys at
/// most one upgrade, starting again after every refusal.
void shop_exchange(console::Console& console, CareerState& career,
                   const ShopOptions& options);

/// Plays `race`: the purchase, the place, the prize and the funds line.
void run_race(console::Console& console, CareerState& career, const Race& race);

}  // namespace career

#endif  // RACING_CAREER_RACES_H_
