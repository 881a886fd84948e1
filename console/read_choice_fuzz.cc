// Fuzzes read_choice against a plain model of the reply rules: the same
// values, the same sticky failure, and the same first unconsumed byte, on
// any bytes, handed over in chunks of any size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "console/memory_console.h"

namespace {

// The reply rules written the slow, obvious way, over the whole input.
class ReplyModel {
 public:
  explicit ReplyModel(std::string_view bytes) : bytes_(bytes) {}

  std::int32_t read() {
    if (failed_) return 0;
    while (pos_ < bytes_.size() && is_space(bytes_[pos_])) ++pos_;
    if (pos_ == bytes_.size()) return fail(0);
    const bool negative = bytes_[pos_] == '-';
    if (bytes_[pos_] == '-' || bytes_[pos_] == '+') ++pos_;
    const std::size_t first_digit = pos_;
    // Anything above 2^31 saturates; 2^40 keeps far from overflow.
    std::int64_t value = 0;
    while (pos_ < bytes_.size() && bytes_[pos_] >= '0' && bytes_[pos_] <= '9') {
      value = value * 10 + (bytes_[pos_] - '0');
      if (value > (std::int64_t{1} << 40)) value = std::int64_t{1} << 40;
      ++pos_;
    }
    if (pos_ == first_digit) return fail(0);
    if (pos_ == bytes_.size()) failed_ = true;
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) {
      return fail(std::numeric_limits<std::int32_t>::max());
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
      return fail(std::numeric_limits<std::int32_t>::min());
    }
    return static_cast<std::int32_t>(value);
  }

  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] std::size_t pos() const { return pos_; }

 private:
  static bool is_space(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' ||
           byte == '\f' || byte == '\r';
  }
  std::int32_t fail(std::int32_t value) {
    failed_ = true;
    return value;
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks how the bytes arrive: 1 byte per read at the
  // slowest, so that read-ahead can be seen exactly.
  const std::size_t chunk = data[0] % 4 == 0 ? 1 : data[0];
  // libFuzzer hands over bytes; the game reads chars.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1,
                               size - 1);

  console::MemoryConsole memory(bytes, {.chunk = chunk});
  ReplyModel model(bytes);
  // Every read consumes at least one byte until input fails, so this many
  // reads always reach the failure, and then some.
  for (std::size_t i = 0; i <= bytes.size() + 2; ++i) {
    const std::size_t reads_before = memory.input.reads();
    const bool failed_before = memory.console.input_failed();
    check(memory.console.read_choice() == model.read());
    check(memory.console.input_failed() == model.failed());
    if (failed_before) check(memory.input.reads() == reads_before);
    if (chunk == 1 && !failed_before) {
      // Read so far: everything consumed, plus the one byte looked at.
      const std::size_t taken = bytes.size() - memory.input.rest().size();
      check(taken == std::min(model.pos() + 1, bytes.size()));
    }
  }
  return 0;
}
