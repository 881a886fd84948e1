// Windows: the C runtime's descriptors stay in text mode, so a line feed
// reaches the console as CR LF, CR LF typed reads as a line feed and Ctrl-Z
// ends input. The colours are set through the console's own calls: handing a
// colour command to the command interpreter would run whichever cmd.exe the
// environment finds, even one lying beside the game in a download folder.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "platform/colour_rule.h"
#include "platform/end_of_game.h"
#include "platform/reader_gone_rule.h"
#include "platform/standard_streams.h"

namespace platform {
namespace {

// The rule's numbers are the system's.
static_assert(kBrokenPipe == ERROR_BROKEN_PIPE);
static_assert(kPipeBeingClosed == ERROR_NO_DATA);
static_assert(kPipeNotConnected == ERROR_PIPE_NOT_CONNECTED);

constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;
// Background 2 (green), text f (bright white): the attribute of the
// interpreter's "color 2f".
constexpr WORD kGameColours = 0x2F;

// The system handle under a C runtime descriptor, which is what the game
// reads and writes, whatever the process's standard handles say.
HANDLE handle_of(int descriptor) {
  // The runtime hands the handle over as an integer.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
  return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
}

bool write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto chunk =
        static_cast<unsigned>(bytes.size() > INT_MAX ? INT_MAX : bytes.size());
    const int count = ::_write(descriptor, bytes.data(), chunk);
    if (count == 0) errno = EIO;
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

}  // namespace

StandardStreams::StandardStreams() {
  // Text mode is the C runtime's default; setting it says so, and holds even
  // where a start-up option would have made the default binary.
  static_cast<void>(::_setmode(kStdin, _O_TEXT));
  static_cast<void>(::_setmode(kStdout, _O_TEXT));
}

std::size_t StandardStreams::read_some(char* buffer, std::size_t size) {
  const int count = ::_read(
      kStdin, buffer, static_cast<unsigned>(size > INT_MAX ? INT_MAX : size));
  if (count >= 0) return static_cast<std::size_t>(count);
  // The runtime gives a pipe whose writer has gone as the end of input.
  if (input_error_ == 0) input_error_ = errno;
  return 0;
}

bool StandardStreams::write(std::string_view bytes) {
  if (write_all(kStdout, bytes)) return true;
  // A reader that has gone wanted no more; anything else lost what the
  // player meant to keep.
  if (!windows_reader_gone(errno, _doserrno) && output_error_ == 0) {
    output_error_ = errno;
  }
  return false;
}

void StandardStreams::write_standard_error(std::string_view bytes) {
  static_cast<void>(write_all(kStderr, bytes));
}

void StandardStreams::set_console_colours() {
  // A Windows console has no TERM to consult; NO_COLOR holds everywhere.
  if (no_color_requested(std::getenv("NO_COLOR"))) return;
  // Only a console has a screen buffer; the NUL device, a file or a pipe has
  // none and is left alone.
  HANDLE output = handle_of(kStdout);
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (::GetConsoleScreenBufferInfo(output, &screen) == 0) return;
  // The whole buffer, what is already on it included, as the interpreter's
  // colour command does; the colours stay after the game, as theirs do.
  const DWORD cells =
      static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
  DWORD coloured = 0;
  static_cast<void>(::FillConsoleOutputAttribute(output, kGameColours, cells,
                                                 COORD{0, 0}, &coloured));
  static_cast<void>(::SetConsoleTextAttribute(output, kGameColours));
}

void StandardStreams::end_game() {
  HANDLE input = handle_of(kStdin);
  HANDLE output = handle_of(kStdout);
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  // Room for more than one: any count above 1 says the same.
  std::array<DWORD, 4> processes{};
  const ConsoleAtEnd console{
      ::GetConsoleProcessList(processes.data(),
                              static_cast<DWORD>(processes.size())),
      ::GetConsoleMode(input, &mode) != 0,
      ::GetConsoleScreenBufferInfo(output, &screen) != 0, input_ended_};
  if (!waits_for_enter(console)) return;

  if (!write(kPressEnterToQuit) || !write("\n")) return;
  // Keys pressed before the line appeared were meant for the game, not for
  // this wait; what was left of the last reply's line is in the console's
  // read-ahead buffer, which this read does not look at.
  static_cast<void>(::FlushConsoleInputBuffer(input));
  std::array<char, 256> line{};
  for (;;) {
    const std::size_t count = read(line.data(), line.size());
    if (count == 0) return;
    if (std::string_view(line.data(), count).find('\n') !=
        std::string_view::npos) {
      return;
    }
  }
}

}  // namespace platform
