// What the tests of the races and the championship share: the lines that
// carry a number, as the player sees them, and each upgrade's purchase line.
#ifndef RACING_CAREER_EXPECTED_LINES_H_
#define RACING_CAREER_EXPECTED_LINES_H_

#include <cstdint>
#include <string>

#include "career/championship.h"
#include "career/races.h"
#include "career/rules.h"
#include "console/memory_console.h"

namespace career::testing {

// The console's own test support, under the one name these tests use.
using console::kBell;
using console::lines;
using console::MemoryConsole;

inline std::string_view bought(Upgrade upgrade) {
  for (const UpgradeOffer& offer : kCatalogue) {
    if (offer.upgrade == upgrade) return offer.purchase_line;
  }
  return {};
}

inline std::string funds_line(std::int32_t funds) {
  return std::string(kFundsHead) + std::to_string(funds) +
         std::string(kFundsTail);
}

inline std::string result_line(Place place) {
  const PrizeRow& row = prize_for(place);
  return std::string(row.result_head) + std::to_string(row.prize) +
         std::string(kResultTail);
}

inline std::string question(std::int32_t funds) {
  return std::string(kQuestionHead) + std::to_string(funds) +
         std::string(kQuestionTail);
}

inline std::string score_line(std::int32_t score) {
  return std::string(kScoreHead) + std::to_string(score);
}

}  // namespace career::testing

#endif  // RACING_CAREER_EXPECTED_LINES_H_
