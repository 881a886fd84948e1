#include "career/rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace career {
namespace {

UpgradeSet owning(std::initializer_list<Upgrade> upgrades) {
  UpgradeSet set;
  for (const Upgrade upgrade : upgrades) set.add(upgrade);
  return set;
}

TEST(Catalogue, SellsFourUpgradesByMenuNumber) {
  struct Row {
    std::int32_t menu_number;
    Upgrade upgrade;
    std::int32_t price;
    std::string_view purchase_line;
  };
  const std::vector<Row> rows = {
      {1, Upgrade::Wheels, 1000, "Kupiles kola z lepsza przyczepnoscia."},
      {2, Upgrade::Engine, 1000, "Kupiles silniejszy silnik."},
      {3, Upgrade::Steering, 750, "Twoj kierowca ma teraz wieksza sterownosc."},
      {4, Upgrade::Suspension, 1250, "Lepsze zawieszenie zawsze sie przydaje."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.menu_number);
    const std::optional<UpgradeOffer> offer = offer_for(row.menu_number);
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->upgrade, row.upgrade);
    EXPECT_EQ(offer->price, row.price);
    EXPECT_EQ(offer->purchase_line, row.purchase_line);
  }
}

TEST(Catalogue, HasNoRowForAnyOtherNumber) {
  for (const std::int32_t number :
       {0, 5, 6, -1, 1000, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()}) {
    EXPECT_FALSE(offer_for(number).has_value()) << number;
  }
}

TEST(CanAfford, FundsEqualToThePriceAreEnoughAndOneLessIsNot) {
  struct Case {
    std::int32_t funds;
    std::int32_t menu_number;
    bool affordable;
  };
  const std::vector<Case> cases = {
      {1000, 1, true},
      {999, 1, false},
      {1000, 2, true},
      {999, 2, false},
      {750, 3, true},
      {749, 3, false},
      {1250, 4, true},
      {1249, 4, false},
      {0, 3, false},
      {std::numeric_limits<std::int32_t>::max(), 4, true},
      {std::numeric_limits<std::int32_t>::min(), 3, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(can_afford(c.funds, *offer_for(c.menu_number)), c.affordable)
        << c.funds << " for row " << c.menu_number;
  }
}

TEST(ApplyPurchase, TakesThePriceAndAddsTheUpgrade) {
  CareerState career{.level_number = 4, .funds = 1250, .upgrades_owned = {}};
  apply_purchase(career, *offer_for(4));
  EXPECT_EQ(career.funds, 0);
  EXPECT_EQ(career.upgrades_owned, owning({Upgrade::Suspension}));
}

TEST(ApplyPurchase, AnOwnedUpgradeIsPaidForAgainAndStaysOwnedOnce) {
  CareerState career{.level_number = 1, .funds = 4000, .upgrades_owned = {}};
  apply_purchase(career, *offer_for(2));
  apply_purchase(career, *offer_for(2));
  EXPECT_EQ(career.funds, 2000);
  EXPECT_EQ(career.upgrades_owned, owning({Upgrade::Engine}));
}

TEST(ApplyPurchase, NeverTakesFundsBelowZero) {
  CareerState career{.level_number = 4, .funds = 749, .upgrades_owned = {}};
  apply_purchase(career, *offer_for(3));
  EXPECT_EQ(career.funds, 749);
  EXPECT_EQ(career.upgrades_owned, UpgradeSet{});
}

TEST(PlaceFor, FirstForTheLeadingUpgradeThenSecondThenThird) {
  struct Case {
    int race;
    UpgradeSet owned;
    Place place;
  };
  using enum Upgrade;
  const std::vector<Case> cases = {
      {1, owning({Engine}), Place::First},
      {1, owning({Wheels}), Place::Second},
      {1, owning({Steering}), Place::Third},
      {1, owning({Suspension}), Place::Third},
      {1, owning({}), Place::Third},
      {2, owning({Steering}), Place::First},
      {2, owning({Engine}), Place::Second},
      {2, owning({Wheels, Suspension}), Place::Third},
      {3, owning({Suspension}), Place::Second},
      {3, owning({Suspension, Wheels}), Place::First},
      {3, owning({Engine}), Place::Third},
      {4, owning({Suspension}), Place::First},
      {4, owning({Steering}), Place::Second},
      {4, owning({Engine}), Place::Third},
      {4, owning({Engine, Wheels}), Place::Third},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("race " + std::to_string(c.race));
    EXPECT_EQ(place_for(*track_for(c.race), c.owned), c.place);
  }
}

TEST(PlaceFor, AllFourUpgradesWinEveryTrack) {
  using enum Upgrade;
  for (int race = 1; race <= 4; ++race) {
    EXPECT_EQ(place_for(*track_for(race),
                        owning({Wheels, Engine, Steering, Suspension})),
              Place::First)
        << race;
  }
}

TEST(Tracks, DescribeEachRace) {
  const std::vector<std::string_view> track_lines = {
      "Nastepna trasa nie ma zakretow i ma dlugosc 1km. Zwykla prosta trasa.",
      "Nastepna trasa ma 15 zakretow i ma dlugosc 2,5km. Duzo skretow na "
      "malej dlugosci.",
      "Nastepna trasa ma 5 zakretow i ma dlugosc 5km. Jest na niej duzo "
      "blota.",
      "Nastepna trasa ma 7 zakretow i ma dlugosc 7,5km. Jest ona posiana "
      "malymi gorkami i wzniesieniami.",
  };
  for (int race = 1; race <= 4; ++race) {
    EXPECT_EQ(track_for(race)->track_line,
              track_lines[static_cast<std::size_t>(race - 1)]);
  }
  EXPECT_FALSE(track_for(0).has_value());
  EXPECT_FALSE(track_for(5).has_value());
}

TEST(PrizeFor, PaysEachPlaceItsPrize) {
  struct Case {
    Place place;
    std::int32_t prize;
    std::string_view result_line;
  };
  const std::vector<Case> cases = {
      {Place::First, 1000,
       "Twoj kierowca zajal pierwsze miejsce w wyscigu. Otrzymales 1000zl w "
       "nagrodzie."},
      {Place::Second, 500,
       "Twoj kierowca zajal drugie miejsce w wyscigu. Otrzymales 500zl w "
       "nagrodzie."},
      {Place::Third, 250,
       "Twoj kierowca zajal trzecie miejsce w wyscigu. Otrzymales 250zl w "
       "nagrodzie."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prize_for(c.place).prize, c.prize);
    EXPECT_EQ(prize_for(c.place).result_line, c.result_line);
  }
}

}  // namespace
}  // namespace career
