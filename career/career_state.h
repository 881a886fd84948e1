// The types the whole career shares.
#ifndef RACING_CAREER_CAREER_STATE_H_
#define RACING_CAREER_CAREER_STATE_H_

#include <cstdint>
#include <initializer_list>

namespace career {

/// A car upgrade, numbered as in the purchase menu.
enum class Upgrade : std::uint8_t { Wheels = 1, Engine, Steering, Suspension };

/// How a race ends for the driver.
enum class Place : std::uint8_t { First, Second, Third };

/// The upgrades a car owns; a set that only grows.
class UpgradeSet {
 public:
  constexpr UpgradeSet() = default;
  constexpr UpgradeSet(std::initializer_list<Upgrade> upgrades) {
    for (const Upgrade upgrade : upgrades) add(upgrade);
  }

  [[nodiscard]] constexpr bool has(Upgrade upgrade) const {
    return (bits_ & bit(upgrade)) != 0;
  }
  /// Owning `upgrade` already changes nothing.
  constexpr void add(Upgrade upgrade) {
    bits_ = static_cast<std::uint8_t>(bits_ | bit(upgrade));
  }
  constexpr bool operator==(const UpgradeSet&) const = default;

 private:
  static constexpr std::uint8_t bit(Upgrade upgrade) {
    return static_cast<std::uint8_t>(1U << static_cast<unsigned>(upgrade));
  }
  std::uint8_t bits_ = 0;
};

/// Everything one game remembers.
struct CareerState {
  std::int32_t level_number = 0;  // as typed at the level prompt
  std::int32_t funds = 0;         // whole zl
  UpgradeSet upgrades_owned;
};

}  // namespace career

#endif  // RACING_CAREER_CAREER_STATE_H_
