#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/memory_console.h"

namespace app {
namespace {

using console::MemoryOutput;

// An empty status means that a game is to be played. The two texts are kept apart so that an
// answer sent to the wrong stream makes a test fail.
struct Answered {
  std::optional<int> status;
  std::string out;
  std::string err;
};

// `failing_out_write` counts from zero and applies to standard output alone; its default, the
// largest size_t, is a write that no answer reaches. The vector is taken by value, so putting the
// name in front changes only this call's copy.
Answered answer(std::vector<const char*> arguments,
                std::size_t failing_out_write = static_cast<std::size_t>(-1)) {
  arguments.insert(arguments.begin(), "racing-manager");
  MemoryOutput out(failing_out_write);
  MemoryOutput err;
  // The array has no null pointer at its end, so the code under test must stop at argc and not
  // look for a terminator.
  const std::optional<int> status =
      answer_command_line(static_cast<int>(arguments.size()), arguments.data(),
                          {.out = out, .error = err});
  return {status, out.bytes(), err.bytes()};
}

// `argument` is the text as it should appear, with '?' already in place of each unprintable byte,
// since nothing is replaced here.
std::string unknown(std::string_view argument) {
  return "racing-manager: unknown argument '" + std::string(argument) +
         "'\nTry 'racing-manager --help' for more information.\n";
}

// The lines of `text` that would wrap on a plain terminal, or show
// something odd there.
std::vector<std::string> lines_too_long_or_unprintable(
    const std::string& text) {
  std::vector<std::string> bad_lines;
  std::istringstream lines(text);
  // getline drops the newline, so it counts neither towards the 79 characters nor as an
  // unprintable byte.
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > 79 ||
        !std::all_of(line.begin(), line.end(),
                     [](char byte) { return byte >= ' ' && byte <= '~'; })) {
      bad_lines.push_back(line);
    }
  }
  return bad_lines;
}

const std::string kVersionLine =
    std::string("racing-manager ") + RACING_VERSION + "\n";

TEST(CommandLine, NoArgumentPlaysAGameAndWritesNothing) {
  // With argc at 0 even argv[0] is null, so the count has to be tested before any entry is read.
  for (int argc : {0, 1}) {
    std::array<const char*, 2> argv = {"racing-manager", nullptr};
    if (argc == 0) argv[0] = nullptr;
    MemoryOutput out;
    MemoryOutput err;
    EXPECT_EQ(
        answer_command_line(argc, argv.data(), {.out = out, .error = err}),
        std::nullopt)
        << argc;
    EXPECT_EQ(out.writes() + err.writes(), 0U) << argc;
  }
  // The end of the options and nothing after it is no argument either.
  const Answered ended = answer({"--"});
  EXPECT_EQ(ended.status, std::nullopt);
  EXPECT_EQ(ended.out + ended.err, "");
}

