/*
 * Plays single races, a run of three races and a bare purchase dialogue against scripted replies,
 * and compares everything printed with the expected lines. A race takes one reply for each menu it
 * shows, subtracts a purchase, places the driver by the upgrades then owned, adds the prize and
 * ends with the funds line. The expected amounts therefore follow from the catalogue, prize and
 * track tables in the rules, and change with them. The last test compares the menu's text with the
 * catalogue.
 */
#include "career/races.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "career/expected_lines.h"
#include "career/rules.h"

namespace career {
namespace {

using namespace career::testing;
using enum Upgrade;

// Counts races from 0, while the case names and comments count from 1; at() throws for an index
// beyond the table.
std::string_view track(std::size_t race) {
  return kRaces.at(race).track.track_line;
}

TEST(RunRace, ARefusalStartsTheDialogueAgainWhereTheRaceSays) {
  struct Case {
    const char* name;
    std::size_t race;  // index into kRaces
    CareerState career;
    std::string_view replies;
    std::string expected;
    CareerState after;
  };
  // Each case starts with too little for its first choice, so the dialogue has to open again. Race
  // 1 refuses 1250 from 1000, then sells the engine for 1000 and wins 1000 back. In race 3, 750
  // buys steering and leaves 0, but it is the wheels owned before that take first place and pay
  // 1000. In races 2 and 4 nothing owned places, so third place adds 250 to 500.
  const std::vector<Case> cases = {
      {"race 1 repeats its whole opening, hints and all",
       0,
       {.level_number = 4, .funds = 1000, .upgrades_owned = {}},
       "4\n2\n",
       lines({kHintLine, track(0), kMenu, kHintLine, kNoMoneyLine, kHintLine,
              track(0), kMenu, kHintLine, bought(Engine), kBell,
              result_line(Place::First), funds_line(1000)}),
       {.level_number = 4, .funds = 1000, .upgrades_owned = {Engine}}},
      {"race 2 goes straight back to its track line",
       1,
       {.level_number = 4, .funds = 500, .upgrades_owned = {}},
       "1\n5\n",
       lines({track(1), kMenu, kNoMoneyLine, track(1), kMenu, kNothingLine,
              result_line(Place::Third), funds_line(750)}),
       {.level_number = 4, .funds = 750, .upgrades_owned = {}}},
      {"race 3 says the unchanged funds first",
       2,
       {.level_number = 4, .funds = 750, .upgrades_owned = {Wheels}},
       "2\n3\n",
       lines({track(2), kMenu, kNoMoneyLine, funds_line(750), track(2), kMenu,
              bought(Steering), kBell, result_line(Place::First),
              funds_line(1000)}),
       {.level_number = 4,
        .funds = 1000,
        .upgrades_owned = {Wheels, Steering}}},
      {"race 4 says the same lines at every refusal",
       3,
       {.level_number = 4, .funds = 500, .upgrades_owned = {Engine}},
       "4 4 4 5\n",
       lines({track(3), kMenu, kNoMoneyLine, funds_line(500), track(3), kMenu,
              kNoMoneyLine, funds_line(500), track(3), kMenu, kNoMoneyLine,
              funds_line(500), track(3), kMenu, kNothingLine,
              result_line(Place::Third), funds_line(750)}),
       {.level_number = 4, .funds = 750, .upgrades_owned = {Engine}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole memory(c.replies);
    CareerState career = c.career;
    run_race(memory.console, career, kRaces.at(c.race));
    EXPECT_EQ(memory.output.bytes(), c.expected);
    // The career itself is checked as well as the text, because the next race starts from these
    // funds and upgrades.
    EXPECT_EQ(career.funds, c.after.funds);
    EXPECT_EQ(career.upgrades_owned, c.after.upgrades_owned);
  }
}

TEST(RunRace, UpgradesFromEarlierRacesCountAndTheFundsLineRepeats) {
  // From 1000: wheels in race 1, nothing in race 2, then in race 3 the
  // engine is refused and steering bought.
  MemoryConsole memory("1 5 2 3\n");
  // One career and one console serve all three races, so each race reads on where the last one
  // stopped. The funds go 1000 - 1000 + 500 = 500, then 500 + 250 = 750, then 750 - 750 + 1000 =
  // 1000, with the wheels from race 1 winning race 3.
  CareerState career{.level_number = 4, .funds = 1000, .upgrades_owned = {}};
  for (std::size_t race = 0; race < 3; ++race) {
    run_race(memory.console, career, kRaces.at(race));
  }
  EXPECT_EQ(memory.output.bytes(), lines({kHintLine,
                                          track(0),
                                          kMenu,
                                          kHintLine,
                                          bought(Wheels),
                                          kBell,
                                          result_line(Place::Second),
                                          funds_line(500),  //
                                          track(1),
                                          kMenu,
                                          kNothingLine,
                                          result_line(Place::Third),
                                          funds_line(750),  //
                                          track(2),
                                          kMenu,
                                          kNoMoneyLine,
                                          funds_line(750),
                                          track(2),
                                          kMenu,
                                          bought(Steering),
                                          kBell,
                                          result_line(Place::First),
                                          funds_line(1000)}));
}

TEST(RunRace, AnyReplyWithoutARowBuysNothingAndRingsNoBell) {
  for (const std::string_view reply : {"0", "5", "6", "-1", "1000", "x", ""}) {
    SCOPED_TRACE(std::string("reply '") + std::string(reply) + "'");
    MemoryConsole memory(reply);
    // 2000 covers every price, so a reply wrongly matched to a row would show up as a purchase.
    // The suspension takes second place in race 3, which makes 2000 + 500 = 2500 for each reply.
    CareerState career{
        .level_number = 4, .funds = 2000, .upgrades_owned = {Suspension}};
    run_race(memory.console, career, kRaces.at(2));
    EXPECT_EQ(memory.output.bytes(),
              lines({track(2), kMenu, kNothingLine, result_line(Place::Second),
                     funds_line(2500)}));
  }
}

TEST(RunRace, AnOwnedUpgradeBoughtAgainIsPaidForAgain) {
  MemoryConsole memory("2\n");
  // The engine costs 1000 and wins race 1 for 1000, so the funds end where they began; a free
  // second purchase would show 3000.
  CareerState career{
      .level_number = 4, .funds = 2000, .upgrades_owned = {Engine}};
  run_race(memory.console, career, kRaces.at(0));
  // The funds line counts both the price and the prize.
  EXPECT_EQ(memory.output.bytes(),
            lines({kHintLine, track(0), kMenu, kHintLine, bought(Engine), kBell,
                   result_line(Place::First), funds_line(2000)}));
}

TEST(ShopExchange, SaysItsOwnOpeningLines) {
  // The 9 matches no row and ends the dialogue, so the 3 is never acted on: with funds of 100 it
  // would print a refusal and a second opening.
  MemoryConsole memory("9 3\n");
  CareerState career{.level_number = 4, .funds = 100, .upgrades_owned = {}};
  // ShopOptions holds spans that do not own their lines, so these arrays are named to outlive the
  // call.
  const std::array<std::string_view, 2> before{"a", "b"};
  const std::array<std::string_view, 1> after{"c"};
  shop_exchange(memory.console, career,
                {.before_menu = before,
                 .after_menu = after,
                 .repeat_from = RepeatFrom::Opening});
  EXPECT_EQ(memory.output.bytes(), lines({"a", "b", kMenu, "c", kNothingLine}));
}

TEST(Menu, ShowsTheCataloguePrices) {
  // The menu is fixed text; a price changed in the catalogue alone would
  // make it lie to the player.
  for (const UpgradeOffer& offer : kCatalogue) {
    SCOPED_TRACE(offer.menu_number);
    const std::string menu(kMenu);
    // The newline and space before the number tie the match to the start of a row.
    const std::size_t start =
        menu.find("\n " + std::to_string(offer.menu_number) + ".");
    // Without this stop, npos + 1 would wrap to 0 and the code below would read the menu's head as
    // the row.
    ASSERT_NE(start, std::string::npos);
    const std::string line =
        menu.substr(start + 1, menu.find('\n', start + 1) - start - 1);
    // The dash before the price makes the whole number count: a row ending in 1750zl would not
    // pass for 750.
    EXPECT_TRUE(line.ends_with(" - " + std::to_string(offer.price) + "zl "))
        << line;
  }
}

}  // namespace
}  // namespace career
