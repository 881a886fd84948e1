#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace app {
namespace {

// One source for the version: CMake's project() command.
constexpr std::string_view kVersionNumber = RACING_VERSION;
constexpr std::string_view kProgram = "racing-manager";

enum class Answer : std::uint8_t { Help, Version };

struct Option {
  std::string_view short_name;
  std::string_view long_name;
  Answer answer;
};

constexpr std::array<Option, 2> kOptions{{
    {"-h", "--help", Answer::Help},
    {"-V", "--version", Answer::Version},
}};

// The help, whole but for the manual it points to: the package's own, a man
// page in the .deb and the tarball, a text file beside the game in the zip.
constexpr std::string_view kHelp =
    "Usage: racing-manager [OPTION]\n"
    "A text-mode racing-team manager game for one player, in Polish: choose\n"
    "a difficulty level, then prepare your driver's car for four races and a\n"
    "championship. With no option, one game is played: the replies, whole\n"
    "numbers, are read from standard input, and the lines are written to\n"
    "standard output.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Ctrl-C quits the game.\n"
    "Full documentation: ";
#ifdef _WIN32
constexpr std::string_view kManual = "README.txt, beside racing-manager.exe\n";
#else
constexpr std::string_view kManual = "man 6 racing-manager\n";
#endif
// The end of the options, as GNU programs take it.
constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kUnknown = ": unknown argument '";
constexpr std::string_view kTryHelp = "'\nTry '";
constexpr std::string_view kTryHelpEnd = " --help' for more information.\n";
constexpr std::string_view kReadError = ": read error: ";
constexpr std::string_view kWriteError = ": write error: ";

// Each option has a line of the help that begins with both its names, and
// the help and the manual name the program as it is called.
constexpr bool help_names_every_option() {
  return std::all_of(
      kOptions.begin(), kOptions.end(), [](const Option& option) {
        for (std::size_t at = kHelp.find("\n  "); at != std::string_view::npos;
             at = kHelp.find("\n  ", at + 1)) {
          std::string_view line = kHelp.substr(at + 3);
          if (!line.starts_with(option.short_name)) continue;
          line.remove_prefix(option.short_name.size());
          if (line.starts_with(", ") &&
              line.substr(2).starts_with(option.long_name)) {
            return true;
          }
        }
        return false;
      });
}
static_assert(help_names_every_option());
static_assert(kHelp.substr(kHelp.find(' ') + 1).starts_with(kProgram));
static_assert(kManual.find(kProgram) != std::string_view::npos);

// Writes its pieces in order, and stops at the first that fails.
class Writer {
 public:
  explicit Writer(console::OutputSink& sink) : sink_(sink) {}

  Writer& operator<<(std::string_view piece) {
    if (ok_) ok_ = sink_.write(piece);
    return *this;
  }
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  console::OutputSink& sink_;
  bool ok_ = true;
};

// Writes `text` with every byte that is not printable ASCII shown as '?':
// an argument must not send control codes or escape sequences to the
// terminal.
void write_shown(Writer& writer, std::string_view text) {
  while (!text.empty()) {
    const auto printable = static_cast<std::size_t>(
        std::find_if(text.begin(), text.end(),
                     [](char byte) { return byte < ' ' || byte > '~'; }) -
        text.begin());
    writer << text.substr(0, printable);
    if (printable == text.size()) return;
    writer << "?";
    text.remove_prefix(printable + 1);
  }
}

const Option* find_option(std::string_view argument) {
  for (const Option& option : kOptions) {
    if (argument == option.short_name || argument == option.long_name) {
      return &option;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<int> answer_command_line(int argc, const char* const* argv,
                                       const AnswerStreams& streams) {
  if (argc < 2) return std::nullopt;
  // The game takes no operands: after `--`, any argument is unknown.
  const bool options_ended = argv[1] == kEndOfOptions;
  if (options_ended && argc == 2) return std::nullopt;
  const std::string_view argument = argv[options_ended ? 2 : 1];
  const Option* option = options_ended ? nullptr : find_option(argument);
  if (option == nullptr) {
    Writer error(streams.error);
    error << kProgram << kUnknown;
    write_shown(error, argument);
    error << kTryHelp << kProgram << kTryHelpEnd;
    return kStatusUsageError;
  }

  Writer writer(streams.out);
  if (option->answer == Answer::Version) {
    writer << kProgram << " " << kVersionNumber << "\n";
  } else {
    writer << kHelp << kManual;
  }
  return 0;
}

int finish_game(std::string_view read_failure, std::string_view write_failure,
                console::OutputSink& error) {
  if (!read_failure.empty()) {
    Writer(error) << kProgram << kReadError << read_failure << "\n";
  }
  if (!write_failure.empty()) {
    Writer(error) << kProgram << kWriteError << write_failure << "\n";
  }
  return read_failure.empty() && write_failure.empty() ? 0 : kStatusIoError;
}

}  // namespace app
