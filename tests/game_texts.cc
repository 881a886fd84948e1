// The game's own texts and terminal sequences that no golden transcript
// holds, each printed by name from the game's constants, so that the
// end-to-end scripts take them from the build instead of typing them:
//   racing-texts press-enter   the line that keeps the game's own window
//   racing-texts answer ARG... what the command line ARG... answers: its
//                              standard output and error, and its status
//   racing-texts write-error REASON  what the game says at its end when its
//                              output was lost for REASON, the system's words
//   racing-texts read-error REASON   and when its input could not be read
//                              to its end for REASON
// The bytes a terminal receives for the colours are golden files of their
// own (tests/terminal), like the transcripts, so that a wrong sequence in
// the game cannot agree with itself.
// Each is printed exactly, with no line end added; built with the game's
// tools and run as the game is, C library alone.
#include <array>
#include <cstdio>
#include <string_view>

#include "app/command_line.h"
#include "console/console.h"
#include "console/file_sink.h"
#include "platform/end_of_game.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using console::FileSink;

struct Named {
  std::string_view name;
  std::string_view text;
};

constexpr std::array kTexts{
    Named{"press-enter", platform::kPressEnterToQuit},
};

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The bytes as they are: the scripts add the line ends a platform wants.
  static_cast<void>(_setmode(_fileno(stdout), _O_BINARY));
  static_cast<void>(_setmode(_fileno(stderr), _O_BINARY));
#endif
  const std::string_view name = argc > 1 ? argv[1] : "";
  FileSink out(stdout);
  FileSink error(stderr);
  if (name == "answer") {
    // The arguments after "answer", behind a program name as main has them.
    argv[1] = argv[0];
    const auto status = app::answer_command_line(argc - 1, argv + 1,
                                                 {.out = out, .error = error});
    if (status) return *status;
    std::fputs("racing-texts: no answer: these arguments play a game\n",
               stderr);
    return 125;
  }
  if (name == "write-error" && argc == 3) {
    static_cast<void>(app::finish_game({}, argv[2], out));
    return 0;
  }
  if (name == "read-error" && argc == 3) {
    static_cast<void>(app::finish_game(argv[2], {}, out));
    return 0;
  }
  for (const Named& text : kTexts) {
    if (name == text.name) return out.write(text.text) ? 0 : 1;
  }
  std::fprintf(stderr, "racing-texts: no text '%s'\n", argv[argc > 1 ? 1 : 0]);
  return 2;
}
