// POSIX: plain file descriptors, and colours by ANSI escape sequences, only
// when standard output is a terminal, so a redirected transcript stays clean.
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "console/standard_streams.h"

namespace console {
namespace {

constexpr std::string_view kGameColours = "\x1b[97;42m";
constexpr std::string_view kResetColours = "\x1b[0m";

}  // namespace

StandardStreams::StandardStreams() {
  // A reader that goes away must not kill the game: the write fails instead,
  // and the game plays on to its end without writing.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
}

std::size_t StandardStreams::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return 0;
  }
}

bool StandardStreams::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

std::string_view StandardStreams::set_colours() {
  colours_set_ = ::isatty(STDOUT_FILENO) == 1;
  return colours_set_ ? kGameColours : std::string_view{};
}

std::string_view StandardStreams::restore_colours() {
  return colours_set_ ? kResetColours : std::string_view{};
}

}  // namespace console
