// The four races and the purchase dialogue they share with the championship.
#ifndef RACING_CAREER_RACES_H_
#define RACING_CAREER_RACES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "career/career_state.h"
#include "career/rules.h"
#include "console/console.h"

namespace career {

inline constexpr std::string_view kHintLine =
    "Mozesz ulepszyc jedna rzecz przed jedna trase.";
/// The purchase menu is one line that shows as six: this head, a row
/// " N.NAME - PRICEzl " for each offer of the catalogue, and a last row, after
/// them, that buys nothing.
inline constexpr std::string_view kMenuHead = "Mozesz zakupic: ";
inline constexpr std::string_view kNothingName = "Nic";
inline constexpr auto kNothingNumber =
    static_cast<std::int32_t>(kCatalogue.size()) + 1;

namespace menu_text {

// Hands each byte of the menu to `put`, the catalogue's numbers and prices in
// plain decimal; they are all positive.
template <typename Put>
constexpr void spell(Put put) {
  const auto text = [&](std::string_view piece) {
    for (const char byte : piece) put(byte);
  };
  const auto number = [&](std::int32_t value) {
    std::array<char, 10> digits{};
    std::size_t count = 0;
    do {
      digits.at(count++) = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    while (count > 0) put(digits.at(--count));
  };
  text(kMenuHead);
  for (const UpgradeOffer& offer : kCatalogue) {
    text("\n ");
    number(offer.menu_number);
    text(".");
    text(offer.menu_name);
    text(" - ");
    number(offer.price);
    text("zl ");
  }
  text("\n ");
  number(kNothingNumber);
  text(".");
  text(kNothingName);
}

constexpr std::size_t size() {
  std::size_t count = 0;
  spell([&](char /*byte*/) { ++count; });
  return count;
}

constexpr std::array<char, size()> bytes() {
  std::array<char, size()> menu{};
  std::size_t next = 0;
  spell([&](char byte) { menu.at(next++) = byte; });
  return menu;
}

inline constexpr std::array<char, size()> kBytes = bytes();

}  // namespace menu_text

inline constexpr std::string_view kMenu(menu_text::kBytes.data(),
                                        menu_text::kBytes.size());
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
