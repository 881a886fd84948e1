// A console over memory, for tests, fuzzing and benchmarks.
#ifndef RACING_CONSOLE_MEMORY_CONSOLE_H_
#define RACING_CONSOLE_MEMORY_CONSOLE_H_

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/memory_streams.h"

namespace console {

/// A console that reads `replies` and keeps what it writes in `output`.
struct MemoryConsole {
  explicit MemoryConsole(
      std::string_view replies,
      std::size_t chunk = std::numeric_limits<std::size_t>::max(),
      std::size_t failing_write = std::numeric_limits<std::size_t>::max())
      : input(replies, chunk), output(failing_write), console(input, output) {}

  MemoryInput input;
  MemoryOutput output;
  Console console;
};

/// The bytes of `texts` said as lines, each followed by a line feed.
inline std::string lines(std::initializer_list<std::string_view> texts) {
  std::string bytes;
  for (const std::string_view text : texts) {
    bytes.append(text);
    bytes.push_back('\n');
  }
  return bytes;
}

}  // namespace console

#endif  // RACING_CONSOLE_MEMORY_CONSOLE_H_
