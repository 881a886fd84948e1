// The process's own standard input and output, as the platform gives them,
// and the terminal around them: its colours and what it needs at the end.
#ifndef RACING_PLATFORM_STANDARD_STREAMS_H_
#define RACING_PLATFORM_STANDARD_STREAMS_H_

#include <cstddef>
#include <cstring>
#include <string_view>

#include "console/console.h"

namespace platform {

/// Standard input and output in text mode, and the terminal they belong to.
/// One per process; each platform has its own file for it.
class StandardStreams final : public console::InputSource,
                              public console::OutputSink {
 public:
  /// Prepares the streams for the game.
  StandardStreams();

  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;
  StandardStreams(StandardStreams&&) = delete;
  StandardStreams& operator=(StandardStreams&&) = delete;
  ~StandardStreams() = default;

  /// Reads what the platform has, and records when there is no more.
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t count = read_some(buffer, size);
    if (count == 0) input_ended_ = true;
    return count;
  }
  bool write(std::string_view bytes) override;

  /// Writes to standard error, which only the command line's usage errors
  /// use.
  static void write_standard_error(std::string_view bytes);

  /// Shows the game in its colours, bright white on green, where the
  /// platform can: a console from now on, a terminal line by line, each
  /// line giving the terminal its own colours back. Called once, before
  /// the first line.
  void set_console_colours();

  /// Does what the platform needs once the farewell line is out, such as
  /// keeping a console window that closes with the game open until Enter.
  void end_game();

  /// The system's reason why some of the game's output could not be
  /// written; empty when it all was, or when all that went wrong was a
  /// reader that had gone away, which wanted no more of it.
  [[nodiscard]] std::string_view write_failure() const {
    return reason(output_error_);
  }

  /// The system's reason why standard input could not be read to its end,
  /// which lost every later reply; empty when it was, or when all that
  /// went wrong was a terminal that had become someone else's.
  [[nodiscard]] std::string_view read_failure() const {
    return reason(input_error_);
  }

 private:
  // Up to `size` bytes of standard input; 0 once it has ended or cannot be
  // read.
  std::size_t read_some(char* buffer, std::size_t size);

  static std::string_view reason(int error) {
    // Only the game's one thread asks, once, at its end.
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    return error == 0 ? std::string_view() : std::strerror(error);
  }

  // The error of standard output's first write that failed, and of
  // standard input's read that failed, in the platform's numbers; 0 for
  // none, as ever on the page, whose streams cannot fail.
  int output_error_ = 0;
  int input_error_ = 0;
  // Standard input has ended: a read found nothing more to come, which a
  // console that could still answer must be told apart from.
  bool input_ended_ = false;
};

/// Standard error as a sink, for the command line's answers; a failure
/// there has nowhere to be reported.
class StandardError final : public console::OutputSink {
 public:
  bool write(std::string_view bytes) override {
    StandardStreams::write_standard_error(bytes);
    return true;
  }
};

}  // namespace platform

#endif  // RACING_PLATFORM_STANDARD_STREAMS_H_
