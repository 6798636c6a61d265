#pragma once
// A taxon as its CSV row gives it: columns found by name in the header, counts
// read as decimal whole numbers (a spreadsheet's column of whole numbers means
// decimal, whatever the window's fields accept). Standard library only.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "redlist/Csv.h"

// The count columns, in class order: the abundance classes, then the kinds of change.
inline constexpr std::array<const char*, 10> CountColumns{"a1", "a2", "a3", "a4", "c1", "c2", "c3", "c4", "c5", "c6"};
inline constexpr std::span<const char* const, 4> AbundanceColumns{CountColumns.data(), 4};
inline constexpr std::span<const char* const, 6> ChangeColumns{CountColumns.data() + 4, 6};

// The optional columns of the meshes of each class that lie in protected areas.
inline constexpr std::array<const char*, 4> ProtectedColumns{"protected_a1", "protected_a2", "protected_a3",
                                                             "protected_a4"};

// A row that cannot be assessed: which column, and why.
struct TRowError : std::runtime_error {
  TRowError(std::string column, const std::string& message) : std::runtime_error(message), Column(std::move(column)) {}
  std::string Column;
};

// A column name as matched: without the spaces around it, ASCII letters in
// lower case, every run of spaces and underscores inside it one "_", so that
// "Generation years" finds generation_years.
std::string ColumnKey(std::string_view name);

// The column a generation length is read from unless the user names another.
inline constexpr const char* GenerationColumn = "generation_years";

// Where the columns of a taxon stand in the header.
struct TColumns {
  int Taxon = -1;
  std::array<int, 4> Abundance{};
  std::array<int, 6> Changes{};
  int Runs = -1;
  int GenerationYears = -1;
  std::string GenerationName = GenerationColumn;  // that column's name, for its row errors
  int Unknown = -1;
  std::array<int, 4> Protected{-1, -1, -1, -1};  // ProtectedColumns, -1 where absent
  // Header cells that name none of these: position (from 0) and name as written.
  std::vector<std::pair<int, std::string>> Unused;
  // Of those, the ones with a name, kept for the assessor: position and name
  // without the spaces around it.
  std::vector<std::pair<int, std::string>> Assessor;

  // Throws std::invalid_argument naming a required column that is missing or
  // a column that two header cells name. The generation length is read from
  // the column `generationColumn` names (matched as every name is); a name
  // other than generation_years is the user's, and so required.
  static TColumns FromHeader(const std::vector<std::string>& header,
                             std::string_view generationColumn = GenerationColumn);
};

// The assessor's columns that the program knows and shows in their place
// (ColumnKey's form); the reading checks those marked * in ReadTaxon. Every
// other column with a name is the assessor's too, kept as it is.
inline constexpr std::array<const char*, 16> KnownAssessorColumns{
    "scientific_name",   "authority",         "family",          "scope",
    "assessor",          "reviewer",          "assessment_date", "survey_years",
    "generation_source", "previous_category",  // *
    "previous_year",     "change_reason",     "threats",         "references",
    "override_category",  // *
    "override_reason"};

// A taxon's cell of an assessor's column: the column's name as the header
// writes it (without the spaces around it) and the text (likewise).
struct TAssessorField {
  std::string Name;
  std::string Value;
  bool operator==(const TAssessorField&) const = default;
};

struct TTaxon {
  std::string Name;                         // without the spaces around it
  std::array<std::int32_t, 4> Abundance{};  // meshes per abundance class
  std::array<std::int32_t, 6> Changes{};    // meshes per kind of change, as entered
  std::int32_t Unknown = 0;                 // meshes with plants, of unknown abundance class
  std::array<std::int32_t, 4> Protected{};  // of Abundance, meshes in protected areas
  std::int32_t Runs = 0;
  std::optional<double> GenerationYears;
  int Line = 0;
  // Every assessor's column, in the header's order, empty cells too.
  std::vector<TAssessorField> AssessorFields;
  // Read from them, as category codes (ListedCategoryCode), "" where not given:
  // the category of the list before, and the assessor's own listing with its reason.
  std::string PreviousCategory;
  std::string OverrideCategory;
  std::string OverrideReason;

  std::int64_t MeshCount() const;  // of known class
  // The text of the assessor's column whose key (ColumnKey) is `key`; "" where there is none.
  std::string_view Field(std::string_view key) const;
};

// The category code a red list writes for `text`: a code of the category
// table (CategoryTable.h: EX, EW, RE, CR, EN, VU, NT, LC, DD, NE, NA or "-",
// any case), or the table's Japanese name of one (絶滅危惧IA類 for CR and so
// on, with Roman or Latin numerals); none for
// anything else, "絶滅危惧I類" among them (CR or EN: it does not say which).
std::optional<std::string> ListedCategoryCode(std::string_view text);

// Throws TRowError for a missing count or one that is not a decimal whole
// number, a negative one, more protected meshes of a class than it has, no meshes, only meshes of unknown class, more
// meshes or plants in all than a plant count holds, no change observed, or a run count or generation length out of
// range; and, of the assessor's columns, for a previous or override category that is no category, a previous year
// that is no year, a scope other than national, regional or global, and an override without its reason or a reason
// without its override.
TTaxon ReadTaxon(const TCsvRecord& record, const TColumns& columns, std::int32_t defaultRuns);

// The model holds a survey's totals in a plant count: throws TRowError, in
// the program's words, for more meshes or plants in all.
void CheckTotals(const TTaxon& taxon);

// `text` in double quotes for a message, a NUL in it shown as \0 (a terminal
// would show nothing, and what reads a message as a C string stop there).
std::string QuotedText(std::string_view text);

// Text without the spaces and tabs around it.
std::string_view Trimmed(std::string_view text);
