#include "career/races.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace career {
namespace {

// True when `text` is the positive `number` in decimal.
constexpr bool spells(std::string_view text, std::int32_t number) {
  std::size_t end = text.size();
  do {
    if (end == 0 || text[--end] != static_cast<char>('0' + number % 10)) {
      return false;
    }
    number /= 10;
  } while (number > 0);
  return end == 0;
}

// The menu shows the catalogue as it is: for each offer in order a row
// " N.Name - PRICEzl ", then the row that buys nothing.
constexpr bool menu_shows_the_catalogue() {
  constexpr std::string_view kPriceTail = "zl ";
  std::string_view rest = kMenu.substr(kMenu.find('\n') + 1);
  for (const UpgradeOffer& offer : kCatalogue) {
    const std::string_view row = rest.substr(0, rest.find('\n'));
    const std::size_t dot = row.find('.');
    const std::size_t dash = row.find(" - ");
    const std::size_t price = dash + 3;
    if (row.size() == rest.size() || !row.starts_with(' ') ||
        dot == std::string_view::npos || dash == std::string_view::npos ||
        !row.ends_with(kPriceTail) ||
        !spells(row.substr(1, dot - 1), offer.menu_number) ||
        !spells(row.substr(price, row.size() - kPriceTail.size() - price),
                offer.price)) {
      return false;
    }
    rest.remove_prefix(row.size() + 1);
  }
  return rest.find('\n') == std::string_view::npos;
}
static_assert(menu_shows_the_catalogue());

void say_funds_line(console::Console& console, const CareerState& career) {
  console.say_line(kFundsHead, career.funds, kFundsTail);
}

}  // namespace

void shop_exchange(console::Console& console, CareerState& career,
                   const ShopOptions& options) {
  for (;;) {
    for (const std::string_view line : options.before_menu) {
      console.say_line(line);
    }
    console.say_line(kMenu);
    for (const std::string_view line : options.after_menu) {
      console.say_line(line);
    }

    const std::optional<UpgradeOffer> offer = offer_for(console.read_choice());
    if (!offer) {
      console.say_line(kNothingLine);
      return;
    }
    if (apply_purchase(career, *offer)) {
      console.say_line(offer->purchase_line);
      console.ring_bell();
      return;
    }
    console.say_line(kNoMoneyLine);
    if (options.repeat_from == RepeatFrom::FundsLine) {
      say_funds_line(console, career);
    }
  }
}

void run_race(console::Console& console, CareerState& career,
              const Race& race) {
  const std::array<std::string_view, 1> track{race.track.track_line};
  const std::array<std::string_view, 2> hint_then_track{kHintLine,
                                                        race.track.track_line};
  const std::array<std::string_view, 1> hint{kHintLine};
  ShopOptions shop{
      .before_menu = track, .after_menu = {}, .repeat_from = race.repeat_from};
  if (race.says_hint) {
    shop.before_menu = hint_then_track;
    shop.after_menu = hint;
  }
  shop_exchange(console, career, shop);

  const PrizeRow& prize =
      prize_for(place_for(race.track, career.upgrades_owned));
  console.say_line(prize.result_head, prize.prize, kResultTail);
  career.funds += prize.prize;
  say_funds_line(console, career);
}

}  // namespace career
