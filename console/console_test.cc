/*
 * Checks the console dialogue from both sides: how replies typed as text become 32-bit numbers,
 * and how lines reach the output. Each test builds a MemoryConsole over fixed input, calls the
 * console, then compares the result with what the in-memory input and output recorded, including
 * how often they were called. The reading tests rely on input failure being sticky, so the order
 * of reads within one console matters. Where a test inspects the unread input, it feeds one byte
 * per read, because otherwise read-ahead would hide where parsing stopped.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "console/memory_console.h"

namespace console {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
// Serves twice: as a chunk size it puts no limit on a read, and as a failure index it is one that
// no read reaches.
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

// Replies are read in order from one console. Since failure is sticky, a single index describes
// the flag after every read: false before it, true from it on.
struct ReadCase {
  const char* name;
  std::string_view input;
  std::vector<std::int32_t> replies;  // what successive reads return
  std::size_t first_failed_read;      // index of the read that fails first
};

// A reply's value and its failure are separate: "4" with nothing after it returns 4 but fails at
// read 0, because input ended before anything closed the number. "12.5" gives 12 cleanly, then the
// next read meets the point and fails, hence index 1. The literals with a nul and with \xa0 are
// split so that the digit 1 does not become part of the escape, and the nul case passes its length
// because a plain literal would end at the nul.
const std::vector<ReadCase> kReadCases = {
    {"plain", "7\n", {7, 0}, 1},
    {"every white-space byte", " \t\n\n\v\f\r 42 \n", {42}, kNever},
    {"signs and leading zeros",
     "+7 -7 007 0 -0 5\n",
     {7, -7, 7, 0, 0, 5},
     kNever},
    {"several on one line", "3 4\n", {3, 4, 0}, 2},
    {"crlf line ends", "1\r\n2\r\n", {1, 2, 0}, 2},
    {"letters after digits", "2abc\n3\n", {2, 0, 0}, 1},
    {"decimal point", "12.5\n", {12, 0, 0}, 1},
    {"comma", "1,000\n", {1, 0}, 1},
    {"base prefix", "0x10\n", {0, 0}, 1},
    {"letters", "abc\n5\n", {0, 0}, 0},
    {"lone minus", "-\n5\n", {0, 0}, 0},
    {"lone plus", "+\n", {0}, 0},
    {"sign then space", "- 5\n", {0, 0}, 0},
    {"doubled sign", "--5\n", {0, 0}, 0},
    {"nul byte",
     std::string_view("\0"
                      "1\n",
                      3),
     {0},
     0},
    {"byte above ascii",
     "\xa0"
     "1\n",
     {0},
     0},
    {"largest", "2147483647\n1\n", {kMax, 1}, kNever},
    {"one above largest", "2147483648\n1\n", {kMax, 0}, 0},
    {"smallest", "-2147483648\n1\n", {kMin, 1}, kNever},
    {"one below smallest", "-2147483649\n1\n", {kMin, 0}, 0},
    {"far above", "99999999999999999999999999\n", {kMax}, 0},
    {"far below", "-99999999999999999999999999\n", {kMin}, 0},
    {"out of range then letters", "4294967297x\n", {kMax, 0}, 0},
    {"many leading zeros", "000000000000000000000042\n", {42}, kNever},
    {"empty", "", {0, 0}, 0},
    {"only white space", " \n\t\r\n", {0}, 0},
    {"ends after a digit", "4", {4, 0}, 0},
    {"ends after the largest", "2147483647", {kMax, 0}, 0},
    {"ends after a sign", "-", {0}, 0},
};

void check_reads(const ReadCase& read_case, std::size_t chunk) {
  MemoryConsole memory(read_case.input, {.chunk = chunk});
  for (std::size_t i = 0; i < read_case.replies.size(); ++i) {
    SCOPED_TRACE("read " + std::to_string(i));
    EXPECT_EQ(memory.console.read_choice(), read_case.replies[i]);
    // Checked after every read, so a flag raised too early is caught as well as one raised late.
    EXPECT_EQ(memory.console.input_failed(), i >= read_case.first_failed_read);
  }
}

TEST(ReadChoice, FollowsTheReplyRules) {
  // A pipe may hand the bytes over one at a time; the result must not care.
  for (const std::size_t chunk : {kNever, std::size_t{1}, std::size_t{2}}) {
    for (const ReadCase& read_case : kReadCases) {
      SCOPED_TRACE(std::string(read_case.name) + ", chunk " +
                   std::to_string(chunk));
      check_reads(read_case, chunk);
    }
  }
}

TEST(ReadChoice, AfterAFailureNeverTouchesTheInputAgain) {
  // With one byte per read, only the x has left the input when the first reply fails.
  MemoryConsole memory("x 1 2 3\n", {.chunk = 1});
  EXPECT_EQ(memory.console.read_choice(), 0);
  const std::size_t reads = memory.input.reads();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(memory.console.read_choice(), 0);
  EXPECT_EQ(memory.input.reads(), reads);
  // Nothing was skipped to recover: the bytes after the x are still there.
  EXPECT_EQ(memory.input.rest(), " 1 2 3\n");
}

TEST(ReadChoice, TakesNoMoreInputThanTheReplyNeeds) {
  // On a console the next line is not typed yet: reading it would hang.
  MemoryConsole memory("3\n4\n", {.chunk = 1});
  EXPECT_EQ(memory.console.read_choice(), 3);
  // The line feed was taken to learn that the number had ended, and it waits in the console's
  // buffer, so the input resumes at the 4.
  EXPECT_EQ(memory.input.rest(), "4\n");
}

TEST(ReadChoice, AHugeReplyIsConsumedWhole) {
  std::string digits(5'000'000, '9');
  // The space closes the number, so the failure below comes from the range alone and not from
  // input ending.
  digits.append(" 7\n");
  MemoryConsole memory(digits, {.chunk = 1});
  EXPECT_EQ(memory.console.read_choice(), kMax);
  EXPECT_TRUE(memory.console.input_failed());
  // Every digit went, and the read stopped at the space after them.
  EXPECT_EQ(memory.input.rest(), "7\n");
}

TEST(SayLine, WritesItsPiecesAsOneLineInOneWrite) {
  struct Case {
    const char* name;
    // Captureless lambdas convert to this pointer, which lets one table hold calls with different
    // numbers and types of pieces.
    void (*say)(Console&);
    std::string_view bytes;
  };
  const std::vector<Case> cases = {
      {"text and number",
       [](Console& c) { c.say_line("Masz ", 750, " pieniedzy"); },
       "Masz 750 pieniedzy\n"},
      {"zero", [](Console& c) { c.say_line(0); }, "0\n"},
      {"negative", [](Console& c) { c.say_line(-750); }, "-750\n"},
      {"no grouping", [](Console& c) { c.say_line(1000000); }, "1000000\n"},
      {"most negative", [](Console& c) { c.say_line(kMin); }, "-2147483648\n"},
      {"largest", [](Console& c) { c.say_line(kMax); }, "2147483647\n"},
      {"numbers side by side", [](Console& c) { c.say_line(1, -2, 3); },
       "1-23\n"},
      {"embedded line feeds", [](Console& c) { c.say_line(" a \n b "); },
       " a \n b \n"},
      {"nothing", [](Console& c) { c.say_line(); }, "\n"},
  };
  for (const Case& line_case : cases) {
    SCOPED_TRACE(line_case.name);
    MemoryConsole memory("");
    line_case.say(memory.console);
    EXPECT_EQ(memory.output.bytes(), line_case.bytes);
    EXPECT_EQ(memory.output.writes(), 1U);
  }
}

TEST(SayLine, ALineLongerThanAnyOfTheGamesGoesOutWholeAndInOrder) {
  const std::string text(1500, 'x');
  MemoryConsole memory("");
  // 1500 + 11 + 1500 bytes and the line feed make 3012, which a 512-byte buffer sends as five full
  // writes and one of 452.
  memory.console.say_line(text, kMin, text);
  EXPECT_EQ(memory.output.bytes(), text + "-2147483648" + text + "\n");
  // Nothing longer than a line's buffer is held back or cut.
  EXPECT_GT(memory.output.writes(), 1U);
}

TEST(RingBell, WritesTheBellByteAloneOnItsLine) {
  MemoryConsole memory("");
  memory.console.ring_bell();
  EXPECT_EQ(memory.output.bytes(), "\a\n");
  EXPECT_EQ(memory.output.writes(), 1U);
}

TEST(Output, AFailedWriteStopsAllWritingButNotReading) {
  // Writes count from 0, so "first" succeeds and "second" fails.
  MemoryConsole memory("1 2\n", {.failing_write = 1});
  memory.console.say_line("first");
  memory.console.say_line("second");
  memory.console.ring_bell();
  memory.console.say_line("third");
  EXPECT_EQ(memory.output.bytes(), "first\n");
  // The failed call is counted; the bell and "third" never reach the output.
  EXPECT_EQ(memory.output.writes(), 2U);
  EXPECT_EQ(memory.console.read_choice(), 1);
  EXPECT_EQ(memory.console.read_choice(), 2);
}

}  // namespace
}  // namespace console
