// The player's documents state the rules in their own words: every amount
// and table in them is compared here with the tables the game plays by, so
// that a rule changed in one place cannot leave a document behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "career/championship.h"
#include "career/races.h"
#include "career/rules.h"

namespace career {
namespace {

std::string read_document(std::string_view name) {
  const std::string path =
      std::string(RACING_DOC_DIR) + "/" + std::string(name);
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.is_open()) << "cannot read " << path;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The text with every run of white space as one space, as a reader sees
// prose however its lines are broken.
std::string squeezed(std::string_view text) {
  std::string out;
  for (const char byte : text) {
    const bool space =
        byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
    if (!space) {
      out += byte;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  return out;
}

// A row of a table without the glosses for the English reader: "1;Kola
// (wheels);..." as "1;Kola;...".
std::string without_glosses(const std::string& row) {
  static const std::regex gloss(" \\([^)]*\\)");
  return std::regex_replace(row, gloss, "");
}

// The rows of the man page's table under ".SS heading", without its
// options and format lines, and without glosses.
std::vector<std::string> table_rows(const std::string& page,
                                    std::string_view heading) {
  const std::string start = ".SS " + std::string(heading) + "\n.TS\n";
  std::size_t at = page.find(start);
  if (at == std::string::npos)
    return {"no table under " + std::string(heading)};
  at += start.size();
  // The options line ends in ';', the format line in '.'.
  at = page.find(".\n", at) + 2;
  std::vector<std::string> rows;
  std::istringstream lines(page.substr(at, page.find("\n.TE\n", at) - at + 1));
  for (std::string row; std::getline(lines, row);) {
    rows.push_back(without_glosses(row));
  }
  return rows;
}

// The name a row of the level prompt shows, " 1.Bardzo latwy " as
// "Bardzo latwy".
std::string level_name(const DifficultyLevel& level) {
  std::string_view line = level.prompt_line;
  line.remove_prefix(line.find('.') + 1);
  return std::string(line.substr(0, line.find_last_not_of(' ') + 1));
}

// The race, counted from 1, whose track puts `upgrade` in `place`.
std::size_t race_placing(Upgrade upgrade, Upgrade TrackRow::*place) {
  for (std::size_t i = 0; i < kRaces.size(); ++i) {
    if (kRaces[i].track.*place == upgrade) return i + 1;
  }
  return 0;
}

// A number as troff writes it, with its minus sign escaped.
std::string troff_number(std::int64_t number) {
  const std::string digits = std::to_string(number);
  return number < 0 ? "\\" + digits : digits;
}

TEST(ManPage, TablesListEveryLevelAndUpgradeAsTheGameHasThem) {
  const std::string page = read_document("racing-manager.6");
  ASSERT_FALSE(page.empty());
  std::vector<std::string> levels;
  levels.reserve(kDifficultyLevels.size() + 1);
  for (const DifficultyLevel& level : kDifficultyLevels) {
    levels.push_back(std::to_string(level.number) + ";" + level_name(level) +
                     ";" + std::to_string(level.starting_funds) + " zl");
  }
  levels.push_back("other;(not confirmed);" +
                   std::to_string(kUnlistedLevelFunds) + " zl");
  EXPECT_EQ(table_rows(page, "Levels"), levels);

  std::vector<std::string> upgrades;
  upgrades.reserve(kCatalogue.size() + 1);
  for (const UpgradeOffer& offer : kCatalogue) {
    upgrades.push_back(
        std::to_string(offer.menu_number) + ";" + std::string(offer.menu_name) +
        ";" + std::to_string(offer.price) + " zl;wins race " +
        std::to_string(race_placing(offer.upgrade, &TrackRow::first_place)) +
        ";second in race " +
        std::to_string(race_placing(offer.upgrade, &TrackRow::second_place)));
  }
  upgrades.push_back(std::to_string(kNothingNumber) + ";" +
                     std::string(kNothingName) + ";;;");
  EXPECT_EQ(table_rows(page, "Upgrades"), upgrades);
}

TEST(ManPage, ProseStatesThePrizesTheChampionshipAndTheScoreAsTheGameHasThem) {
  const std::string prose = squeezed(read_document("racing-manager.6"));
  ASSERT_FALSE(prose.empty());
  const std::vector<std::string> sentences = {
      "First place pays " + std::to_string(prize_for(Place::First).prize) +
          " zl, second " + std::to_string(prize_for(Place::Second).prize) +
          " zl and third " + std::to_string(prize_for(Place::Third).prize) +
          " zl.",
      "the player answers " + std::to_string(kTakesPart) + " to take part",
      "The score is (level \\- 1) \\(mu " + std::to_string(kLevelStep) + " + " +
          std::to_string(kBaseScore) + ", plus " +
          std::to_string(kChampionshipBonus) + " when the championship is won,",
      // A level beyond the range counts as its top, and the score wraps.
      "so " +
          std::to_string(
              std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) +
          " scores " +
          troff_number(
              final_score(std::numeric_limits<std::int32_t>::max(), false)) +
          ".",
  };
  for (const std::string& sentence : sentences) {
    EXPECT_TRUE(prose.find(sentence) != std::string::npos)
        << "racing-manager.6 does not say: " << sentence;
  }
}

TEST(ManPage, FeeAndExampleScoreAreTheOnesTheGameShows) {
  const std::string prose = squeezed(read_document("racing-manager.6"));
  ASSERT_FALSE(prose.empty());
  std::smatch fee;
  ASSERT_TRUE(std::regex_search(
      prose, fee, std::regex("names an entry fee of ([0-9]+) zl")));
  EXPECT_NE(kInvitationLine.find("Wpisowe kosztuje " + fee.str(1) + "zl."),
            std::string_view::npos)
      << "the page's fee " << fee.str(1) << " is not the invitation's";

  // The example's replies win the championship at the level they choose.
  std::smatch example;
  ASSERT_TRUE(std::regex_search(
      prose, example,
      std::regex("These seven play level ([0-9]+):.* for a score of "
                 "([0-9]+):")));
  EXPECT_EQ(example.str(2),
            std::to_string(final_score(std::stoi(example.str(1)), true)));
}

TEST(WindowsReadme, StatesTheLevelsUpgradesAndScoreAsTheGameHasThem) {
  std::string levels = "Levels: ";
  for (const DifficultyLevel& level : kDifficultyLevels) {
    if (level.number > 1) levels += ", ";
    levels += std::to_string(level.number) + " " + level_name(level) + " (" +
              std::to_string(level.starting_funds) + " zl)";
  }
  levels += "; any other number plays with " +
            std::to_string(kUnlistedLevelFunds) + " zl.";

  std::string upgrades = "Upgrades: ";
  for (const UpgradeOffer& offer : kCatalogue) {
    upgrades += std::to_string(offer.menu_number) + " " +
                std::string(offer.menu_name) + " " +
                std::to_string(offer.price) + " zl, ";
  }
  upgrades += std::to_string(kNothingNumber) + " " + std::string(kNothingName) +
              " (nothing).";

  const std::string score =
      "The score is (level - 1) x " + std::to_string(kLevelStep) + " + " +
      std::to_string(kBaseScore) + ", plus " +
      std::to_string(kChampionshipBonus) + " for a won championship.";

  const std::string prose = squeezed(read_document("README-windows.txt"));
  ASSERT_FALSE(prose.empty());
  for (const std::string& sentence : {levels, upgrades, score}) {
    EXPECT_TRUE(prose.find(sentence) != std::string::npos)
        << "README-windows.txt does not say: " << sentence;
  }
}

}  // namespace
}  // namespace career
