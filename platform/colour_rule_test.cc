/*
 * Checks the pure colour rules by passing the terminal flag and both variables' values as
 * arguments, so no result depends on the environment the tests run in.
 */
#include "platform/colour_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

TEST(ColourRule, ColoursOnlyOnATerminalThatTakesThemAndIsNotRefused) {
  struct Case {
    bool stdout_is_terminal;
    const char* no_color;  // null: unset
    const char* term;      // null: unset
    bool colours;
  };
  // Each refusing row but the last breaks a single condition of the rule, so a failure points at
  // that condition; {false, "1", "dumb"} breaks three at once.
  const std::vector<Case> cases = {
      {true, nullptr, "xterm-256color", true},
      {true, "", "xterm", true},  // an empty NO_COLOR asks for nothing
      {true, nullptr, "linux", true},
      {true, nullptr, "dumber", true},  // only "dumb" itself is dumb
      {false, nullptr, "xterm", false},
      {true, "1", "xterm", false},
      {true, "0", "xterm", false},  // any value at all refuses colours
      {true, " ", "xterm", false},
      {true, nullptr, nullptr, false},
      {true, nullptr, "", false},
      {true, nullptr, "dumb", false},
      {true, nullptr, "DUMB", true},  // terminal names are case-sensitive
      {false, "1", "dumb", false},
  };
  for (const Case& c : cases) {
    // The expectation compares two bools, so this trace is what tells which row failed.
    SCOPED_TRACE(testing::Message()
                 << "terminal " << c.stdout_is_terminal << ", NO_COLOR "
                 << (c.no_color ? c.no_color : "(unset)") << ", TERM "
                 << (c.term ? c.term : "(unset)"));
    EXPECT_EQ(colours_wanted(c.stdout_is_terminal, c.no_color, c.term),
              c.colours);
  }
}

// Null has to be caught before the first character is read; after that only emptiness counts, so
// even "no" refuses.
TEST(ColourRule, NoColorRefusesWhenSetAndNotEmpty) {
  EXPECT_FALSE(no_color_requested(nullptr));
  EXPECT_FALSE(no_color_requested(""));
  EXPECT_TRUE(no_color_requested("1"));
  EXPECT_TRUE(no_color_requested("no"));
}

}  // namespace
}  // namespace platform
