/*
 * Runs the purchase dialogue and the races built on it. A race picks the lines that open the
 * dialogue, lets the player shop, and then turns the upgrades now owned into a place, a prize and
 * new funds. The career passed by reference carries funds and upgrades from one race to the next.
 */
#include "career/races.h"

#include <array>
#include <optional>
#include <string_view>

namespace career {
namespace {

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

    // The loop goes round again just after a refusal. Input that has run out counts as reply 0,
    // which has no offer, so it ends the dialogue too.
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
  // ShopOptions holds spans that own nothing, so these arrays must live until shop_exchange
  // returns.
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

  // Placed after shopping, so an upgrade bought for this race already counts in it.
  const PrizeRow& prize =
      prize_for(place_for(race.track, career.upgrades_owned));
  console.say_line(prize.result_head, prize.prize, kResultTail);
  career.funds += prize.prize;
  say_funds_line(console, career);
}

}  // namespace career
