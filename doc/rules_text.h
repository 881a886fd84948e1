// The rules as the documents state them. A document's source writes
// {{name}} where an amount or a table's cell goes, and the build fills it
// from career/'s tables, so that no document types an amount:
//   {{name}}              an amount or a text of its own (kRulesValues'
//                         names below)
//   {{table.field}}       a field of a table's row; a line that names one
//                         is written once for each row of that table
//   {{table.N.field}}     that field of the table's Nth row, counted from 1
// The tables are `level` (number, name, funds, won_score) and
// `upgrade` (number, name, english, price, wins, second).
#ifndef RACING_DOC_RULES_TEXT_H_
#define RACING_DOC_RULES_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/console.h"

namespace documents {

/// A value a document names: a number, or a text when `is_text`.
struct Value {
  std::int64_t number = 0;
  std::string_view text;
  bool is_text = false;
};

/// One named value: an amount of its own (no table), or a field of the
/// row-th row of a table.
struct Entry {
  std::string_view table;
  std::size_t row = 0;
  std::string_view field;
  Value value;
};

/// Every value the documents may name, taken from career/'s tables.
class RulesValues {
 public:
  RulesValues();

  [[nodiscard]] std::span<const Entry> entries() const& {
    return std::span(entries_).first(count_);
  }
  // A span of a temporary's entries would outlive them.
  std::span<const Entry> entries() const&& = delete;

 private:
  void add(std::string_view table, std::size_t row, std::string_view field,
           Value value);

  std::array<Entry, 64> entries_{};
  std::size_t count_ = 0;
};

/// Writes `value`: a text as it is, a number in decimal with `minus` for
/// a negative one's sign. False when it cannot be written.
bool write_value(const Value& value, std::string_view minus,
                 console::OutputSink& out);

/// Why a line of a template cannot be filled, and the marker at fault.
struct Fault {
  std::string_view why;
  std::string_view marker;
};

/// Writes `line`, a line of a template with its line end, to `out` with
/// each marker filled from `entries`, numbers in decimal with `minus` for
/// a negative one's sign. Writes nothing and returns the fault when a
/// marker names no value, the line names the fields of two tables, or a
/// {{ has no }}.
std::optional<Fault> fill_line(std::string_view line,
                               std::span<const Entry> entries,
                               std::string_view minus,
                               console::OutputSink& out);

}  // namespace documents

#endif  // RACING_DOC_RULES_TEXT_H_
