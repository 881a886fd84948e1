// racing-manager: one game on the process's standard streams.
#include "app/game.h"
#include "console/standard_streams.h"

int main() {
  console::StandardStreams streams;
  console::Console console(streams, streams, &streams);
  app::play_game(console);
  return 0;
}
