#include "career/races.h"

#include <array>

#include "career/rules.h"

namespace career {
namespace {

constexpr std::string_view kHintLine =
    "Mozesz ulepszyc jedna rzecz przed jedna trase.";
constexpr std::string_view kMenu =
    "Mozesz zakupic: \n"
    " 1.Kola - 1000zl \n"
    " 2.Silnik - 1000zl \n"
    " 3.Sterownosc - 750zl \n"
    " 4.Zawieszenie - 1250zl \n"
    " 5.Nic";
constexpr std::string_view kNothingLine = "Nic nie kupiles";
constexpr std::string_view kNoMoneyLine = "Nie masz na to pieniedzy.";
constexpr std::string_view kFundsHead = "Masz ";
constexpr std::string_view kFundsTail = " pieniedzy";

// How each race opens its purchase dialogue; only race 1 gives the hint.
struct RaceShop {
  bool hints;
  RepeatFrom repeat_from;
};

constexpr std::array<RaceShop, 4> kRaceShops{{
    {true, RepeatFrom::Opening},
    {false, RepeatFrom::Opening},
    {false, RepeatFrom::FundsLine},
    {false, RepeatFrom::FundsLine},
}};
static_assert(kRaceShops.size() == kTracks.size());

void say_funds_line(console::Console& console, const CareerState& career) {
  console.say_line(kFundsHead, career.funds, kFundsTail);
}

}  // namespace

void shop_exchange(console::Console& console, CareerState& career,
                   std::span<const std::string_view> before_menu,
                   std::span<const std::string_view> after_menu,
                   RepeatFrom repeat_from) {
  for (;;) {
    for (const std::string_view line : before_menu) console.say_line(line);
    console.say_line(kMenu);
    for (const std::string_view line : after_menu) console.say_line(line);

    const std::optional<UpgradeOffer> offer = offer_for(console.read_choice());
    if (!offer) {
      console.say_line(kNothingLine);
      return;
    }
    if (can_afford(career.funds, *offer)) {
      apply_purchase(career, *offer);
      console.say_line(offer->purchase_line);
      console.ring_bell();
      return;
    }
    console.say_line(kNoMoneyLine);
    if (repeat_from == RepeatFrom::FundsLine) say_funds_line(console, career);
  }
}

void run_race(console::Console& console, CareerState& career, int race_number) {
  const std::optional<TrackRow> track = track_for(race_number);
  if (!track) return;
  const RaceShop& shop = kRaceShops[static_cast<std::size_t>(race_number - 1)];

  // Race 1 says the hint both before its track line and after the menu.
  const std::array<std::string_view, 2> hint_then_track{kHintLine,
                                                        track->track_line};
  const std::span<const std::string_view> both(hint_then_track);
  const auto before_menu = shop.hints ? both : both.last(1);
  const auto after_menu = shop.hints ? both.first(1) : both.first(0);
  shop_exchange(console, career, before_menu, after_menu, shop.repeat_from);

  const PrizeRow& prize = prize_for(place_for(*track, career.upgrades_owned));
  console.say_line(prize.result_line);
  career.funds += prize.prize;
  say_funds_line(console, career);
}

}  // namespace career
