// The process's own standard input and output, as the platform gives them.
#ifndef RACING_CONSOLE_STANDARD_STREAMS_H_
#define RACING_CONSOLE_STANDARD_STREAMS_H_

#include <cstddef>
#include <string_view>

#include "console/console.h"

namespace console {

/// Standard input and output in text mode, and the console's colours.
/// One per process; each platform has its own file for it.
class StandardStreams final : public InputSource,
                              public OutputSink,
                              public ColourControl {
 public:
  /// Prepares the streams for the game.
  StandardStreams();

  std::size_t read(char* buffer, std::size_t size) override;
  bool write(std::string_view bytes) override;
  std::string_view set_colours() override;
  std::string_view restore_colours() override;

 private:
  bool colours_set_ = false;
};

}  // namespace console

#endif  // RACING_CONSOLE_STANDARD_STREAMS_H_
