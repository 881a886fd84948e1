#include "doc/rules_text.h"

#include <limits>

#include "career/championship.h"
#include "career/races.h"
#include "career/rules.h"

namespace documents {
namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `digits` as a whole number; -1 unless they are one to nine digits.
constexpr std::int64_t whole_number(std::string_view digits) {
  if (digits.empty() || digits.size() > 9) return -1;
  std::int64_t number = 0;
  for (const char c : digits) {
    if (!is_digit(c)) return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The whole number that `text` writes right before `after`, as the game's
// texts write their amounts ("1000zl") and choices ("2.Nie"); -1 where
// there is none.
constexpr std::int64_t number_before(std::string_view text,
                                     std::string_view after) {
  const std::size_t end = text.find(after);
  if (end == std::string_view::npos) return -1;
  std::size_t start = end;
  while (start > 0 && is_digit(text[start - 1])) --start;
  return whole_number(text.substr(start, end - start));
}

// The amounts the game states only in its lines, read from them where they
// are, so that they have one home still.
constexpr std::int64_t kEntryFee = number_before(career::kInvitationLine, "zl");
constexpr std::int64_t kStaysAway =
    number_before(career::kQuestionTail, ".Nie");
static_assert(kEntryFee > 0, "the invitation names no fee in zl");
static_assert(number_before(career::kQuestionTail, ".Tak") ==
                  career::kTakesPart,
              "the question's Tak is not the answer that takes part");
static_assert(kStaysAway > 0 && kStaysAway != career::kTakesPart,
              "the question offers no Nie besides the answer that takes part");

// What each upgrade is, for the English reader of its Polish name.
constexpr std::array<std::string_view, career::kCatalogue.size()> kEnglishNames{
    "wheels", "engine", "steering", "suspension"};

// The name a row of the level prompt shows: " 1.Bardzo latwy " as
// "Bardzo latwy".
constexpr std::string_view level_name(const career::DifficultyLevel& level) {
  std::string_view line = level.prompt_line;
  line.remove_prefix(line.find('.') + 1);
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

// The race, counted from 1, whose track puts `upgrade` in `place`.
std::int64_t race_placing(career::Upgrade upgrade,
                          career::Upgrade career::TrackRow::*place) {
  for (std::size_t i = 0; i < career::kRaces.size(); ++i) {
    if (career::kRaces[i].track.*place == upgrade) {
      return static_cast<std::int64_t>(i) + 1;
    }
  }
  return 0;
}

constexpr Value number(std::int64_t value) {
  return {.number = value, .text = {}, .is_text = false};
}
constexpr Value text(std::string_view value) {
  return {.number = 0, .text = value, .is_text = true};
}

}  // namespace

RulesValues::RulesValues() {
  using career::final_score;
  using career::Place;
  using career::prize_for;
  constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
  add({}, 0, "unlisted_funds", number(career::kUnlistedLevelFunds));
  add({}, 0, "nothing_number", number(career::kNothingNumber));
  add({}, 0, "nothing_name", text(career::kNothingName));
  add({}, 0, "first_prize", number(prize_for(Place::First).prize));
  add({}, 0, "second_prize", number(prize_for(Place::Second).prize));
  add({}, 0, "third_prize", number(prize_for(Place::Third).prize));
  add({}, 0, "entry_fee", number(kEntryFee));
  add({}, 0, "takes_part", number(career::kTakesPart));
  add({}, 0, "stays_away", number(kStaysAway));
  add({}, 0, "level_step", number(career::kLevelStep));
  add({}, 0, "base_score", number(career::kBaseScore));
  add({}, 0, "championship_bonus", number(career::kChampionshipBonus));
  // A reply beyond the 32-bit range counts as the nearest limit, and the
  // score of the highest wraps around.
  add({}, 0, "highest_reply", number(kHighest));
  add({}, 0, "lowest_reply", number(std::numeric_limits<std::int32_t>::min()));
  add({}, 0, "beyond_highest", number(std::int64_t{kHighest} + 1));
  add({}, 0, "beyond_highest_score", number(final_score(kHighest, false)));

  for (std::size_t row = 0; row < career::kDifficultyLevels.size(); ++row) {
    const career::DifficultyLevel& level = career::kDifficultyLevels[row];
    add("level", row, "number", number(level.number));
    add("level", row, "name", text(level_name(level)));
    add("level", row, "funds", number(level.starting_funds));
    add("level", row, "won_score", number(final_score(level.number, true)));
  }
  for (std::size_t row = 0; row < career::kCatalogue.size(); ++row) {
    const career::UpgradeOffer& offer = career::kCatalogue[row];
    add("upgrade", row, "number", number(offer.menu_number));
    add("upgrade", row, "name", text(offer.menu_name));
    add("upgrade", row, "english", text(kEnglishNames[row]));
    add("upgrade", row, "price", number(offer.price));
    add("upgrade", row, "wins",
        number(race_placing(offer.upgrade, &career::TrackRow::first_place)));
    add("upgrade", row, "second",
        number(race_placing(offer.upgrade, &career::TrackRow::second_place)));
  }
}

void RulesValues::add(std::string_view table, std::size_t row,
                      std::string_view field, Value value) {
  entries_.at(count_++) = {
      .table = table, .row = row, .field = field, .value = value};
}

namespace {

constexpr std::string_view kOpen = "{{";
constexpr std::string_view kClose = "}}";

// A marker's name, split at its dots: {{name}}, {{table.field}} or
// {{table.N.field}}.
struct Name {
  std::string_view marker;  // as written, braces and all
  std::string_view table;
  std::optional<std::size_t> row;  // the Nth, from 0; none for each row
  std::string_view field;
};

Name parse_name(std::string_view marker) {
  Name name{.marker = marker, .table = {}, .row = {}, .field = {}};
  std::string_view inside =
      marker.substr(kOpen.size(), marker.size() - kOpen.size() - kClose.size());
  const std::size_t dot = inside.find('.');
  if (dot == std::string_view::npos) {
    name.field = inside;
    return name;
  }
  name.table = inside.substr(0, dot);
  inside.remove_prefix(dot + 1);
  const std::size_t second_dot = inside.find('.');
  if (second_dot != std::string_view::npos) {
    const std::string_view digits = inside.substr(0, second_dot);
    const std::int64_t n = whole_number(digits);
    // No 0th row: the empty table name makes it a name of nothing.
    if (n < 1) {
      name.table = {};
      name.field = inside;
      return name;
    }
    name.row = static_cast<std::size_t>(n - 1);
    inside.remove_prefix(second_dot + 1);
  }
  name.field = inside;
  return name;
}

const Value* find(std::span<const Entry> entries, const Name& name,
                  std::size_t row) {
  if (!name.table.empty() && name.row) row = *name.row;
  for (const Entry& entry : entries) {
    if (entry.table == name.table && entry.field == name.field &&
        (name.table.empty() || entry.row == row)) {
      return &entry.value;
    }
  }
  return nullptr;
}

std::size_t rows_of(std::span<const Entry> entries, std::string_view table) {
  std::size_t rows = 0;
  for (const Entry& entry : entries) {
    if (entry.table == table && entry.row + 1 > rows) rows = entry.row + 1;
  }
  return rows;
}

// Hands `each` every marker of `line` in turn, and the text before it; the
// text after the last is the line's tail. A fault when a {{ has no }}.
template <typename Each>
std::optional<Fault> for_each_marker(std::string_view line, Each each) {
  for (std::size_t open = line.find(kOpen); open != std::string_view::npos;
       open = line.find(kOpen)) {
    const std::size_t close = line.find(kClose, open + kOpen.size());
    if (close == std::string_view::npos) {
      const std::string_view rest = line.substr(open);
      return Fault{.why = "opens {{ and never closes it",
                   .marker = rest.substr(0, rest.find_first_of("\r\n"))};
    }
    const std::size_t end = close + kClose.size();
    if (auto fault = each(line.substr(0, open),
                          parse_name(line.substr(open, end - open)))) {
      return fault;
    }
    line.remove_prefix(end);
  }
  return std::nullopt;
}

}  // namespace

bool write_value(const Value& value, std::string_view minus,
                 console::OutputSink& out) {
  if (value.is_text) return out.write(value.text);
  // Digits from the last; a C++ library's own may be compiled code, which
  // a static build on musl links without.
  std::array<char, 20> digits{};
  std::size_t first = digits.size();
  std::uint64_t magnitude = value.number < 0
                                ? 0U - static_cast<std::uint64_t>(value.number)
                                : static_cast<std::uint64_t>(value.number);
  do {
    digits.at(--first) = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  return (value.number >= 0 || out.write(minus)) &&
         out.write(
             std::string_view(digits.data() + first, digits.size() - first));
}

std::optional<Fault> fill_line(std::string_view line,
                               std::span<const Entry> entries,
                               std::string_view minus,
                               console::OutputSink& out) {
  // The table whose rows the line is written for, if it names one.
  std::optional<Name> repeated;
  auto fault = for_each_marker(
      line, [&](std::string_view, const Name& name) -> std::optional<Fault> {
        if (name.table.empty() || name.row) return std::nullopt;
        if (repeated && repeated->table != name.table) {
          return Fault{.why = "names the rows of a second table",
                       .marker = name.marker};
        }
        repeated = name;
        return std::nullopt;
      });
  if (fault) return fault;
  const std::size_t rows = repeated ? rows_of(entries, repeated->table) : 1;
  if (rows == 0)
    return Fault{.why = "names no table", .marker = repeated->marker};

  // Every value is found before the first byte is written.
  for (std::size_t row = 0; row < rows; ++row) {
    fault = for_each_marker(
        line, [&](std::string_view, const Name& name) -> std::optional<Fault> {
          if (find(entries, name, row) != nullptr) return std::nullopt;
          return Fault{.why = "names no value", .marker = name.marker};
        });
    if (fault) return fault;
  }
  const Fault unwritten{.why = "cannot be written", .marker = {}};
  for (std::size_t row = 0; row < rows; ++row) {
    std::string_view tail = line;
    fault = for_each_marker(
        line,
        [&](std::string_view before, const Name& name) -> std::optional<Fault> {
          tail.remove_prefix(before.size() + name.marker.size());
          if (out.write(before) &&
              write_value(*find(entries, name, row), minus, out)) {
            return std::nullopt;
          }
          return unwritten;
        });
    if (fault) return fault;
    if (!out.write(tail)) return unwritten;
  }
  return std::nullopt;
}

}  // namespace documents
