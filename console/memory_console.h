// What tests, fuzzers and benchmarks put in place of the process's streams:
// input and output in memory, and a console over them.
#ifndef RACING_CONSOLE_MEMORY_CONSOLE_H_
#define RACING_CONSOLE_MEMORY_CONSOLE_H_

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "console/console.h"

namespace console {

/// Hands out a copy of fixed bytes, at most `chunk` of them per read, as a
/// pipe might.
class MemoryInput final : public InputSource {
 public:
  explicit MemoryInput(
      std::string_view bytes,
      std::size_t chunk = std::numeric_limits<std::size_t>::max())
      : bytes_(bytes), chunk_(std::max<std::size_t>(chunk, 1)) {}

  std::size_t read(char* buffer, std::size_t size) override {
    ++reads_;
    const std::size_t count = rest().copy(buffer, std::min(size, chunk_));
    next_ += count;
    return count;
  }

  /// The bytes not yet read.
  [[nodiscard]] std::string_view rest() const {
    return std::string_view(bytes_).substr(next_);
  }
  /// How many times `read` was called.
  [[nodiscard]] std::size_t reads() const { return reads_; }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
  std::size_t chunk_;
  std::size_t reads_ = 0;
};

/// Keeps every byte written; can be told to fail from a given write on.
class MemoryOutput final : public OutputSink {
 public:
  explicit MemoryOutput(
      std::size_t failing_write = std::numeric_limits<std::size_t>::max())
      : failing_write_(failing_write) {}

  bool write(std::string_view bytes) override {
    if (writes_++ >= failing_write_) return false;
    bytes_.append(bytes);
    return true;
  }

  /// Everything written so far.
  [[nodiscard]] const std::string& bytes() const { return bytes_; }
  /// How many times `write` was called, failed calls included.
  [[nodiscard]] std::size_t writes() const { return writes_; }

 private:
  std::size_t failing_write_;
  std::size_t writes_ = 0;
  std::string bytes_;
};

/// How a console over memory behaves: at most `chunk` bytes per read, as a
/// pipe might hand them over, and every write from `failing_write` on fails.
struct MemoryConsoleOptions {
  std::size_t chunk = std::numeric_limits<std::size_t>::max();
  std::size_t failing_write = std::numeric_limits<std::size_t>::max();
};

/// A console that reads `replies` and keeps what it writes in `output`.
struct MemoryConsole {
  explicit MemoryConsole(std::string_view replies,
                         MemoryConsoleOptions options = {})
      : input(replies, options.chunk),
        output(options.failing_write),
        console(input, output) {}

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
