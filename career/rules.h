// The fixed rules of the career: the difficulty levels, the upgrade
// catalogue, the prizes and the races, and the pure rules over them. No
// input or output here.
#ifndef RACING_CAREER_RULES_H_
#define RACING_CAREER_RULES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "career/career_state.h"

namespace career {

struct DifficultyLevel {
  std::int32_t number;
  std::string_view prompt_line;        // its line in the level prompt
  std::string_view confirmation_line;  // said once it is chosen
  std::int32_t starting_funds;         // whole zl
};

inline constexpr std::array<DifficultyLevel, 4> kDifficultyLevels{{
    {1, " 1.Bardzo latwy ", "Wybralesz bardzo latwy poziom trudnosci. ", 4000},
    {2, " 2.Latwy ", "Wybralesz latwy poziom trudnosci. ", 2500},
    {3, " 3.Normalny ", "Wybralesz normalny poziom trudnosci. ", 2000},
    {4, " 4.Trudny", "Wybralesz trudny poziom trudnosci. ", 1000},
}};

/// The starting funds of a level number that has no row.
inline constexpr std::int32_t kUnlistedLevelFunds = 1000;

struct UpgradeOffer {
  std::int32_t menu_number;
  Upgrade upgrade;
  std::string_view menu_name;      // its name in the purchase menu
  std::int32_t price;              // whole zl
  std::string_view purchase_line;  // said once it is bought
};

inline constexpr std::array<UpgradeOffer, 4> kCatalogue{{
    {1, Upgrade::Wheels, "Kola", 1000, "Kupiles kola z lepsza przyczepnoscia."},
    {2, Upgrade::Engine, "Silnik", 1000, "Kupiles silniejszy silnik."},
    {3, Upgrade::Steering, "Sterownosc", 750,
     "Twoj kierowca ma teraz wieksza sterownosc."},
    {4, Upgrade::Suspension, "Zawieszenie", 1250,
     "Lepsze zawieszenie zawsze sie przydaje."},
}};

/// A result line is the row's head, its prize and kResultTail.
struct PrizeRow {
  Place place;
  std::int32_t prize;            // whole zl
  std::string_view result_head;  // said after the race, before the prize
};

inline constexpr std::array<PrizeRow, 3> kPrizes{{
    {Place::First, 1000,
     "Twoj kierowca zajal pierwsze miejsce w wyscigu. Otrzymales "},
    {Place::Second, 500,
     "Twoj kierowca zajal drugie miejsce w wyscigu. Otrzymales "},
    {Place::Third, 250,
     "Twoj kierowca zajal trzecie miejsce w wyscigu. Otrzymales "},
}};
inline constexpr std::string_view kResultTail = "zl w nagrodzie.";

/// A race's track: what is said of it, and which upgrades place on it.
struct TrackRow {
  std::string_view track_line;  // said before the race's menu
  Upgrade first_place;
  Upgrade second_place;
};

/// Where a purchase dialogue starts again after a refused purchase: its
/// opening lines, or the funds line and then its opening lines.
enum class RepeatFrom : std::uint8_t { Opening, FundsLine };

/// One race of the career, in the order they are run.
struct Race {
  TrackRow track;
  bool says_hint = false;  // the hint, before the track line and after the menu
  RepeatFrom repeat_from = RepeatFrom::Opening;
};

inline constexpr std::array<Race, 4> kRaces{{
    {{"Nastepna trasa nie ma zakretow i ma dlugosc 1km. Zwykla prosta trasa.",
      Upgrade::Engine, Upgrade::Wheels},
     true,
     RepeatFrom::Opening},
    {{"Nastepna trasa ma 15 zakretow i ma dlugosc 2,5km. Duzo skretow na "
      "malej dlugosci.",
      Upgrade::Steering, Upgrade::Engine},
     false,
     RepeatFrom::Opening},
    {{"Nastepna trasa ma 5 zakretow i ma dlugosc 5km. Jest na niej duzo "
      "blota.",
      Upgrade::Wheels, Upgrade::Suspension},
     false,
     RepeatFrom::FundsLine},
    {{"Nastepna trasa ma 7 zakretow i ma dlugosc 7,5km. Jest ona posiana "
      "malymi gorkami i wzniesieniami.",
      Upgrade::Suspension, Upgrade::Steering},
     false,
     RepeatFrom::FundsLine},
}};

std::optional<DifficultyLevel> level_for(std::int32_t number);

std::optional<UpgradeOffer> offer_for(std::int32_t menu_number);

/// Funds equal to the price are enough.
constexpr bool can_afford(std::int32_t funds, const UpgradeOffer& offer) {
  return funds >= offer.price;
}

/// Pays for the row and adds its upgrade when `can_afford` allows it, and
/// says whether it did; otherwise changes nothing, so funds never drop
/// below 0.
bool apply_purchase(CareerState& career, const UpgradeOffer& offer);

/// First for the track's first-place upgrade, else second for its
/// second-place upgrade, else third.
Place place_for(const TrackRow& track, UpgradeSet owned);

const PrizeRow& prize_for(Place place);

}  // namespace career

#endif  // RACING_CAREER_RULES_H_
