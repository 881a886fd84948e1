/*
 * Runs the decision to wait over a table of hand-built console states, so no real console window
 * is needed.
 */
#include "platform/end_of_game.h"

#include <gtest/gtest.h>

#include <array>

namespace platform {
namespace {

struct EndCase {
  const char* name;
  ConsoleAtEnd console;
  bool waits;
};

// The inner braces follow ConsoleAtEnd's field order. Only {1, true, true, false} waits: the last
// flag counts the other way, so true there refuses, and a count of 0 refuses just as 2 does.
constexpr std::array kEndCases{
    EndCase{
        "double-clicked: a window of its own", {1, true, true, false}, true},
    EndCase{
        "its own window, input ended by Ctrl-Z", {1, true, true, true}, false},
    EndCase{"started from cmd or PowerShell", {2, true, true, false}, false},
    EndCase{"started from a shell inside a terminal's shell",
            {3, true, true, false},
            false},
    EndCase{"the console's process list cannot be read",
            {0, true, true, false},
            false},
    EndCase{
        "its own window, input from a file", {1, false, true, false}, false},
    EndCase{"its own window, output to a file", {1, true, false, false}, false},
    EndCase{"its own window, both streams redirected",
            {1, false, false, false},
            false},
};

TEST(EndOfGameTest, WaitsOnlyInAWindowThatClosesWithTheGame) {
  for (const EndCase& c : kEndCases) {
    // A mismatch prints the row's name and the loop goes on to the remaining rows.
    EXPECT_EQ(waits_for_enter(c.console), c.waits) << c.name;
  }
}

}  // namespace
}  // namespace platform
