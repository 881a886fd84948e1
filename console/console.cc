#include "console/console.h"

#include <algorithm>
#include <limits>

namespace console {
namespace {

// Enough for -2147483648.
constexpr std::size_t kMaxNumberLength = 11;
constexpr std::uint32_t kMaxMagnitude = 2147483647U;
constexpr std::uint32_t kMinMagnitude = 2147483648U;

constexpr bool is_white_space(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' ||
         byte == '\f' || byte == '\r';
}

constexpr bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

// The buffers are left uninitialised on purpose; see their declarations.
// NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
Console::Console(InputSource& input, OutputSink& output)
    : input_(input), output_(output) {}

void Console::ring_bell() { say_line(kBell); }

void Console::append_in_parts(std::string_view text) {
  while (!text.empty()) {
    if (line_length_ == line_.size()) {
      emit(std::string_view(line_.data(), line_length_));
      line_length_ = 0;
    }
    const std::size_t count =
        std::min(text.size(), line_.size() - line_length_);
    std::char_traits<char>::copy(line_.data() + line_length_, text.data(),
                                 count);
    line_length_ += count;
    text.remove_prefix(count);
  }
}

void Console::append(std::int32_t number) {
  // Digits from the last; not std::to_chars, which libc++ keeps in its
  // compiled library, so that the game links against a C library alone.
  std::array<char, kMaxNumberLength> digits{};
  std::size_t first = digits.size();
  // Unsigned, so that the most negative number has a magnitude too.
  auto magnitude = static_cast<std::uint32_t>(number);
  if (number < 0) magnitude = 0U - magnitude;
  do {
    digits[--first] = static_cast<char>('0' + magnitude % 10U);
    magnitude /= 10U;
  } while (magnitude != 0U);
  if (number < 0) digits[--first] = '-';
  append(std::string_view(digits.data() + first, digits.size() - first));
}

void Console::emit(std::string_view bytes) {
  // After one failed write the rest would only be lost too, or worse,
  // arrive with a gap; so nothing more is written.
  if (output_failed_ || bytes.empty()) return;
  if (!output_.write(bytes)) output_failed_ = true;
}

bool Console::peek(char& byte) {
  if (next_ == end_) {
    next_ = 0;
    end_ = input_.read(buffer_.data(), buffer_.size());
    if (end_ == 0) return false;
  }
  byte = buffer_[next_];
  return true;
}

std::int32_t Console::read_choice() {
  if (input_failed_) return 0;
  // Every line was written whole when it was said, so nothing waits to be
  // flushed before the player answers.

  char byte = 0;
  for (;;) {
    if (!peek(byte)) {
      input_failed_ = true;
      return 0;
    }
    if (!is_white_space(byte)) break;
    ++next_;
  }

  const bool negative = byte == '-';
  if (byte == '-' || byte == '+') ++next_;
  const std::uint32_t limit = negative ? kMinMagnitude : kMaxMagnitude;

  // The digits are consumed however many there are; the value saturates at
  // the limit, so memory and time stay bounded by the reply's length alone.
  std::uint32_t magnitude = 0;
  bool any_digit = false;
  bool out_of_range = false;
  bool ended = false;
  for (;;) {
    if (!peek(byte)) {
      ended = true;
      break;
    }
    if (!is_digit(byte)) break;
    ++next_;
    any_digit = true;
    const auto digit = static_cast<std::uint32_t>(byte - '0');
    if (out_of_range || magnitude > (limit - digit) / 10U) {
      out_of_range = true;
    } else {
      magnitude = magnitude * 10U + digit;
    }
  }

  if (!any_digit || ended || out_of_range) input_failed_ = true;
  if (!any_digit) return 0;
  if (out_of_range) {
    return negative ? std::numeric_limits<std::int32_t>::min()
                    : std::numeric_limits<std::int32_t>::max();
  }
  // Conversion to a signed type wraps modulo 2^32, so 2147483648 negated
  // lands exactly on the most negative value.
  return negative ? static_cast<std::int32_t>(0U - magnitude)
                  : static_cast<std::int32_t>(magnitude);
}

}  // namespace console
