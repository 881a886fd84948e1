// The floor under the browser page: the same terminal and streams, and a
// program that only writes one line and ends. Whatever the game's page takes
// beyond this page, in size or in time to its first text, is the game's own.
#include <string_view>

#include "console/standard_streams.h"

int main() {
  static console::StandardStreams streams;
  static_cast<void>(streams.write(std::string_view("Podloga\n")));
  streams.end_game(false);
  return 0;
}
