/*
 * Checks the career's tables and the functions that read them: the shop catalogue, purchases, race
 * places, prizes and difficulty levels. Lookups by number are tried from both sides, with the
 * numbers that must be found and with ones that must give an empty optional. The affordability
 * test takes its prices from the catalogue, while the purchase cases spell out amounts, so
 * changing the Engine, Steering or Suspension price means changing those cases too.
 */
#include "career/rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace career {
namespace {

TEST(Catalogue, SellsEachUpgradeUnderItsMenuNumber) {
  using enum Upgrade;
  // Menu numbers start at 1 and the vector's indices at 0, so Steering, at index 2, must be sold
  // under number 3.
  const std::vector<Upgrade> in_menu_order = {Wheels, Engine, Steering,
                                              Suspension};
  for (std::size_t i = 0; i < in_menu_order.size(); ++i) {
    const auto number = static_cast<std::int32_t>(i) + 1;
    SCOPED_TRACE(number);
    const std::optional<UpgradeOffer> offer = offer_for(number);
    // ASSERT leaves the test on an empty result, so the dereferences below are reached only when a
    // row was found.
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->menu_number, number);
    EXPECT_EQ(offer->upgrade, in_menu_order[i]);
  }
}

TEST(Catalogue, HasNoRowForAnyOtherNumber) {
  // 0 and the two limits are also what Console::read_choice returns for an unreadable or
  // out-of-range reply. 5 is the menu's choice of buying nothing, so it has no row either.
  for (const std::int32_t number :
       {0, 5, 6, -1, 1000, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()}) {
    EXPECT_FALSE(offer_for(number).has_value()) << number;
  }
}

TEST(CanAfford, FundsEqualToThePriceAreEnoughAndOneLessIsNot) {
  struct Case {
    const char* funds_are;
    // Works out the funds from the row under test, so the boundary follows each row's own price:
    // 750 gives 750 and 749.
    std::int32_t (*funds)(const UpgradeOffer&);
    bool affordable;
  };
  const std::vector<Case> cases = {
      {"the price", [](const UpgradeOffer& offer) { return offer.price; },
       true},
      {"one less", [](const UpgradeOffer& offer) { return offer.price - 1; },
       false},
      {"the most there are",
       [](const UpgradeOffer&) {
         return std::numeric_limits<std::int32_t>::max();
       },
       true},
      {"none", [](const UpgradeOffer&) { return 0; }, false},
      {"the least there are",
       [](const UpgradeOffer&) {
         // Subtracting a price from these funds would overflow, so this row holds only if the
         // check copes with the lowest value.
         return std::numeric_limits<std::int32_t>::min();
       },
       false},
  };
  for (const UpgradeOffer& offer : kCatalogue) {
    for (const Case& c : cases) {
      EXPECT_EQ(can_afford(c.funds(offer), offer), c.affordable)
          << "funds of " << c.funds_are << " for row " << offer.menu_number;
    }
  }
}

// Purchases within one case share a career, so each starts from the funds and upgrades the
// previous one left.
TEST(ApplyPurchase, PaysOnlyWhatTheFundsCoverAndOnlyEverAdds) {
  struct Case {
    const char* name;
    std::int32_t funds;
    std::vector<std::int32_t> menu_numbers;  // bought in this order
    // Expected results, matched to menu_numbers by index; both lists need the same length.
    std::vector<bool> bought;
    std::int32_t funds_after;
    UpgradeSet owned_after;
  };
  // In the last case 1000 pays 750 for number 3 and leaves 250, which does not cover the 1250 for
  // number 4, so the 250 and Steering both stay.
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
      // The dereference needs a number that has a row, so the cases may use only 1 to 4.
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
  // Race 3 shows that the best place counts: Suspension alone comes second, and adding Wheels
  // makes it first. Race 4 shows that upgrades without a place there do not add up to one.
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
    // Races are counted from 1 in the cases and from 0 in kRaces; at() throws on a number outside
    // the table instead of reading past it.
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

TEST(PrizeFor, FindsEachPlacesRowAndPaysLessForALowerPlace) {
  const PrizeRow& first = prize_for(Place::First);
  const PrizeRow& second = prize_for(Place::Second);
  const PrizeRow& third = prize_for(Place::Third);
  // Checking the row's own place catches a lookup that returns a neighbouring row, which the
  // comparisons of prizes alone might not explain.
  EXPECT_EQ(first.place, Place::First);
  EXPECT_EQ(second.place, Place::Second);
  EXPECT_EQ(third.place, Place::Third);
  EXPECT_GT(first.prize, second.prize);
  EXPECT_GT(second.prize, third.prize);
  EXPECT_GT(third.prize, 0);
}

TEST(LevelFor, FindsEachListedLevel) {
  // Walks the table itself, so a level added there is covered without a change here.
  for (const DifficultyLevel& listed : kDifficultyLevels) {
    SCOPED_TRACE(listed.number);
    const std::optional<DifficultyLevel> level = level_for(listed.number);
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->number, listed.number);
    EXPECT_EQ(level->starting_funds, listed.starting_funds);
  }
}

TEST(LevelFor, FindsNoOtherLevel) {
  // A level added under one of these numbers, such as 5, has to leave this list.
  for (const std::int32_t number :
       {0, 5, -3, -1, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()}) {
    EXPECT_FALSE(level_for(number).has_value()) << number;
  }
}

}  // namespace
}  // namespace career
