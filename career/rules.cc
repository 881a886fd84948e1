/*
 * Looks up levels, offers and prizes in the fixed tables, and decides purchases and places. The
 * tables are checked while compiling, so an edit that breaks their order or balance stops the
 * build instead of changing the game. Lookups by a player's number return nothing when no row
 * matches, while the prize lookup relies on the checked order.
 */
#include "career/rules.h"

#include <cstddef>

namespace career {
namespace {

constexpr bool levels_are_numbered_in_order() {
  for (std::size_t i = 0; i < kDifficultyLevels.size(); ++i) {
    const DifficultyLevel& level = kDifficultyLevels[i];
    if (level.number != static_cast<std::int32_t>(i) + 1 ||
        level.starting_funds <= 0 || !level.confirmation_line.ends_with(' ')) {
      return false;
    }
  }
  return true;
}

// Ties three things together: a row's position, its menu number and the value of its Upgrade
// enumerator, so steering is row 2 from 0, number 3 and enumerator 3.
constexpr bool catalogue_is_in_menu_order() {
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    if (kCatalogue[i].menu_number != static_cast<std::int32_t>(i) + 1 ||
        static_cast<std::int32_t>(kCatalogue[i].upgrade) !=
            kCatalogue[i].menu_number ||
        kCatalogue[i].price <= 0) {
      return false;
    }
  }
  return true;
}

// prize_for indexes kPrizes by the place's value, so reordering the rows would pay the wrong prize
// without this check.
constexpr bool prizes_are_in_place_order() {
  for (std::size_t i = 0; i < kPrizes.size(); ++i) {
    if (static_cast<std::size_t>(kPrizes[i].place) != i ||
        kPrizes[i].prize <= 0 || !kPrizes[i].result_head.ends_with(' ')) {
      return false;
    }
  }
  return true;
}

// The balance of the game: every upgrade wins one track and places second
// on another.
constexpr bool each_upgrade_leads_one_track_and_follows_another() {
  for (const UpgradeOffer& offer : kCatalogue) {
    int firsts = 0;
    int seconds = 0;
    for (const Race& race : kRaces) {
      if (race.track.first_place == offer.upgrade) ++firsts;
      if (race.track.second_place == offer.upgrade) ++seconds;
    }
    if (firsts != 1 || seconds != 1) return false;
  }
  return true;
}

static_assert(levels_are_numbered_in_order());
static_assert(catalogue_is_in_menu_order());
static_assert(prizes_are_in_place_order());
static_assert(each_upgrade_leads_one_track_and_follows_another());

}  // namespace

std::optional<DifficultyLevel> level_for(std::int32_t number) {
  for (const DifficultyLevel& level : kDifficultyLevels) {
    if (level.number == number) return level;
  }
  return std::nullopt;
}

std::optional<UpgradeOffer> offer_for(std::int32_t menu_number) {
  for (const UpgradeOffer& offer : kCatalogue) {
    if (offer.menu_number == menu_number) return offer;
  }
  return std::nullopt;
}

// Does not ask whether the upgrade is owned already: buying it again costs the price once more and
// leaves the set as it was.
bool apply_purchase(CareerState& career, const UpgradeOffer& offer) {
  if (!can_afford(career.funds, offer)) return false;
  career.funds -= offer.price;
  career.upgrades_owned.add(offer.upgrade);
  return true;
}

// The order matters when both upgrades are owned: on race 1's track, engine and wheels together
// give first place, not second.
Place place_for(const TrackRow& track, UpgradeSet owned) {
  if (owned.has(track.first_place)) return Place::First;
  if (owned.has(track.second_place)) return Place::Second;
  return Place::Third;
}

// There is no bounds check, so `place` must be one of the enumerators. The reference stays valid
// because kPrizes lives as long as the program.
const PrizeRow& prize_for(Place place) {
  return kPrizes[static_cast<std::size_t>(place)];
}

}  // namespace career
