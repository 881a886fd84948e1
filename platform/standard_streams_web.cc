// The browser: the page's terminal is both streams. A read waits for the
// player's next line without holding up the page (the game is suspended by
// Asyncify until the page hands the line over); a write gives the bytes to
// the terminal. The page is white on green already, so there are no colours
// to set, and it learns here that the game is over, since with Asyncify the
// runtime never says when main has returned.
#include <emscripten/emscripten.h>

#include "platform/standard_streams.h"

// Each calls a function the page hands the module in its options.

// Waits for up to `size` bytes the player has sent; none at the end of input.
EM_ASYNC_JS(std::size_t, racing_read_input, (char* buffer, std::size_t size), {
  const bytes = await Module["readInput"](size);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

EM_JS(void, racing_write_output, (const char* bytes, std::size_t size),
      { Module["writeOutput"](HEAPU8.slice(bytes, bytes + size)); });

EM_JS(void, racing_end_game, (), { Module["endGame"](); });

namespace platform {

StandardStreams::StandardStreams() = default;

// A member, as on every platform, though the page keeps nothing for it.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
std::size_t StandardStreams::read_some(char* buffer, std::size_t size) {
  return racing_read_input(buffer, size);
}

bool StandardStreams::write(std::string_view bytes) {
  racing_write_output(bytes.data(), bytes.size());
  return true;
}

// The page has one screen for both, as a console has.
void StandardStreams::write_standard_error(std::string_view bytes) {
  racing_write_output(bytes.data(), bytes.size());
}

void StandardStreams::set_console_colours() {}

// A member, as on every platform, though the page keeps what it needs.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
void StandardStreams::end_game() { racing_end_game(); }

}  // namespace platform
