/*
 * Checks the championship from its arithmetic up to the whole dialogue. The score is compared with
 * worked rows, then with a 64-bit calculation sampled across the int32 range, and the winning rule
 * is tried with one upgrade missing at a time. The dialogue tests hand run_championship a
 * ready-made career and scripted replies, one for each menu shown and then the answer to the
 * question, and look at the printed bytes.
 */
#include "career/championship.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "career/expected_lines.h"
#include "career/rules.h"

namespace career {
namespace {

using namespace career::testing;
using enum Upgrade;

TEST(FinalScore, RewardsTheLevelAndTheChampionshipAndWrapsAround) {
  struct Row {
    std::int32_t level;
    std::int32_t not_won;
    std::int32_t won;
  };
  // At level 2147483 only the bonus overflows: 2147483000 still fits, but 2147485500 wraps to
  // -2147481796. The largest level gives -1000, since it is 2^31 - 1 and 1000 x 2^31 is a multiple
  // of 2^32.
  const std::vector<Row> rows = {
      {1, 1000, 3500},
      {2, 2000, 4500},
      {3, 3000, 5500},
      {4, 4000, 6500},
      {7, 7000, 9500},
      {0, 0, 2500},
      {-3, -3000, -500},
      {2147483647, -1000, 1500},
      {std::numeric_limits<std::int32_t>::min(), 0, 2500},
      {2147483, 2147483000, -2147481796},
      {-2147483, -2147483000, -2147480500},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(final_score(row.level, false), row.not_won) << row.level;
    EXPECT_EQ(final_score(row.level, true), row.won) << row.level;
  }
}

// (level - 1) x 1000 + 1000 is level x 1000: computed wide, then cut to 32
// bits as the score is shown.
std::int32_t score_computed_wide(std::int64_t level, bool won) {
  // An int32 level times 1000 cannot overflow 64 bits, and the cast to uint32_t keeps the sum
  // modulo 2^32.
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(level * 1000 + (won ? 2500 : 0)));
}

TEST(FinalScore, WrapsLikeLevelTimesAThousandAcrossTheWholeRange) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kStep = 9973;
  // The counter may pass kMax by up to kStep - 1, and the min below pulls that last value back, so
  // the top level is tested even though the steps from kMin miss it.
  for (std::int64_t level = kMin; level <= kMax + kStep - 1; level += kStep) {
    const std::int64_t number = std::min(level, kMax);
    for (const bool won : {false, true}) {
      // ASSERT stops at the first mismatch, as some 430,000 levels could otherwise each report
      // one.
      ASSERT_EQ(final_score(static_cast<std::int32_t>(number), won),
                score_computed_wide(number, won))
          << number << (won ? " won" : " not won");
    }
  }
}

TEST(ChampionshipWon, OnlyWithAllFourUpgrades) {
  EXPECT_TRUE(championship_won({Wheels, Engine, Steering, Suspension}));
  // Builds each set of three, so a rule that overlooked one upgrade would fail.
  for (const Upgrade missing : {Wheels, Engine, Steering, Suspension}) {
    UpgradeSet owned;
    for (const Upgrade upgrade : {Wheels, Engine, Steering, Suspension}) {
      if (upgrade != missing) owned.add(upgrade);
    }
    EXPECT_FALSE(championship_won(owned));
  }
  EXPECT_FALSE(championship_won({}));
}

TEST(RunChampionship, PlaysFromTheInvitationToTheFarewell) {
  struct Case {
    std::string name;
    std::string replies;
    CareerState career;
    std::string expected;
  };
  const UpgradeSet all_four{Wheels, Engine, Steering, Suspension};
  // In the first case 1250 pays exactly for the suspension, which completes the four: 4 x 1000 +
  // 2500 = 6500. In the second, 750 is refused twice at 1250 and then buys steering, but three
  // upgrades score a plain 4000.
  std::vector<Case> cases = {
      {"the last upgrade, bought there, wins",
       "4\n1\n",
       {.level_number = 4,
        .funds = 1250,
        .upgrades_owned = {Engine, Wheels, Steering}},
       lines({kInvitationLine, kMenu, bought(Suspension), kBell, question(0),
              kCongratulationLine, score_line(6500), kFarewellLine})},
      {"a refusal repeats the funds line and the invitation",
       "4\n4\n3\n1\n",
       {.level_number = 4, .funds = 750, .upgrades_owned = {Engine, Wheels}},
       lines({kInvitationLine, kMenu, kNoMoneyLine, funds_line(750),
              kInvitationLine, kMenu, kNoMoneyLine, funds_line(750),
              kInvitationLine, kMenu, bought(Steering), kBell, question(0),
              score_line(4000), kFarewellLine})},
      {"an upgrade owned already is paid for and does not win",
       "2 1\n",
       {.level_number = 3,
        .funds = 1200,
        .upgrades_owned = {Engine, Wheels, Steering}},
       lines({kInvitationLine, kMenu, bought(Engine), kBell, question(200),
              score_line(3000), kFarewellLine})},
  };
  for (const std::string menu_reply : {"0", "5", "6", "-1"}) {
    cases.push_back(
        {"all four from the races win with nothing bought, menu " + menu_reply,
         menu_reply + " 1\n",
         {.level_number = 2, .funds = 1500, .upgrades_owned = all_four},
         lines({kInvitationLine, kMenu, kNothingLine, question(1500),
                kCongratulationLine, score_line(4500), kFarewellLine})});
  }
  // "x" cannot be read and "" ends the input: both count as 0.
  for (const std::string answer : {"2", "0", "7", "-1", "x", ""}) {
    // All four upgrades are owned here, so staying away is what costs the 2500 bonus and leaves 4
    // x 1000.
    cases.push_back(
        {"any answer but 1 stays away: '" + answer + "'",
         "5 " + answer,
         {.level_number = 4, .funds = 1000, .upgrades_owned = all_four},
         lines({kInvitationLine, kMenu, kNothingLine, question(1000),
                kStayedAwayLine, score_line(4000), kFarewellLine})});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole memory(c.replies);
    CareerState career = c.career;
    run_championship(memory.console, career);
    EXPECT_EQ(memory.output.bytes(), c.expected);
  }
}

TEST(RunChampionship, ScoreIgnoresTheFunds) {
  for (const std::int32_t funds : {0, 999, 6000}) {
    MemoryConsole memory("5 1\n");
    CareerState career{
        .level_number = 7, .funds = funds, .upgrades_owned = {Engine}};
    run_championship(memory.console, career);
    // The newline ends the number, so a longer score that begins with 7000 cannot match.
    EXPECT_NE(memory.output.bytes().find(score_line(7000) + "\n"),
              std::string::npos)
        << funds;
  }
}

}  // namespace
}  // namespace career
