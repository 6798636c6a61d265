#include "redlist/TaxonRow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "model/Classes.h"
#include "redlist/CategoryTable.h"
#include "redlist/Decimal.h"

namespace {

std::string_view Field(const TCsvRecord& record, int column) {
  return column >= 0 && column < static_cast<int>(record.Fields.size()) ? Trimmed(record.Fields[column])
                                                                        : std::string_view{};
}

// An optional sign and decimal digits, nothing else.
std::int32_t Count(const TCsvRecord& record, int column, const char* name) {
  const std::string_view text = Field(record, column);
  if (text.empty()) throw TRowError(name, "missing count");
  const std::string_view digits = text[0] == '+' && text.size() > 1 && text[1] != '-' ? text.substr(1) : text;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range) throw TRowError(name, "too large a count: " + std::string(text));
  if (error != std::errc{} || end != digits.data() + digits.size())
    throw TRowError(name, "not a whole number: " + QuotedText(text));
  if (value < 0) throw TRowError(name, "negative count: " + std::string(text));
  return value;
}

std::optional<double> GenerationYears(const TCsvRecord& record, int column, const std::string& name) {
  const std::string_view text = Field(record, column);
  if (text.empty()) return std::nullopt;
  double years = 0;
  if (!ReadDecimal(text, years) || !(years > 0))
    throw TRowError(name, "not a positive number of years: " + QuotedText(text));
  return years;
}

// Finds the one header cell whose key is `name`; -1 where there is none.
int Find(const std::vector<std::string>& keys, const std::vector<std::string>& header, const std::string& name) {
  int at = -1;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != name) continue;
    if (at >= 0)
      throw std::invalid_argument("the header names column \"" + name + "\" twice: " + QuotedText(header[at]) +
                                  " and " + QuotedText(header[i]));
    at = static_cast<int>(i);
  }
  return at;
}

int Require(const std::vector<std::string>& keys, const std::vector<std::string>& header, const std::string& name) {
  const int at = Find(keys, header, name);
  if (at < 0) throw std::invalid_argument("the header has no column \"" + name + "\"");
  return at;
}

// The assessor's columns the reading checks (TaxonRow.h).
void ReadAssessorFields(TTaxon& taxon) {
  if (const std::string_view previous = taxon.Field("previous_category"); !previous.empty()) {
    const auto code = ListedCategoryCode(previous);
    if (!code) throw TRowError("previous_category", "not a red-list category: " + QuotedText(previous));
    taxon.PreviousCategory = *code;
  }
  if (const std::string_view year = taxon.Field("previous_year"); !year.empty()) {
    int value = 0;
    const auto [end, error] = std::from_chars(year.data(), year.data() + year.size(), value);
    if (error != std::errc{} || end != year.data() + year.size() || year.size() != 4)
      throw TRowError("previous_year", "not a year of four digits: " + QuotedText(year));
  }
  if (const std::string_view scope = taxon.Field("scope"); !scope.empty() && ColumnKey(scope) != "national" &&
                                                           ColumnKey(scope) != "regional" &&
                                                           ColumnKey(scope) != "global")
    throw TRowError("scope", "not national, regional or global: " + QuotedText(scope));
  const std::string_view override = taxon.Field("override_category");
  const std::string_view reason = taxon.Field("override_reason");
  if (!override.empty()) {
    const auto code = ListedCategoryCode(override);
    if (!code) throw TRowError("override_category", "not a red-list category: " + QuotedText(override));
    if (reason.empty())
      throw TRowError("override_reason", "the assessor's category " + *code + " needs the reason it stands for");
    taxon.OverrideCategory = *code;
    taxon.OverrideReason = std::string(reason);
  } else if (!reason.empty()) {
    throw TRowError("override_category", "a reason for an override, but no override category");
  }
}

}  // namespace

std::optional<std::string> ListedCategoryCode(std::string_view text) {
  const std::string key = ColumnKey(text);
  for (const TCategoryKind& kind : CategoryKinds)
    if (key == ColumnKey(kind.Code)) return std::string(kind.Code);
  // The Japanese names, with the numerals as Roman numerals (U+2160, U+2161) or Latin letters.
  std::string name(Trimmed(text));
  for (const auto& [roman, latin] : {std::pair{"\u2160", "I"}, std::pair{"\u2161", "II"}})
    for (std::size_t at = name.find(roman); at != std::string::npos; at = name.find(roman))
      name.replace(at, std::string_view(roman).size(), latin);
  for (const TCategoryKind& kind : CategoryKinds)
    if (name == kind.Japanese) return std::string(kind.Code);
  return std::nullopt;
}

std::string_view TTaxon::Field(std::string_view key) const {
  for (const TAssessorField& field : AssessorFields)
    if (ColumnKey(field.Name) == key) return field.Value;
  return {};
}

std::string QuotedText(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) quoted += c == '\0' ? std::string_view("\\0") : std::string_view(&c, 1);
  return quoted + '"';
}

