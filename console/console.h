// The console dialogue: every line the game writes and every reply it reads
// pass through one Console, which sits over an input source and an output
// sink so that tests can put memory in place of the process's streams.
#ifndef RACING_CONSOLE_CONSOLE_H_
#define RACING_CONSOLE_CONSOLE_H_

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

/// Where the replies come from.
class InputSource {
 public:
  /// Reads up to `size` bytes into `buffer`; 0 means input has ended or
  /// cannot be read any more.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;

 protected:
  // Never owned through this interface, so no virtual destructor is needed.
  ~InputSource() = default;
};

/// Where the lines go.
class OutputSink {
 public:
  /// Writes all of `bytes` at once; false when they could not all be written.
  virtual bool write(std::string_view bytes) = 0;

 protected:
  ~OutputSink() = default;
};

/// The bell line's only byte: on a console it sounds and shows nothing.
inline constexpr std::string_view kBell = "\a";

/// One piece of a line: a text, or a signed 32-bit whole number.
template <typename T>
concept LinePiece = std::convertible_to<const T&, std::string_view> ||
    std::same_as<T, std::int32_t>;

/// The game's only way in and out.
class Console {
 public:
  Console(InputSource& input, OutputSink& output);

  // It keeps the streams' state and a read-ahead buffer: one per stream.
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  Console(Console&&) = delete;
  Console& operator=(Console&&) = delete;
  ~Console() = default;

  /// Writes `pieces` in order, numbers in plain decimal, then a line feed,
  /// in one write for any line of the game's.
  template <LinePiece... Pieces>
  void say_line(const Pieces&... pieces) {
    line_length_ = 0;
    (append(pieces), ...);
    append(std::string_view("\n"));
    emit(std::string_view(line_.data(), line_length_));
  }

  void ring_bell();

  /// Reads one reply as a signed 32-bit whole number; 0 and a sticky
  /// failure when no number can be read, the nearest limit when it is
  /// out of range.
  std::int32_t read_choice();

  /// True once a read has failed; never cleared.
  [[nodiscard]] bool input_failed() const { return input_failed_; }

 private:
  void append(std::string_view text) {
    // Every line of the game's fits; only a longer one takes the slow road.
    if (text.size() > line_.size() - line_length_) {
      append_in_parts(text);
      return;
    }
    std::char_traits<char>::copy(line_.data() + line_length_, text.data(),
                                 text.size());
    line_length_ += text.size();
  }
  void append_in_parts(std::string_view text);
  void append(std::int32_t number);
  void emit(std::string_view bytes);

  /// The next byte without consuming it; false when input has ended.
  bool peek(char& byte);

  InputSource& input_;
  OutputSink& output_;
  bool input_failed_ = false;
  bool output_failed_ = false;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  std::size_t line_length_ = 0;
  // Holds any line of the game's, the invitation being the longest; a longer
  // one goes out in more than one write rather than being cut.
  std::array<char, 512> line_;
  // Big enough that a redirected file is read in few system calls; left
  // uninitialised, since only bytes that were read are ever looked at, so a
  // short game touches one page of it.
  std::array<char, std::size_t{64} * 1024> buffer_;
};

}  // namespace console

#endif  // RACING_CONSOLE_CONSOLE_H_
