// The game's colours on a terminal, as the escape sequences that set them
// (SGR), make a row theirs and give the terminal its own back. The
// end-to-end tests hold the same bytes as golden files of their own
// (tests/terminal).
#ifndef RACING_PLATFORM_TERMINAL_COLOURS_H_
#define RACING_PLATFORM_TERMINAL_COLOURS_H_

#include <string_view>

namespace platform {

/// Bright white text on a green background.
inline constexpr std::string_view kGameColours = "\x1b[97;42m";
/// The rest of the row erased, in the colours set last.
inline constexpr std::string_view kEraseRow = "\x1b[K";
/// The terminal's own colours, whatever they were.
inline constexpr std::string_view kResetColours = "\x1b[0m";

}  // namespace platform

#endif  // RACING_PLATFORM_TERMINAL_COLOURS_H_
