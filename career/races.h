// The four races and the purchase dialogue they share with the championship.
#ifndef RACING_CAREER_RACES_H_
#define RACING_CAREER_RACES_H_

#include <span>
#include <string_view>

#include "career/career_state.h"
#include "console/console.h"

namespace career {

/// One purchase dialogue: says `before_menu`, the menu and `after_menu`,
/// reads a reply and buys at most one upgrade; after a refusal it starts
/// again, with the funds line first when `repeat_from` says so.
void shop_exchange(console::Console& console, CareerState& career,
                   std::span<const std::string_view> before_menu,
                   std::span<const std::string_view> after_menu,
                   RepeatFrom repeat_from);

/// Plays race `race_number`, 1 to 4: the purchase, the place, the prize and
/// the funds line. Any other number has no track and plays nothing.
void run_race(console::Console& console, CareerState& career, int race_number);

}  // namespace career

#endif  // RACING_CAREER_RACES_H_
