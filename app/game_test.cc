/*
 * Drives the level choice and whole games through an in-memory console and compares what they
 * write, return and leave unread. Expected wording is assembled from the game's own constants, so
 * rewording a line needs no change here, while funds and level numbers are spelled out as literals
 * and pin the rules.
 */
#include "app/game.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "career/championship.h"
#include "career/rules.h"
#include "console/memory_console.h"

namespace app {
namespace {

using console::kBell;
using console::lines;
using console::MemoryConsole;

std::string level_prompt() {
  std::string prompt = lines({kLevelPromptHead});
  for (const career::DifficultyLevel& level : career::kDifficultyLevels) {
    prompt += lines({level.prompt_line});
  }
  return prompt;
}

std::string starting_funds(std::int32_t funds) {
  return std::string(kStartingFundsHead) + std::to_string(funds);
}

// `level` must be a listed one, 1 to 4 here, because the lookup's result is dereferenced
// unchecked.
std::string_view confirmation(std::int32_t level) {
  return career::level_for(level)->confirmation_line;
}

TEST(ChooseLevel, ConfirmsListedLevelsRingsAndShowsTheFunds) {
  struct Case {
    std::string_view reply;
    std::int32_t level_number;
    std::string after_prompt;
    std::int32_t funds;
  };
  // An unlisted number is kept as typed but gets no confirmation line and 1000 in funds. A word or
  // empty input counts as 0, and 99999999999 is clamped to the largest int32.
  const std::vector<Case> cases = {
      {"1\n", 1, lines({confirmation(1), kBell, starting_funds(4000)}), 4000},
      {"2\n", 2, lines({confirmation(2), kBell, starting_funds(2500)}), 2500},
      {"3\n", 3, lines({confirmation(3), kBell, starting_funds(2000)}), 2000},
      {"4\n", 4, lines({confirmation(4), kBell, starting_funds(1000)}), 1000},
      {"0\n", 0, lines({kBell, starting_funds(1000)}), 1000},
      {"5\n", 5, lines({kBell, starting_funds(1000)}), 1000},
      {"7\n", 7, lines({kBell, starting_funds(1000)}), 1000},
      {"-3\n", -3, lines({kBell, starting_funds(1000)}), 1000},
      {"trudny\n", 0, lines({kBell, starting_funds(1000)}), 1000},
      {"", 0, lines({kBell, starting_funds(1000)}), 1000},
      {"99999999999\n", 2147483647, lines({kBell, starting_funds(1000)}), 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("reply '") + std::string(c.reply) + "'");
    MemoryConsole memory(c.reply);
    const career::CareerState career = choose_level(memory.console);
    EXPECT_EQ(memory.output.bytes(), level_prompt() + c.after_prompt);
    EXPECT_EQ(career.level_number, c.level_number);
    EXPECT_EQ(career.funds, c.funds);
    EXPECT_EQ(career.upgrades_owned, career::UpgradeSet{});
  }
}

TEST(PlayGame, AFailedWriteStillLetsTheGameReadEveryReply) {
  // Output fails at the first line; the replies must still be taken in
  // order, so the game ends where it would have ended.
  MemoryConsole memory("1 2 3 1 4 5 1 trailing",
                       {.chunk = 1, .failing_write = 0});
  play_game(memory.console);
  EXPECT_EQ(memory.output.bytes(), "");
  // The failed attempt is the only one: later lines never reach the sink.
  EXPECT_EQ(memory.output.writes(), 1U);
  // Seven replies are taken: the level, one for each of four races, the championship's menu and
  // its question.
  EXPECT_EQ(memory.input.rest(), "trailing");
}

TEST(PlayGame, EndsWithTheFarewellWhateverTheInput) {
  // The int32 limits serve as levels because the final score subtracts one: -2147483648 must wrap
  // to 2147483647 there.
  for (const std::string_view replies :
       {"", "x", "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 5 5 5 5 5 2",
        "-2147483648 1 1 1 1 1 1", "2147483647 2 3 1 4 5 1"}) {
    SCOPED_TRACE(replies);
    MemoryConsole memory(replies);
    play_game(memory.console);
    EXPECT_TRUE(memory.output.bytes().ends_with(
        "\n" + std::string(career::kFarewellLine) + "\n"));
  }
}

}  // namespace
}  // namespace app
