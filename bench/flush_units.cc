// Plays the game on the replies of standard input, in memory, and writes
// each of the game's writes to standard output with a NUL after it: the
// floor's input, so that it writes the game's bytes in as many writes as
// the game makes.
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "app/game.h"
#include "console/console.h"

namespace {

class StandardInput final : public console::InputSource {
 public:
  std::size_t read(char* buffer, std::size_t size) override {
    return std::fread(buffer, 1, size, stdin);
  }
};

class NulEndedWrites final : public console::OutputSink {
 public:
  bool write(std::string_view bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
           std::fputc('\0', stdout) != EOF;
  }
};

}  // namespace

int main() {
  StandardInput input;
  NulEndedWrites output;
  static console::Console console(input, output);
  app::play_game(console);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
