#include "platform/colour_rule.h"

#include <string_view>

namespace platform {
namespace {

// A terminal that takes no escape sequences, as `ls` and `grep` know it.
constexpr std::string_view kDumbTerminal = "dumb";

bool is_set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

bool no_color_requested(const char* no_color) { return is_set(no_color); }

bool colours_wanted(bool stdout_is_terminal, const char* no_color,
                    const char* term) {
  return stdout_is_terminal && !no_color_requested(no_color) && is_set(term) &&
         std::string_view(term) != kDumbTerminal;
}

}  // namespace platform
