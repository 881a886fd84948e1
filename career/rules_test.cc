#include "career/rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace career {
namespace {

TEST(Catalogue, SellsFourUpgradesByMenuNumber) {
  struct Row {
    std::int32_t menu_number;
    Upgrade upgrade;
    std::int32_t price;
  };
  const std::vector<Row> rows = {
      {1, Upgrade::Wheels, 1000},
      {2, Upgrade::Engine, 1000},
      {3, Upgrade::Steering, 750},
      {4, Upgrade::Suspension, 1250},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.menu_number);
    const std::optional<UpgradeOffer> offer = offer_for(row.menu_number);
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->upgrade, row.upgrade);
    EXPECT_EQ(offer->price, row.price);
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

TEST(ApplyPurchase, PaysOnlyWhatTheFundsCoverAndOnlyEverAdds) {
  struct Case {
    const char* name;
    std::int32_t funds;
    std::vector<std::int32_t> menu_numbers;  // bought in this order
    std::vector<bool> bought;
    std::int32_t funds_after;
    UpgradeSet owned_after;
  };
  const std::vector<Case> cases = {
      {"funds equal to the price leave 0",
       1250,
       {4},
       {true},
       0,
       {Upgrade::Suspension}},
      {"an owned upgrade is paid for again and owned once",
       4000,
       {2, 2},
       {true, true},
       2000,
       {Upgrade::Engine}},
      {"a purchase the funds do not cover changes nothing",
       749,
       {3},
       {false},
       749,
       {}},
      {"a refusal leaves what was bought before",
       1000,
       {3, 4},
       {true, false},
       250,
       {Upgrade::Steering}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CareerState career{
        .level_number = 4, .funds = c.funds, .upgrades_owned = {}};
    for (std::size_t i = 0; i < c.menu_numbers.size(); ++i) {
      EXPECT_EQ(apply_purchase(career, *offer_for(c.menu_numbers[i])),
                c.bought[i]);
    }
    EXPECT_EQ(career.funds, c.funds_after);
    EXPECT_EQ(career.upgrades_owned, c.owned_after);
  }
}

TEST(PlaceFor, FirstForTheLeadingUpgradeThenSecondThenThird) {
  struct Case {
    int race;
    UpgradeSet owned;
    Place place;
  };
  using enum Upgrade;
  const std::vector<Case> cases = {
      {1, UpgradeSet({Engine}), Place::First},
      {1, UpgradeSet({Wheels}), Place::Second},
      {1, UpgradeSet({Steering}), Place::Third},
      {1, UpgradeSet({Suspension}), Place::Third},
      {1, UpgradeSet{}, Place::Third},
      {2, UpgradeSet({Steering}), Place::First},
      {2, UpgradeSet({Engine}), Place::Second},
      {2, UpgradeSet({Wheels, Suspension}), Place::Third},
      {3, UpgradeSet({Suspension}), Place::Second},
      {3, UpgradeSet({Suspension, Wheels}), Place::First},
      {3, UpgradeSet({Engine}), Place::Third},
      {4, UpgradeSet({Suspension}), Place::First},
      {4, UpgradeSet({Steering}), Place::Second},
      {4, UpgradeSet({Engine}), Place::Third},
      {4, UpgradeSet({Engine, Wheels}), Place::Third},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("race " + std::to_string(c.race));
    EXPECT_EQ(place_for(kRaces.at(static_cast<std::size_t>(c.race - 1)).track,
                        c.owned),
              c.place);
  }
}

TEST(PlaceFor, AllFourUpgradesWinEveryTrack) {
  using enum Upgrade;
  for (const Race& race : kRaces) {
    EXPECT_EQ(place_for(race.track, {Wheels, Engine, Steering, Suspension}),
              Place::First)
        << race.track.track_line;
  }
}

TEST(PrizeFor, PaysEachPlaceItsPrize) {
  struct Case {
    Place place;
    std::int32_t prize;
  };
  const std::vector<Case> cases = {
      {Place::First, 1000},
      {Place::Second, 500},
      {Place::Third, 250},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prize_for(c.place).place, c.place);
    EXPECT_EQ(prize_for(c.place).prize, c.prize);
  }
}

TEST(LevelFor, FindsTheFourListedLevelsAndNoOther) {
  struct Case {
    std::int32_t number;
    std::optional<std::int32_t> starting_funds;
  };
  const std::vector<Case> cases = {
      {1, 4000},
      {2, 2500},
      {3, 2000},
      {4, 1000},
      {0, std::nullopt},
      {5, std::nullopt},
      {-3, std::nullopt},
      {std::numeric_limits<std::int32_t>::min(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const std::optional<DifficultyLevel> level = level_for(c.number);
    ASSERT_EQ(level.has_value(), c.starting_funds.has_value());
    if (level) {
      EXPECT_EQ(level->starting_funds, *c.starting_funds);
    }
  }
  EXPECT_EQ(kUnlistedLevelFunds, 1000);
}

}  // namespace
}  // namespace career
