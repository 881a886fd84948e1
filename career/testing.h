// What the tests of the races and the championship share: the lines that
// carry a number, as the player sees them.
#ifndef RACING_CAREER_TESTING_H_
#define RACING_CAREER_TESTING_H_

#include <cstdint>
#include <string>

#include "career/championship.h"
#include "career/races.h"

namespace career::testing {

inline std::string funds_line(std::int32_t funds) {
  return std::string(kFundsHead) + std::to_string(funds) +
         std::string(kFundsTail);
}

inline std::string question(std::int32_t funds) {
  return std::string(kQuestionHead) + std::to_string(funds) +
         std::string(kQuestionTail);
}

inline std::string score_line(std::int32_t score) {
  return std::string(kScoreHead) + std::to_string(score);
}

}  // namespace career::testing

#endif  // RACING_CAREER_TESTING_H_
