#include "career/races.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "career/rules.h"
#include "career/shop_test_support.h"
#include "console/testing.h"

namespace career {
namespace {

using console::lines;
using console::MemoryConsole;
using namespace career::testing;

constexpr std::string_view kHint =
    "Mozesz ulepszyc jedna rzecz przed jedna trase.";
constexpr std::array<std::string_view, 4> kTrack = {
    "Nastepna trasa nie ma zakretow i ma dlugosc 1km. Zwykla prosta trasa.",
    "Nastepna trasa ma 15 zakretow i ma dlugosc 2,5km. Duzo skretow na malej "
    "dlugosci.",
    "Nastepna trasa ma 5 zakretow i ma dlugosc 5km. Jest na niej duzo blota.",
    "Nastepna trasa ma 7 zakretow i ma dlugosc 7,5km. Jest ona posiana malymi "
    "gorkami i wzniesieniami.",
};
constexpr std::string_view kWheelsBought =
    "Kupiles kola z lepsza przyczepnoscia.";
constexpr std::string_view kEngineBought = "Kupiles silniejszy silnik.";
constexpr std::string_view kSteeringBought =
    "Twoj kierowca ma teraz wieksza sterownosc.";
constexpr std::string_view kFirst =
    "Twoj kierowca zajal pierwsze miejsce w wyscigu. Otrzymales 1000zl w "
    "nagrodzie.";
constexpr std::string_view kSecond =
    "Twoj kierowca zajal drugie miejsce w wyscigu. Otrzymales 500zl w "
    "nagrodzie.";
constexpr std::string_view kThird =
    "Twoj kierowca zajal trzecie miejsce w wyscigu. Otrzymales 250zl w "
    "nagrodzie.";

// The races never look at the level.
CareerState with_funds(std::int32_t funds,
                       std::initializer_list<Upgrade> owned = {}) {
  return career_at(4, funds, owned);
}

TEST(RunRace, RefusalInRaceOneRepeatsTheWholeOpening) {
  MemoryConsole memory("4\n2\n");
  CareerState career = with_funds(1000);
  run_race(memory.console, career, 1);
  EXPECT_EQ(
      memory.output.bytes(),
      lines({kHint, kTrack[0], kMenu, kHint, kNoMoney, kHint, kTrack[0], kMenu,
             kHint, kEngineBought, kBell, kFirst, "Masz 1000 pieniedzy"}));
  EXPECT_EQ(career.funds, 1000);
  EXPECT_TRUE(career.upgrades_owned.has(Upgrade::Engine));
}

TEST(RunRace, RefusalInRaceThreeRepeatsTheFundsLineFirst) {
  MemoryConsole memory("1 5 2 3\n");
  CareerState career = with_funds(1000);
  for (int race = 1; race <= 3; ++race) run_race(memory.console, career, race);
  EXPECT_EQ(memory.output.bytes(), lines({kHint,
                                          kTrack[0],
                                          kMenu,
                                          kHint,
                                          kWheelsBought,
                                          kBell,
                                          kSecond,
                                          "Masz 500 pieniedzy",  //
                                          kTrack[1],
                                          kMenu,
                                          kNothing,
                                          kThird,
                                          "Masz 750 pieniedzy",  //
                                          kTrack[2],
                                          kMenu,
                                          kNoMoney,
                                          "Masz 750 pieniedzy",
                                          kTrack[2],
                                          kMenu,
                                          kSteeringBought,
                                          kBell,
                                          kFirst,
                                          "Masz 1000 pieniedzy"}));
}

TEST(RunRace, RefusalInRaceTwoGoesStraightBackToTheTrackLine) {
  MemoryConsole memory("1\n5\n");
  CareerState career = with_funds(500);
  run_race(memory.console, career, 2);
  EXPECT_EQ(memory.output.bytes(),
            lines({kTrack[1], kMenu, kNoMoney, kTrack[1], kMenu, kNothing,
                   kThird, "Masz 750 pieniedzy"}));
}

TEST(RunRace, RepeatedRefusalsPrintTheSameLinesAndChangeNothing) {
  MemoryConsole memory("4 4 4 5\n");
  CareerState career = with_funds(500, {Upgrade::Engine});
  run_race(memory.console, career, 4);
  EXPECT_EQ(memory.output.bytes(),
            lines({kTrack[3], kMenu, kNoMoney, "Masz 500 pieniedzy", kTrack[3],
                   kMenu, kNoMoney, "Masz 500 pieniedzy", kTrack[3], kMenu,
                   kNoMoney, "Masz 500 pieniedzy", kTrack[3], kMenu, kNothing,
                   kThird, "Masz 750 pieniedzy"}));
  EXPECT_EQ(career.upgrades_owned,
            with_funds(0, {Upgrade::Engine}).upgrades_owned);
}

TEST(RunRace, AnyReplyWithoutARowBuysNothingAndRingsNoBell) {
  for (const std::string_view reply : {"0", "5", "6", "-1", "1000", "x", ""}) {
    SCOPED_TRACE(std::string("reply '") + std::string(reply) + "'");
    MemoryConsole memory(reply);
    CareerState career = with_funds(2000, {Upgrade::Suspension});
    run_race(memory.console, career, 3);
    EXPECT_EQ(memory.output.bytes(), lines({kTrack[2], kMenu, kNothing, kSecond,
                                            "Masz 2500 pieniedzy"}));
  }
}

TEST(RunRace, AnOwnedUpgradeBoughtAgainIsPaidForAgain) {
  MemoryConsole memory("2\n");
  CareerState career = with_funds(2000, {Upgrade::Engine});
  run_race(memory.console, career, 1);
  // The funds line counts both the price and the prize.
  EXPECT_EQ(memory.output.bytes(),
            lines({kHint, kTrack[0], kMenu, kHint, kEngineBought, kBell, kFirst,
                   "Masz 2000 pieniedzy"}));
}

TEST(RunRace, ARaceWithoutATrackPlaysNothing) {
  MemoryConsole memory("1\n");
  CareerState career = with_funds(1000);
  run_race(memory.console, career, 5);
  EXPECT_EQ(memory.output.bytes(), "");
  EXPECT_EQ(career.funds, 1000);
}

TEST(ShopExchange, SaysItsOwnOpeningLines) {
  MemoryConsole memory("9 3\n");
  CareerState career = with_funds(100);
  const std::array<std::string_view, 2> before{"a", "b"};
  const std::array<std::string_view, 1> after{"c"};
  shop_exchange(memory.console, career, before, after, RepeatFrom::Opening);
  EXPECT_EQ(memory.output.bytes(), lines({"a", "b", kMenu, "c", kNothing}));
}

TEST(Menu, ShowsTheCataloguePrices) {
  // The menu is fixed text; a price changed in the catalogue alone would
  // make it lie to the player.
  MemoryConsole memory("5\n");
  CareerState career = with_funds(0);
  shop_exchange(memory.console, career, {}, {}, RepeatFrom::Opening);
  const std::string& menu = memory.output.bytes();
  for (const UpgradeOffer& offer : kCatalogue) {
    SCOPED_TRACE(offer.menu_number);
    const std::size_t start =
        menu.find("\n " + std::to_string(offer.menu_number) + ".");
    ASSERT_NE(start, std::string::npos);
    const std::string line =
        menu.substr(start + 1, menu.find('\n', start + 1) - start - 1);
    EXPECT_TRUE(line.ends_with(" - " + std::to_string(offer.price) + "zl "))
        << line;
  }
}

}  // namespace
}  // namespace career
