// Fuzzes one whole game in memory on any bytes: it must always reach the
// farewell line, write only the game's kind of bytes, never show funds below
// zero, and take no more replies than the input holds plus one game's
// prompts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/game.h"
#include "career/championship.h"
#include "career/races.h"
#include "career/rules.h"
#include "console/memory_console.h"

namespace {

// The prompts that read a reply even when every reply is refused or empty:
// the level, one per race, the championship's menu and its question.
constexpr std::size_t kFixedPrompts = 1 + career::kRaces.size() + 2;

void check(bool holds) {
  if (!holds) std::abort();
}

// Each reply read is one run of digits ("4+4" holds two), so the runs bound
// the replies that the input holds.
std::size_t count_replies(std::string_view bytes) {
  std::size_t replies = 0;
  bool in_digits = false;
  for (const char byte : bytes) {
    const bool digit = byte >= '0' && byte <= '9';
    if (digit && !in_digits) ++replies;
    in_digits = digit;
  }
  return replies;
}

std::size_t count(std::string_view text, std::string_view part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++found;
  }
  return found;
}

// Every amount the game shows is the funds, after one of the heads below;
// none is negative.
void check_funds_shown(std::string_view output) {
  for (const std::string_view head :
       {career::kFundsHead, career::kQuestionHead}) {
    for (std::size_t at = output.find(head); at != std::string_view::npos;
         at = output.find(head, at + 1)) {
      std::string_view rest = output.substr(at);
      // The starting-funds line begins with the same word.
      rest.remove_prefix(rest.starts_with(app::kStartingFundsHead)
                             ? app::kStartingFundsHead.size()
                             : head.size());
      check(!rest.empty() && rest[0] >= '0' && rest[0] <= '9');
    }
  }
}

std::string line_end(std::string_view text) { return std::string(text) + "\n"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // libFuzzer hands over bytes; the game reads chars.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
  const std::string_view replies(reinterpret_cast<const char*>(data), size);
  console::MemoryConsole memory(replies);
  app::play_game(memory.console);
  const std::string& output = memory.output.bytes();

  const std::string farewell = line_end(career::kFarewellLine);
  check(output.ends_with("\n" + farewell));
  check(count(output, farewell) == 1);
  for (const char byte : output) {
    check((byte >= ' ' && byte <= '~') || byte == '\n' || byte == '\a');
  }
  check_funds_shown(output);

  // Every read follows a menu, the level prompt or the question.
  const std::size_t reads =
      count(output, line_end(career::kMenu)) +
      count(output, line_end(career::kDifficultyLevels.back().prompt_line)) +
      count(output, line_end(career::kQuestionTail));
  check(reads <= count_replies(replies) + kFixedPrompts);
  return 0;
}
