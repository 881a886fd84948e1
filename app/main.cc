// racing-manager: one game on the process's standard streams, unless the
// command line asks for something else.
#include "app/command_line.h"
#include "app/game.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  // Static storage keeps the console's read-ahead buffer off a small stack.
  static platform::StandardStreams streams;
  platform::StandardError errors;
  if (const auto status = app::answer_command_line(
          argc, argv, {.out = streams, .error = errors})) {
    if (*status != 0) return *status;
  } else {
    static console::Console console(streams, streams);
    streams.set_console_colours();
    app::play_game(console);
    streams.end_game();
  }
  return app::finish_game(streams.read_failure(), streams.write_failure(),
                          errors);
}
