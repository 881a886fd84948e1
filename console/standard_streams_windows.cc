// Windows: the C runtime's descriptors stay in text mode, so a line feed
// reaches the console as CR LF, CR LF typed reads as a line feed and Ctrl-Z
// ends input; the colours come from the command interpreter's colour command.
#include <fcntl.h>
#include <io.h>

#include <climits>
#include <cstdlib>

#include "console/standard_streams.h"

namespace console {
namespace {

constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;
// A fixed command line, never built from anything the player typed.
constexpr const char* kColourCommand = "Color 2f";

}  // namespace

StandardStreams::StandardStreams() {
  // Text mode is the C runtime's default; setting it says so, and holds even
  // where a start-up option would have made the default binary.
  static_cast<void>(::_setmode(kStdin, _O_TEXT));
  static_cast<void>(::_setmode(kStdout, _O_TEXT));
}

std::size_t StandardStreams::read(char* buffer, std::size_t size) {
  const int count = ::_read(
      kStdin, buffer, static_cast<unsigned>(size > INT_MAX ? INT_MAX : size));
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

bool StandardStreams::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto chunk =
        static_cast<unsigned>(bytes.size() > INT_MAX ? INT_MAX : bytes.size());
    const int count = ::_write(kStdout, bytes.data(), chunk);
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

void StandardStreams::write_error(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto chunk =
        static_cast<unsigned>(bytes.size() > INT_MAX ? INT_MAX : bytes.size());
    const int count = ::_write(kStderr, bytes.data(), chunk);
    if (count <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

void StandardStreams::set_console_colours() {
  // Only a console window has colours to set; a redirected run starts no
  // command interpreter at all.
  colours_set_ = ::_isatty(kStdout) != 0;
  if (colours_set_) static_cast<void>(std::system(kColourCommand));
}

// The colour command's colours stay with the console window, as they always
// have on Windows.
void StandardStreams::end_game(bool /*input_failed*/) {}

}  // namespace console
