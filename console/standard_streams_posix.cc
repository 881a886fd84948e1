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

void StandardStreams::write_error(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(STDERR_FILENO, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

void StandardStreams::set_console_colours() {
  colours_set_ = ::isatty(STDOUT_FILENO) == 1;
  if (colours_set_) static_cast<void>(write(kGameColours));
}

void StandardStreams::end_game(bool /*input_failed*/) {
  if (colours_set_) static_cast<void>(write(kResetColours));
}

}  // namespace console
