// Whether the game may colour its terminal, by the conventions users set in
// their environment; pure, so every platform can share it.
#ifndef RACING_PLATFORM_COLOUR_RULE_H_
#define RACING_PLATFORM_COLOUR_RULE_H_

namespace platform {

/// True when `no_color`, the value of NO_COLOR (null when unset), asks for
/// no colours: set and not empty.
bool no_color_requested(const char* no_color);

/// True when a terminal's colours may be set: standard output is a
/// terminal, NO_COLOR does not forbid it, and `term`, the value of TERM
/// (null when unset), names a terminal other than "dumb".
bool colours_wanted(bool stdout_is_terminal, const char* no_color,
                    const char* term);

}  // namespace platform

#endif  // RACING_PLATFORM_COLOUR_RULE_H_
