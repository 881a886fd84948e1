// The command line: a game when there is no argument; otherwise the answers
// a GNU program gives, before any game starts.
#ifndef RACING_APP_COMMAND_LINE_H_
#define RACING_APP_COMMAND_LINE_H_

#include <optional>
#include <string_view>

#include "console/console.h"

namespace app {

/// Exit statuses of the command line's answers.
inline constexpr int kStatusIoError = 1;
inline constexpr int kStatusUsageError = 2;

/// Where the command line's answers go.
struct AnswerStreams {
  console::OutputSink& out;    // the help and the version
  console::OutputSink& error;  // usage and write errors
};

/// Answers the command line `argv` of `argc` entries, the program's name
/// first: nothing when a game is to be played (no argument); otherwise the
/// first argument decides and the answer is written. Returns a usage
/// error's status, or 0 for an answer on `streams.out`, whose failure to be
/// written, as a game's, finish_game reports.
std::optional<int> answer_command_line(int argc, const char* const* argv,
                                       const AnswerStreams& streams);

/// The exit status of a game, or of an answer, that has been played out: 0,
/// or kStatusIoError once each of `read_failure` and `write_failure`, the
/// system's reasons why its input could not be read to its end and why
/// some of its output could not be written, has been said on `error`. A
/// reader that has gone, which wanted no more, is no failure.
int finish_game(std::string_view read_failure, std::string_view write_failure,
                console::OutputSink& error);

}  // namespace app

#endif  // RACING_APP_COMMAND_LINE_H_