std::int64_t TTaxon::MeshCount() const { return std::accumulate(Abundance.begin(), Abundance.end(), std::int64_t{0}); }

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string ColumnKey(std::string_view name) {
  std::string key;
  for (char c : Trimmed(name)) {
    if (c == ' ' || c == '\t' || c == '_') {
      if (key.empty() || key.back() != '_') key += '_';
    } else {
      key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  return key;
}

TColumns TColumns::FromHeader(const std::vector<std::string>& header, std::string_view generationColumn) {
  std::vector<std::string> keys;
  keys.reserve(header.size());
  for (const std::string& name : header) keys.push_back(ColumnKey(name));
  TColumns columns;
  columns.Taxon = Require(keys, header, "taxon");
  for (std::size_t i = 0; i < 4; ++i) columns.Abundance[i] = Require(keys, header, AbundanceColumns[i]);
  for (std::size_t i = 0; i < 6; ++i) columns.Changes[i] = Require(keys, header, ChangeColumns[i]);
  columns.Runs = Find(keys, header, "runs");
  const std::string generationKey = ColumnKey(generationColumn);
  std::vector<std::string_view> otherKeys{"taxon", "runs", "unknown"};
  otherKeys.insert(otherKeys.end(), CountColumns.begin(), CountColumns.end());
  otherKeys.insert(otherKeys.end(), ProtectedColumns.begin(), ProtectedColumns.end());
  if (std::find(otherKeys.begin(), otherKeys.end(), generationKey) != otherKeys.end())
    throw std::invalid_argument("column " + QuotedText(generationColumn) + " is read as " + generationKey +
                                ", so it cannot hold the generation lengths too");
  columns.GenerationYears =
      generationKey == GenerationColumn ? Find(keys, header, generationKey) : Require(keys, header, generationKey);
  if (columns.GenerationYears >= 0) columns.GenerationName = std::string(Trimmed(header[columns.GenerationYears]));
  columns.Unknown = Find(keys, header, "unknown");
  for (std::size_t i = 0; i < 4; ++i) columns.Protected[i] = Find(keys, header, ProtectedColumns[i]);

  std::vector<bool> used(header.size(), false);
  for (int at : {columns.Taxon, columns.Runs, columns.GenerationYears, columns.Unknown})
    if (at >= 0) used[at] = true;
  for (int at : columns.Abundance) used[at] = true;
  for (int at : columns.Changes) used[at] = true;
  for (int at : columns.Protected)
    if (at >= 0) used[at] = true;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (used[i]) continue;
    columns.Unused.emplace_back(static_cast<int>(i), header[i]);
    if (!Trimmed(header[i]).empty()) columns.Assessor.emplace_back(static_cast<int>(i), Trimmed(header[i]));
  }
  // The columns the reading checks are found once each, as the survey's are.
  for (const char* key : {"previous_category", "previous_year", "scope", "override_category", "override_reason"})
    Find(keys, header, key);
  return columns;
}

TTaxon ReadTaxon(const TCsvRecord& record, const TColumns& columns, std::int32_t defaultRuns) {
  TTaxon taxon;
  taxon.Line = record.Line;
  taxon.Name = std::string(Field(record, columns.Taxon));
  if (taxon.Name.empty()) throw TRowError("taxon", "missing name");
  for (std::size_t i = 0; i < 4; ++i) taxon.Abundance[i] = Count(record, columns.Abundance[i], AbundanceColumns[i]);
  for (std::size_t i = 0; i < 6; ++i) taxon.Changes[i] = Count(record, columns.Changes[i], ChangeColumns[i]);
  if (!Field(record, columns.Unknown).empty()) taxon.Unknown = Count(record, columns.Unknown, "unknown");
  if (taxon.Abundance == std::array<std::int32_t, 4>{})
    throw TRowError("a1-a4", taxon.Unknown > 0 ? "the abundance class of every mesh is unknown" : "no meshes");
  CheckTotals(taxon);
  for (std::size_t i = 0; i < 4; ++i) {
    if (Field(record, columns.Protected[i]).empty()) continue;
    taxon.Protected[i] = Count(record, columns.Protected[i], ProtectedColumns[i]);
    if (taxon.Protected[i] > taxon.Abundance[i])
      throw TRowError(ProtectedColumns[i], "more protected meshes than " + std::string(AbundanceColumns[i]) +
                                               " meshes: " + std::to_string(taxon.Protected[i]) + " > " +
                                               std::to_string(taxon.Abundance[i]));
  }
  if (taxon.Changes == std::array<std::int32_t, 6>{}) throw TRowError("c1-c6", "no change observed in any mesh");

  taxon.Runs = defaultRuns;
  if (!Field(record, columns.Runs).empty()) {
    taxon.Runs = Count(record, columns.Runs, "runs");
    if (taxon.Runs == 0) throw TRowError("runs", "at least one run is needed");
  }
  taxon.GenerationYears = GenerationYears(record, columns.GenerationYears, columns.GenerationName);
  taxon.AssessorFields.reserve(columns.Assessor.size());
  for (const auto& [position, name] : columns.Assessor)
    taxon.AssessorFields.push_back({name, std::string(Field(record, position))});
  ReadAssessorFields(taxon);
  return taxon;
}

void CheckTotals(const TTaxon& taxon) {
  constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
  std::int64_t plants = 0;
  for (std::size_t c = 0; c < taxon.Abundance.size(); ++c)
    plants += static_cast<std::int64_t>(taxon.Abundance[c]) * ClassPlants[c];
  if (taxon.MeshCount() > most)
    throw TRowError("a1-a4", "too many meshes: " + std::to_string(taxon.MeshCount()) + " in all, at most 2147483647");
  if (plants > most)
    throw TRowError("a1-a4", "too many plants: " + std::to_string(plants) + " in all, at most 2147483647");
}
