// The fixed rules of the career: the upgrade catalogue, the prizes and the
// tracks, and the pure rules over them. No input or output here.
#ifndef RACING_CAREER_RULES_H_
#define RACING_CAREER_RULES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "career/career_state.h"

namespace career {

/// One row of the catalogue.
struct UpgradeOffer {
  std::int32_t menu_number;
  Upgrade upgrade;
  std::int32_t price;              // whole zl
  std::string_view purchase_line;  // said once it is bought
};

inline constexpr std::array<UpgradeOffer, 4> kCatalogue{{
    {1, Upgrade::Wheels, 1000, "Kupiles kola z lepsza przyczepnoscia."},
    {2, Upgrade::Engine, 1000, "Kupiles silniejszy silnik."},
    {3, Upgrade::Steering, 750, "Twoj kierowca ma teraz wieksza sterownosc."},
    {4, Upgrade::Suspension, 1250, "Lepsze zawieszenie zawsze sie przydaje."},
}};

/// One row of the prize table.
struct PrizeRow {
  Place place;
  std::int32_t prize;            // whole zl
  std::string_view result_line;  // said after the race
};

inline constexpr std::array<PrizeRow, 3> kPrizes{{
    {Place::First, 1000,
     "Twoj kierowca zajal pierwsze miejsce w wyscigu. Otrzymales 1000zl w "
     "nagrodzie."},
    {Place::Second, 500,
     "Twoj kierowca zajal drugie miejsce w wyscigu. Otrzymales 500zl w "
     "nagrodzie."},
    {Place::Third, 250,
     "Twoj kierowca zajal trzecie miejsce w wyscigu. Otrzymales 250zl w "
     "nagrodzie."},
}};

/// One row of the track table, for one race.
struct TrackRow {
  std::string_view track_line;  // said before the race's menu
  Upgrade first_place;
  Upgrade second_place;
};

inline constexpr std::array<TrackRow, 4> kTracks{{
    {"Nastepna trasa nie ma zakretow i ma dlugosc 1km. Zwykla prosta trasa.",
     Upgrade::Engine, Upgrade::Wheels},
    {"Nastepna trasa ma 15 zakretow i ma dlugosc 2,5km. Duzo skretow na malej "
     "dlugosci.",
     Upgrade::Steering, Upgrade::Engine},
    {"Nastepna trasa ma 5 zakretow i ma dlugosc 5km. Jest na niej duzo blota.",
     Upgrade::Wheels, Upgrade::Suspension},
    {"Nastepna trasa ma 7 zakretow i ma dlugosc 7,5km. Jest ona posiana "
     "malymi gorkami i wzniesieniami.",
     Upgrade::Suspension, Upgrade::Steering},
}};

namespace detail {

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

constexpr bool prizes_are_in_place_order() {
  for (std::size_t i = 0; i < kPrizes.size(); ++i) {
    if (static_cast<std::size_t>(kPrizes[i].place) != i ||
        kPrizes[i].prize <= 0) {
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
    for (const TrackRow& track : kTracks) {
      if (track.first_place == offer.upgrade) ++firsts;
      if (track.second_place == offer.upgrade) ++seconds;
    }
    if (firsts != 1 || seconds != 1) return false;
  }
  return true;
}

}  // namespace detail

static_assert(detail::catalogue_is_in_menu_order());
static_assert(detail::prizes_are_in_place_order());
static_assert(detail::each_upgrade_leads_one_track_and_follows_another());

/// The catalogue row with `menu_number`, if there is one.
std::optional<UpgradeOffer> offer_for(std::int32_t menu_number);

/// True when `funds` cover the row's price.
constexpr bool can_afford(std::int32_t funds, const UpgradeOffer& offer) {
  return funds >= offer.price;
}

/// Pays for the row and adds its upgrade, when `can_afford` allows it;
/// otherwise changes nothing, so funds never drop below 0.
void apply_purchase(CareerState& career, const UpgradeOffer& offer);

/// The place that `owned` earns on `track`.
Place place_for(const TrackRow& track, UpgradeSet owned);

/// The prize row of `place`.
const PrizeRow& prize_for(Place place);

/// The track of race `race_number`, 1 to 4, if there is one.
std::optional<TrackRow> track_for(int race_number);

}  // namespace career

#endif  // RACING_CAREER_RULES_H_
