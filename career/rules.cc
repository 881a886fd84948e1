#include "career/rules.h"

#include <cstddef>

namespace career {

std::optional<UpgradeOffer> offer_for(std::int32_t menu_number) {
  for (const UpgradeOffer& offer : kCatalogue) {
    if (offer.menu_number == menu_number) return offer;
  }
  return std::nullopt;
}

void apply_purchase(CareerState& career, const UpgradeOffer& offer) {
  if (!can_afford(career.funds, offer)) return;
  career.funds -= offer.price;
  career.upgrades_owned.add(offer.upgrade);
}

Place place_for(const TrackRow& track, UpgradeSet owned) {
  if (owned.has(track.first_place)) return Place::First;
  if (owned.has(track.second_place)) return Place::Second;
  return Place::Third;
}

const PrizeRow& prize_for(Place place) {
  return kPrizes[static_cast<std::size_t>(place)];
}

std::optional<TrackRow> track_for(int race_number) {
  if (race_number < 1 || race_number > static_cast<int>(kTracks.size())) {
    return std::nullopt;
  }
  return kTracks[static_cast<std::size_t>(race_number - 1)];
}

}  // namespace career
