// The championship, the career's last event, and the score.
#ifndef RACING_CAREER_CHAMPIONSHIP_H_
#define RACING_CAREER_CHAMPIONSHIP_H_

#include <cstdint>

#include "career/career_state.h"
#include "console/console.h"

namespace career {

/// Plays the championship, from the invitation line to the farewell line.
void run_championship(console::Console& console, CareerState& career);

/// True when `owned` holds all four upgrades.
bool championship_won(UpgradeSet owned);

/// The score: (level - 1) x 1000 + 1000, plus 2500 when the championship is
/// won, on 32 bits that wrap around.
std::int32_t final_score(std::int32_t level_number, bool won);

}  // namespace career

#endif  // RACING_CAREER_CHAMPIONSHIP_H_
