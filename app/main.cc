// racing-manager: one game on the process's standard streams, unless the
// command line asks for something else.
#include "app/command_line.h"
#include "app/game.h"
#include "platform/standard_streams.h"

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  // Static storage keeps the console's read-ahead buffer off a small stack.
  static platform::StandardStreams streams;
  platform::StandardError errors;
#ifndef __EMSCRIPTEN__
  // The page is started with no arguments, so it links none of the answers.
  if (const auto status = app::answer_command_line(
          argc, argv, {.out = streams, .error = errors})) {
    if (*status != 0) return *status;
    return app::finish_game({}, streams.write_failure(), errors);
  }
#endif

  static console::Console console(streams, streams);
  streams.set_console_colours();
  app::play_game(console);
  streams.end_game();
  return app::finish_game(streams.read_failure(), streams.write_failure(),
                          errors);
}