TEST(CommandLine, EachArgumentAnswersWithoutAGame) {
  struct Case {
    std::vector<const char*> arguments;
    int status;
    std::string out;  // "HELP": the help text, checked below
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--version"}, 0, kVersionLine, ""},
      {{"-V"}, 0, kVersionLine, ""},
      {{"--help"}, 0, "HELP", ""},
      {{"-h"}, 0, "HELP", ""},
      // The first argument decides, as options are read in order.
      {{"--help", "--bogus"}, 0, "HELP", ""},
      {{"-V", "-h"}, 0, kVersionLine, ""},
      {{"--bogus", "--help"}, 2, "", unknown("--bogus")},
      {{"--bogus"}, 2, "", unknown("--bogus")},
      {{"foo"}, 2, "", unknown("foo")},
      {{"-x"}, 2, "", unknown("-x")},
      {{""}, 2, "", unknown("")},
      {{"-"}, 2, "", unknown("-")},
      // After `--` every argument is an operand, and the game takes none.
      {{"--", "--help"}, 2, "", unknown("--help")},
      {{"--", "foo"}, 2, "", unknown("foo")},
      {{"--", "--"}, 2, "", unknown("--")},
      {{"--", ""}, 2, "", unknown("")},
      {{"--help", "--"}, 0, "HELP", ""},
      {{"---"}, 2, "", unknown("---")},
      {{"--HELP"}, 2, "", unknown("--HELP")},
      {{"--help=yes"}, 2, "", unknown("--help=yes")},
      {{"-hV"}, 2, "", unknown("-hV")},
      {{"--vers"}, 2, "", unknown("--vers")},
      {{"-v"}, 2, "", unknown("-v")},
      // Nothing from the command line reaches the terminal as a control.
      {{"\x1b[31mred\a"}, 2, "", unknown("?[31mred?")},
      {{"\xc3\xb3\t\x7f"}, 2, "", unknown("????")},
  };
  // The "HELP" rows are compared with this one answer, so -h must match --help byte for byte.
  const Answered help = answer({"--help"});
  for (const Case& c : cases) {
    std::ostringstream name;
    for (const char* argument : c.arguments) name << " '" << argument << "'";
    SCOPED_TRACE(name.str());
    const Answered got = answer(c.arguments);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.out, c.out == "HELP" ? help.out : c.out);
    EXPECT_EQ(got.err, c.err);
  }
}

TEST(CommandLine, HelpOpensWithTheUsageAndNamesEveryOption) {
  const Answered help = answer({"--help"});
  ASSERT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: racing-manager [OPTION]\n"))
      << help.out;
  // Every option the command line takes has its line, both names on it.
  for (const std::string_view names : {"-h, --help", "-V, --version"}) {
    // The newline and two spaces tie the names to the start of a line, and the space after them
    // rejects a longer name that merely begins the same way.
    EXPECT_NE(help.out.find("\n  " + std::string(names) + " "),
              std::string::npos)
        << names;
  }
}

TEST(CommandLine, HelpEndsWithTheManualAndHasOnlyShortLines) {
  const Answered help = answer({"--help"});
  ASSERT_EQ(help.status, 0);
  // Its last line points to the manual; the package tests find it there.
  ASSERT_TRUE(help.out.ends_with('\n'));
  // The search starts at size - 2 to step over the final newline. In "a\nbc\n", of size 5, it
  // starts at 3, finds the newline at 1 and leaves "bc\n".
  const std::string last =
      help.out.substr(help.out.rfind('\n', help.out.size() - 2) + 1);
  EXPECT_TRUE(last.starts_with("Full documentation: ")) << last;
  EXPECT_EQ(lines_too_long_or_unprintable(help.out),
            std::vector<std::string>{});
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenLeavesItsReportToTheEnd) {
  // Whether the failure lost anything, or met a reader that wanted no more,
  // is the streams' to say, as for a game: finish_game reports it.
  for (const char* argument : {"--help", "--version"}) {
    SCOPED_TRACE(argument);
    const Answered got = answer({argument}, 0);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "");
  }
}

TEST(FinishGame, EachFailureIsSaidOnceWithItsReasonAndFailsTheGame) {
  struct Case {
    std::string_view read_failure;
    std::string_view write_failure;
    int status;
    std::string_view err;
  };
  constexpr std::array kCases{
      Case{"", "", 0, ""},
      Case{"", "No space left on device", 1,
           "racing-manager: write error: No space left on device\n"},
      Case{"", "Bad file descriptor", 1,
           "racing-manager: write error: Bad file descriptor\n"},
      Case{"Is a directory", "", 1,
           "racing-manager: read error: Is a directory\n"},
      Case{"Bad file descriptor", "No space left on device", 1,
           "racing-manager: read error: Bad file descriptor\n"
           "racing-manager: write error: No space left on device\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "read '" << c.read_failure
                                    << "', write '" << c.write_failure << "'");
    MemoryOutput err;
    EXPECT_EQ(finish_game(c.read_failure, c.write_failure, err), c.status);
    EXPECT_EQ(err.bytes(), c.err);
  }
}

}  // namespace
}  // namespace app
