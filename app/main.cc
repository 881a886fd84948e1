// racing-manager: one game on the process's standard streams.
#include "app/game.h"
#include "console/standard_streams.h"

int main() {
  // Static storage keeps the console's read-ahead buffer off a small stack.
  static console::StandardStreams streams;
  static console::Console console(streams, streams);
  streams.set_console_colours();
  app::play_game(console);
  streams.end_game(console.input_failed());
  return 0;
}
