// The floor under the browser page: the same page and streams, and a
// program that writes the game's first screen, line by line, and ends. It
// does the game's writing and none of its thinking, so whatever the game's
// page takes beyond this page, in size or in time to its first prompt, is
// the game's own.
#include <string_view>

#include "bench/web_floor_screen.h"
#include "platform/standard_streams.h"

int main() {
  static platform::StandardStreams streams;
  std::string_view screen = kFirstScreen;
  while (!screen.empty()) {
    const std::size_t line_end = screen.find('\n') + 1;
    static_cast<void>(streams.write(screen.substr(0, line_end)));
    screen.remove_prefix(line_end);
  }
  streams.end_game();
  return 0;
}
