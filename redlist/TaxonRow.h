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

  // Throws std::invalid_argument naming a required column that is missing or
  // a column that two header cells name. The generation length is read from
  // the column `generationColumn` names (matched as every name is); a name
  // other than generation_years is the user's, and so required.
  static TColumns FromHeader(const std::vector<std::string>& header,
                             std::string_view generationColumn = GenerationColumn);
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

  std::int64_t MeshCount() const;  // of known class
};

// Throws TRowError for a missing count or one that is not a decimal whole
// number, a negative one, more protected meshes of a class than it has, no meshes, only meshes of unknown class, more
// meshes or plants in all than a plant count holds, no change observed, or a run count or generation length out of
// range.
TTaxon ReadTaxon(const TCsvRecord& record, const TColumns& columns, std::int32_t defaultRuns);

// `text` in double quotes for a message, a NUL in it shown as \0 (a terminal
// would show nothing, and what reads a message as a C string stop there).
std::string QuotedText(std::string_view text);

// Text without the spaces and tabs around it.
std::string_view Trimmed(std::string_view text);
