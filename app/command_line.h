// The command line: a game when there is no argument; otherwise the answers
// a GNU program gives, before any game starts.
#ifndef RACING_APP_COMMAND_LINE_H_
#define RACING_APP_COMMAND_LINE_H_

#include <optional>
#include <string_view>

#include "console/console.h"

namespace app {

/// Exit statuses of the command line's answers.
inline constexpr int kStatusWriteError = 1;
inline constexpr int kStatusUsageError = 2;

/// Where the command line's answers go.
struct AnswerStreams {
  console::OutputSink& out;    // the help and the version
  console::OutputSink& error;  // usage and write errors
};

/// Answers the command line `argv` of `argc` entries, the program's name
/// first: nothing when a game is to be played (no argument); otherwise the
/// first argument decides, the answer is written and the exit status is
/// returned.
std::optional<int> answer_command_line(int argc, const char* const* argv,
                                       const AnswerStreams& streams);

/// The exit status of a game that has been played: 0, or kStatusWriteError
/// once `write_failure`, the system's reason why some of its output could
/// not be written, has been said on `error`.
int finish_game(std::string_view write_failure, console::OutputSink& error);

}  // namespace app

#endif  // RACING_APP_COMMAND_LINE_H_
