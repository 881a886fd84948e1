/*
 * Checks the template filler against a small hand-made table, and the real rule values against the
 * game code they describe. The FillLine tests run template lines through fill_line into a memory
 * output, then compare the bytes or the fault. The RulesValues tests look a number up by table,
 * row and field and hand it to the career functions, so what a document claims is played out
 * rather than compared with a second copy of the number.
 */
#include "doc/rules_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "career/championship.h"
#include "career/races.h"
#include "career/rules.h"
#include "console/memory_console.h"

namespace documents {
namespace {

// The empty table name makes this a value of its own, which fill_line finds by its field alone,
// whatever row it is writing.
Entry amount(std::string_view name, std::int64_t number) {
  return {.table = {},
          .row = 0,
          .field = name,
          .value = {.number = number, .text = {}, .is_text = false}};
}
// The last argument's type picks the overload: a string literal gives a text cell, an integer a
// number cell.
Entry cell(std::string_view table, std::size_t row, std::string_view field,
           std::string_view text) {
  return {.table = table,
          .row = row,
          .field = field,
          .value = {.number = 0, .text = text, .is_text = true}};
}
Entry cell(std::string_view table, std::size_t row, std::string_view field,
           std::int64_t number) {
  return {.table = table,
          .row = row,
          .field = field,
          .value = {.number = number, .text = {}, .is_text = false}};
}

// Two tables of two rows, and three values of their own.
const std::vector<Entry> kFixture = {
    amount("fee", 1000),
    amount("wrap", -1000),
    cell({}, 0, "none", "Nic"),
    cell("level", 0, "number", 1),
    cell("level", 0, "name", "Latwy"),
    cell("level", 1, "number", 2),
    cell("level", 1, "name", "Trudny"),
    cell("part", 0, "price", 750),
    cell("part", 1, "price", 1250),
};

// A marker with no row number repeats its line, while a numbered one stays put: "{{level.name}}
// after {{level.1.name}}" is written for rows 0 and 1, and its second marker reads row 0 both
// times, hence "Latwy" at both ends.
TEST(FillLine, WritesEachMarkersValueAndEachRowOfATable) {
  struct Case {
    std::string_view line;
    std::string_view filled;
  };
  const std::vector<Case> cases = {
      {"no marker, CR LF\r\n", "no marker, CR LF\r\n"},
      {"{{fee}} zl, {{none}}\n", "1000 zl, Nic\n"},
      {"so 2147483648 scores {{wrap}}.\n", "so 2147483648 scores \\-1000.\n"},
      {"{{level.number}};{{level.name}};{{fee}} zl\n",
       "1;Latwy;1000 zl\n2;Trudny;1000 zl\n"},
      {"<td>{{part.price}}\r\n", "<td>750\r\n<td>1250\r\n"},
      {"level {{level.2.number}} is {{level.2.name}}\n", "level 2 is Trudny\n"},
      {"{{level.name}} after {{level.1.name}}\n",
       "Latwy after Latwy\nTrudny after Latwy\n"},
      {"a last line without its end {{fee}}",
       "a last line without its end 1000"},
      {"{ and } alone\n", "{ and } alone\n"},
  };
  for (const Case& c : cases) {
    console::MemoryOutput out;
    const std::optional<Fault> fault = fill_line(c.line, kFixture, "\\-", out);
    // The message dereferences `fault` only when the expectation fails, and then it holds a value.
    EXPECT_FALSE(fault) << c.line << ": " << fault->why;
    EXPECT_EQ(out.bytes(), c.filled) << c.line;
  }
}

// Row 0 does not exist, so {{level.0.name}} parses to an empty table and the field "0.name", which
// matches no entry; {{level.3.name}} asks for index 2 of a two-row table. An unknown table without
// a row number has no rows to repeat, and so gets a fault of its own.
TEST(FillLine, WritesNothingOfALineItCannotFill) {
  struct Case {
    std::string_view line;
    std::string_view why;
    std::string_view marker;
  };
  const std::vector<Case> cases = {
      {"{{fees}} zl\n", "names no value", "{{fees}}"},
      {"{{level.funds}}\n", "names no value", "{{level.funds}}"},
      {"{{race.number}}\n", "names no table", "{{race.number}}"},
      {"{{level.3.name}}\n", "names no value", "{{level.3.name}}"},
      {"{{level.0.name}}\n", "names no value", "{{level.0.name}}"},
      {"{{level.name}} {{part.price}}\n", "names the rows of a second table",
       "{{part.price}}"},
      {"{{fee}} and {{fee\n", "opens {{ and never closes it", "{{fee"},
      {"{{ fee }}\n", "names no value", "{{ fee }}"},
  };
  for (const Case& c : cases) {
    console::MemoryOutput out;
    const std::optional<Fault> fault = fill_line(c.line, kFixture, "-", out);
    ASSERT_TRUE(fault) << c.line;
    EXPECT_EQ(fault->why, c.why) << c.line;
    EXPECT_EQ(fault->marker, c.marker) << c.line;
    // Even a good {{fee}} ahead of the broken marker must leave no bytes, since faults are sought
    // before writing starts.
    EXPECT_EQ(out.bytes(), "") << c.line;
  }
}

TEST(FillLine, SaysSoWhenItsOutputCannotBeWritten) {
  // The marker has a value in both rows, so only the write can fail here.
  console::MemoryOutput out(1);
  const std::optional<Fault> fault =
      fill_line("{{level.name}}\n", kFixture, "-", out);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->why, "cannot be written");
}

// Returns a copy, because the entries die with the local `values`; empty when nothing matches.
std::optional<Value> value_of(std::string_view table, std::size_t row,
                              std::string_view field) {
  const RulesValues values;
  for (const Entry& entry : values.entries()) {
    if (entry.table == table && entry.row == row && entry.field == field) {
      return entry.value;
    }
  }
  return std::nullopt;
}

// What a car that owns `upgrade` alone gets in `race`, counted from 1, as
// a document names it.
career::Place place_in(std::int64_t race, career::Upgrade upgrade) {
  // A race of 0, which the table holds when no track fits, wraps to a huge index that `at` rejects
  // by throwing.
  const auto& track = career::kRaces.at(static_cast<std::size_t>(race - 1));
  return career::place_for(track.track, {upgrade});
}

// What the documents say of each upgrade is what a car that owns it alone
// gets on those tracks.
TEST(RulesValues, EachUpgradeWinsAndPlacesSecondWhereTheDocumentsSay) {
  for (std::size_t row = 0; row < career::kCatalogue.size(); ++row) {
    const career::UpgradeOffer& offer = career::kCatalogue[row];
    SCOPED_TRACE(offer.menu_name);
    const std::optional<Value> wins = value_of("upgrade", row, "wins");
    const std::optional<Value> second = value_of("upgrade", row, "second");
    ASSERT_TRUE(wins && second);
    EXPECT_EQ(place_in(wins->number, offer.upgrade), career::Place::First);
    EXPECT_EQ(place_in(second->number, offer.upgrade), career::Place::Second);
  }
}

// The answers the documents give at the championship's question do what
// they say: one takes part, the other stays away.
TEST(RulesValues, TheChampionshipsAnswersDoWhatTheDocumentsSay) {
  const std::optional<Value> takes_part = value_of({}, 0, "takes_part");
  const std::optional<Value> stays_away = value_of({}, 0, "stays_away");
  ASSERT_TRUE(takes_part && stays_away);
  for (const auto& [answer, stays] : {std::pair{takes_part->number, false},
                                      std::pair{stays_away->number, true}}) {
    // Nothing bought, then the answer.
    console::MemoryConsole memory(std::to_string(career::kNothingNumber) + " " +
                                  std::to_string(answer) + "\n");
    career::CareerState career{
        .level_number = 1, .funds = 0, .upgrades_owned = {}};
    career::run_championship(memory.console, career);
    // The stayed-away line is the evidence for both answers: present for one, absent for the
    // other.
    const bool said = memory.output.bytes().find(career::kStayedAwayLine) !=
                      std::string::npos;
    EXPECT_EQ(said, stays) << "answer " << answer;
  }
}

}  // namespace
}  // namespace documents
