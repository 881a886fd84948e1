// POSIX: plain file descriptors, as the parent handed them over, and
// colours by ANSI escape sequences only where the terminal and the user's
// environment allow them, so that a redirected transcript stays clean.
//
// The terminal has its own colours whenever the game is not writing: each
// line carries the game's colours and gives the terminal its own back in
// the same write, so that a stop, a kill or the end, whenever it comes
// between two writes, finds nothing to put right. The one moment left is a
// line that the terminal takes only in part, as one whose output is full
// does (a slow link, a reader that reads slowly): its colours are out and
// their reset is not. So the signals that end or stop the game wait while
// a line goes out (SignalsHeld) and take effect once it is whole. A line is
// begun only once the terminal has room, and that wait lets them through,
// so that a terminal paused with Ctrl-S holds no signal back. Only SIGKILL
// and SIGSTOP, which nothing can hold back, can still find a line cut.
//
// A hang-up, or the death of the shell that shares the terminal, ends the
// terminal's part of the game: it gets nothing more from the game and gives
// it nothing more, while a file or a pipe keeps every line.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/colour_rule.h"
#include "platform/signal_actions_posix.h"
#include "platform/standard_input_posix.h"
#include "platform/standard_streams.h"
#include "platform/terminal_colours.h"

namespace platform {
namespace {

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
// Whether each stream is a terminal, as it was when the game started, and
// whether the lines written are in the game's colours.
bool input_is_terminal = false;
bool output_is_terminal = false;
bool colours_on = false;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

bool terminal_hung_up(bool is_terminal) { return is_terminal && hung_up(); }

// Writes all of `bytes`; false with errno set when it cannot, or once a
// hung-up terminal is the output.
bool write_all(int fd, std::string_view bytes, bool to_terminal) {
  while (!bytes.empty()) {
    if (terminal_hung_up(to_terminal)) {
      errno = EIO;
      return false;
    }
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
      continue;
    }
    // Nothing written and no error would only repeat: a failure too.
    if (count == 0) {
      errno = EIO;
      return false;
    }
    const bool retry =
        errno == EINTR || (would_block(errno) && wait_until_ready(fd, POLLOUT));
    if (!retry) return false;
  }
  return true;
}

// Whether a write failed with `error` because no one reads the output any
// more: a pipe whose reader has gone (`| head`), a connection its reader
// closed with bytes unread, or a terminal that has hung up, which answers
// every request with EIO. Such a reader wanted no more; any other failure
// lost what the player meant to keep.
bool reader_gone(int error) {
  // Not isatty, which some C libraries answer with an error of their own.
  termios settings{};
  return error == EPIPE || error == ECONNRESET ||
         (error == EIO && ::tcgetattr(STDOUT_FILENO, &settings) != 0 &&
          errno == EIO);
}

// The most of a line put in one coloured write; a longer one, which no
// line of the game's is, goes out in pieces, each coloured.
constexpr std::size_t kMostOfALine = 512;
constexpr std::size_t kColouredRoom = kMostOfALine + kGameColours.size() +
                                      kEraseRow.size() + kResetColours.size() +
                                      1;

// `piece`, a line or a piece of one, as the terminal receives it: the
// game's colours, the rest of the row erased in them so that the whole row
// is green, the text, the terminal's own colours, and the line feed if it
// has one. The row is erased before the text: after a text that reaches the
// row's last column, an erase takes that column's character too on many
// terminals (xterm, the Linux console).
std::string_view coloured(std::string_view piece,
                          std::array<char, kColouredRoom>& room) {
  const bool line_feed = !piece.empty() && piece.back() == '\n';
  if (line_feed) piece.remove_suffix(1);
  char* end = room.data();
  for (const std::string_view part :
       {kGameColours, kEraseRow, piece, kResetColours}) {
    end = std::copy(part.begin(), part.end(), end);
  }
  if (line_feed) *end++ = '\n';
  return {room.data(), static_cast<std::size_t>(end - room.data())};
}

// Waits until the terminal takes bytes again, as the signals allow; ends
// at once at a hang-up, which the write then meets.
bool wait_for_room() {
  pollfd entry{.fd = STDOUT_FILENO, .events = POLLOUT, .revents = 0};
  while (!hung_up()) {
    if (::poll(&entry, 1, -1) > 0) return true;
    if (errno != EINTR) return false;
  }
  return true;
}

bool write_coloured(std::string_view bytes) {
  std::array<char, kColouredRoom> room{};
  while (!bytes.empty()) {
    const std::size_t line_end = bytes.find('\n');
    const std::size_t size = std::min(
        line_end == std::string_view::npos ? bytes.size() : line_end + 1,
        kMostOfALine);
    const std::string_view line = coloured(bytes.substr(0, size), room);
    if (!wait_for_room()) return false;
    const SignalsHeld out(Held::kWhileLineGoesOut);
    if (!write_all(STDOUT_FILENO, line, true)) return false;
    bytes.remove_prefix(size);
  }
  return true;
}

}  // namespace

StandardStreams::StandardStreams() {
  set_signal_actions();
  input_is_terminal = ::isatty(STDIN_FILENO) == 1;
  output_is_terminal = ::isatty(STDOUT_FILENO) == 1;
  watch_parent(input_is_terminal, output_is_terminal);
}

// A member, as on every platform, though POSIX keeps its state beside it.
std::size_t StandardStreams::read_some(char* buffer, std::size_t size) {
  const ssize_t count = input_is_terminal ? read_terminal(buffer, size)
                                          : read_stream(buffer, size);
  if (count >= 0) return static_cast<std::size_t>(count);
  // A terminal that refuses a read has become someone else's.
  if (input_is_terminal && errno == EIO) {
    note_hang_up();
  } else if (input_error_ == 0) {
    input_error_ = errno;
  }
  return 0;
}

bool StandardStreams::write(std::string_view bytes) {
  if (colours_on ? write_coloured(bytes)
                 : write_all(STDOUT_FILENO, bytes, output_is_terminal)) {
    return true;
  }
  // Lost as to a reader that has gone.
  if (terminal_hung_up(output_is_terminal)) return false;
  const int error = errno;
  if (!reader_gone(error) && output_error_ == 0) output_error_ = error;
  return false;
}

void StandardStreams::write_standard_error(std::string_view bytes) {
  static_cast<void>(write_all(STDERR_FILENO, bytes, false));
}

// A member, as on every platform, though POSIX keeps its state beside it.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
void StandardStreams::set_console_colours() {
  colours_on = colours_wanted(output_is_terminal, std::getenv("NO_COLOR"),
                              std::getenv("TERM"));
}

// Each line gave the terminal its own colours back already.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
void StandardStreams::end_game() {}

}  // namespace platform
