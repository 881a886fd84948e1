// What the tests of the races and the championship share: the purchase
// dialogue's lines as the player sees them, and a career to start from.
#ifndef RACING_CAREER_SHOP_TEST_SUPPORT_H_
#define RACING_CAREER_SHOP_TEST_SUPPORT_H_

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "career/career_state.h"

namespace career::testing {

inline constexpr std::string_view kMenu =
    "Mozesz zakupic: \n 1.Kola - 1000zl \n 2.Silnik - 1000zl \n"
    " 3.Sterownosc - 750zl \n 4.Zawieszenie - 1250zl \n 5.Nic";
inline constexpr std::string_view kNothing = "Nic nie kupiles";
inline constexpr std::string_view kNoMoney = "Nie masz na to pieniedzy.";
inline constexpr std::string_view kBell = "\a";

/// A career at `level` with `funds`, owning `owned`.
inline CareerState career_at(std::int32_t level, std::int32_t funds,
                             std::initializer_list<Upgrade> owned = {}) {
  CareerState career{
      .level_number = level, .funds = funds, .upgrades_owned = {}};
  for (const Upgrade upgrade : owned) career.upgrades_owned.add(upgrade);
  return career;
}

}  // namespace career::testing

#endif  // RACING_CAREER_SHOP_TEST_SUPPORT_H_
