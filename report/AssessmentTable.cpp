#include "report/AssessmentTable.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "assess/Category.h"
#include "model/Periods.h"
#include "redlist/Csv.h"
#include "redlist/Decimal.h"
#include "report/ReportText.h"

namespace {

std::string Percent(double fraction, const char* format) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, fraction * 100);
  return buffer;
}

// Plants whole where they are, else in tenths.
std::string PlantsText(double plants) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, plants == std::floor(plants) ? "%.0f" : "%.1f", plants);
  return buffer;
}

// Criterion A3's reduction at its horizon, and that horizon.
const TReading& A3Reading(const TAssessment& a) { return a.AtBest.A3.Readings[0]; }
const TReductionBounds& A3Range(const TAssessment& a) { return a.Bounds.ReductionAt(*A3Reading(a).Years); }

// A column for each tenth year: prefix_000 ... prefix_100.
void AddYears(std::vector<TTableColumn>& columns, const char* prefix, TCellKind kind,
              const std::function<std::string(const TTaxon&, const TAssessment&, int)>& cell) {
  for (int s = 0; s <= Periods; ++s) {
    char name[32];
    std::snprintf(name, sizeof name, "%s_%03d", prefix, YearsPerPeriod * s);
    columns.push_back({name, kind, [cell, s](const TTaxon& t, const TAssessment& a) { return cell(t, a, s); }});
  }
}

// What protection would change: the protection as read, the survey under
// it, and the fewest meshes more to protect.
void AddProtectionColumns(std::vector<TTableColumn>& c) {
  c.push_back({"protection_success", TCellKind::Number,
               [](const TTaxon&, const TAssessment& a) { return ShortestDecimal(a.Protection.Success); }});
  for (std::size_t i = 0; i < ProtectedColumns.size(); ++i)
    c.push_back({ProtectedColumns[i], TCellKind::Count,
                 [i](const TTaxon&, const TAssessment& a) { return std::to_string(a.Protection.Meshes[i]); }});
  AddYears(c, "protected_exact", TCellKind::Number,
           [](const TTaxon&, const TAssessment& a, int s) { return Percent(a.Protection.Exact[s], "%.6g"); });
  c.push_back({"protected_exact_lo_100", TCellKind::Number,
               [](const TTaxon&, const TAssessment& a) { return Percent(a.Protection.Bounds.Low[Periods], "%.6g"); }});
  c.push_back({"protected_exact_hi_100", TCellKind::Number,
               [](const TTaxon&, const TAssessment& a) { return Percent(a.Protection.Bounds.High[Periods], "%.6g"); }});
  c.push_back({"protected_expected_plants", TCellKind::Number,
               [](const TTaxon&, const TAssessment& a) { return PlantsText(a.Protection.ExpectedPlants[Periods]); }});
  c.push_back({"protected_a3_reduction", TCellKind::Number, [](const TTaxon&, const TAssessment& a) {
                 return Percent(a.Protection.AtBest.A3.Readings[0].Quantity, "%.6g");
               }});
  c.push_back({"protected_red_list_category", TCellKind::Text,
               [](const TTaxon&, const TAssessment& a) { return a.Protection.Listing.Category; }});
  c.push_back({"protected_red_list_range", TCellKind::Text,
               [](const TTaxon&, const TAssessment& a) { return a.Protection.Listing.RangeText(); }});
  c.push_back({"protected_criteria", TCellKind::Text,
               [](const TTaxon&, const TAssessment& a) { return a.Protection.Listing.CriteriaText; }});
  const char* const protectNames[] = {"protect_a1", "protect_a2", "protect_a3", "protect_a4"};
  for (std::size_t i = 0; i < 4; ++i)
    c.push_back({protectNames[i], TCellKind::Count, [i](const TTaxon&, const TAssessment& a) {
                   const TFewestMeshes& f = a.Protection.Fewest;
                   return f.Added ? std::to_string((*f.Added)[i]) : std::string();
                 }});
  c.push_back({"protect_total", TCellKind::Count, [](const TTaxon&, const TAssessment& a) {
                 const TFewestMeshes& f = a.Protection.Fewest;
                 return f.Added ? std::to_string(f.Total) : std::string();
               }});
  c.push_back({"protect_category", TCellKind::Text,
               [](const TTaxon&, const TAssessment& a) { return a.Protection.Fewest.Category; }});
  c.push_back({"protect_exact_100", TCellKind::Number, [](const TTaxon&, const TAssessment& a) {
                 const TFewestMeshes& f = a.Protection.Fewest;
                 return f.Added ? Percent(f.Probability100, "%.6g") : std::string();
               }});
  c.push_back(
      {"protect_note", TCellKind::Text, [](const TTaxon&, const TAssessment& a) { return a.Protection.Fewest.Note; }});
}

std::vector<TTableColumn> MakeColumns() {
  std::vector<TTableColumn> c;
  c.push_back({"taxon", TCellKind::Text, [](const TTaxon& t, const TAssessment&) { return t.Name; }});
  c.push_back({"initial_plants", TCellKind::Count,
               [](const TTaxon&, const TAssessment& a) { return std::to_string(a.InitialPlants); }});
  c.push_back(
      {"runs", TCellKind::Count, [](const TTaxon&, const TAssessment& a) { return std::to_string(a.Tally.RunCount); }});
  AddYears(c, "mc", TCellKind::Number, [](const TTaxon&, const TAssessment& a, int s) { return a.Tally.RateText(s); });
  const char* const wilsonNames[] = {"mc_100_wilson_low", "mc_100_wilson_high"};
  for (std::size_t side = 0; side < 2; ++side)
    c.push_back({wilsonNames[side], TCellKind::Number, [side](const TTaxon&, const TAssessment& a) {
                   return Percent(WilsonInterval(a.Tally.ExtinctCounts[Periods], a.Tally.RunCount)[side], "%.4f");
                 }});
  AddYears(c, "exact", TCellKind::Number,
           [](const TTaxon&, const TAssessment& a, int s) { return Percent(a.Exact[s], "%.6g"); });
  c.push_back({"category", TCellKind::Category, [](const TTaxon&, const TAssessment& a) { return a.Category; }});
  // What the row was read as, for the record.
  c.push_back({"line", TCellKind::Count, [](const TTaxon& t, const TAssessment&) { return std::to_string(t.Line); }});
  for (std::size_t i = 0; i < AbundanceColumns.size(); ++i)
    c.push_back({AbundanceColumns[i], TCellKind::Count,
                 [i](const TTaxon& t, const TAssessment&) { return std::to_string(t.Abundance[i]); }});
  for (std::size_t i = 0; i < ChangeColumns.size(); ++i)
    c.push_back({ChangeColumns[i], TCellKind::Count,
                 [i](const TTaxon& t, const TAssessment&) { return std::to_string(t.Changes[i]); }});
  c.push_back({"generation_years", TCellKind::Number, [](const TTaxon& t, const TAssessment&) {
                 return t.GenerationYears ? ShortestDecimal(*t.GenerationYears) : std::string();
               }});
  c.push_back({"cr_horizon_years", TCellKind::Number, [](const TTaxon& t, const TAssessment&) {
                 return ShortestDecimal(THorizons::ForGeneration(t.GenerationYears).CrYears);
               }});
  c.push_back({"en_horizon_years", TCellKind::Number, [](const TTaxon& t, const TAssessment&) {
                 return ShortestDecimal(THorizons::ForGeneration(t.GenerationYears).EnYears);
               }});
  c.push_back(
      {"unknown", TCellKind::Count, [](const TTaxon& t, const TAssessment&) { return std::to_string(t.Unknown); }});
  c.push_back({"draws", TCellKind::Count, [](const TTaxon&, const TAssessment& a) { return std::to_string(a.Draws); }});
  AddYears(c, "exact_lo", TCellKind::Number,
           [](const TTaxon&, const TAssessment& a, int s) { return Percent(a.Bounds.Low[s], "%.6g"); });
  AddYears(c, "exact_hi", TCellKind::Number,
           [](const TTaxon&, const TAssessment& a, int s) { return Percent(a.Bounds.High[s], "%.6g"); });
  c.push_back({"category_low", TCellKind::Category, [](const TTaxon&, const TAssessment& a) { return a.CategoryLow; }});
  c.push_back(
      {"category_high", TCellKind::Category, [](const TTaxon&, const TAssessment& a) { return a.CategoryHigh; }});
  c.push_back({"category_range", TCellKind::Text, [](const TTaxon&, const TAssessment& a) { return a.Range.Text(); }});
  c.push_back({"decided_by", TCellKind::Text, [](const TTaxon&, const TAssessment& a) { return a.Decision.Text(); }});
  c.push_back({"warnings", TCellKind::Text, [](const TTaxon&, const TAssessment& a) {
                 std::string warnings;
                 for (const TWarning& warning : a.Warnings) warnings += (warnings.empty() ? "" : "; ") + warning.En;
                 return warnings;
               }});
  // The listing: criterion A3, the population, criteria C and D, the listed category.
  c.push_back({"a3_reduction", TCellKind::Number,
               [](const TTaxon&, const TAssessment& a) { return Percent(A3Reading(a).Quantity, "%.6g"); }});
  c.push_back({"a3_years", TCellKind::Number,
               [](const TTaxon&, const TAssessment& a) { return ShortestDecimal(*A3Reading(a).Years); }});
  c.push_back({"a3_lo", TCellKind::Number,
               [](const TTaxon&, const TAssessment& a) { return Percent(A3Range(a).Low, "%.6g"); }});
  c.push_back({"a3_hi", TCellKind::Number,
               [](const TTaxon&, const TAssessment& a) { return Percent(A3Range(a).High, "%.6g"); }});
  c.push_back(
      {"category_a3", TCellKind::Category, [](const TTaxon&, const TAssessment& a) { return a.AtBest.A3.Category; }});
  c.push_back({"population", TCellKind::Number,
               [](const TTaxon&, const TAssessment& a) { return PlantsText(a.Figures.Population.Best); }});
  c.push_back({"population_low", TCellKind::Number,
               [](const TTaxon&, const TAssessment& a) { return PlantsText(a.Figures.Population.Low); }});
  c.push_back({"population_high", TCellKind::Number, [](const TTaxon&, const TAssessment& a) {
                 return std::isinf(a.Figures.Population.High) ? std::string() : PlantsText(a.Figures.Population.High);
               }});
  c.push_back(
      {"category_c", TCellKind::Category, [](const TTaxon&, const TAssessment& a) { return a.AtBest.CategoryC(); }});
  c.push_back(
      {"category_d", TCellKind::Category, [](const TTaxon&, const TAssessment& a) { return a.AtBest.D.Category; }});
  c.push_back({"median_extinction_years", TCellKind::Text,
               [](const TTaxon&, const TAssessment& a) { return MedianExtinctionText(a.MedianExtinctionYears); }});
  c.push_back(
      {"red_list_category", TCellKind::Text, [](const TTaxon&, const TAssessment& a) { return a.Listing.Category; }});
  c.push_back(
      {"red_list_range", TCellKind::Text, [](const TTaxon&, const TAssessment& a) { return a.Listing.RangeText(); }});
  c.push_back(
      {"criteria", TCellKind::Text, [](const TTaxon&, const TAssessment& a) { return a.Listing.CriteriaText; }});
  c.push_back({"attitude", TCellKind::Text,
               [](const TTaxon&, const TAssessment& a) { return std::string(AttitudeName(a.Listing.Attitude)); }});
  // Who listed it: the program's category beside the assessor's where that stands.
  c.push_back({"program_category", TCellKind::Text,
               [](const TTaxon&, const TAssessment& a) { return a.Listing.ProgramCategory; }});
  c.push_back({"listed_by", TCellKind::Text, [](const TTaxon&, const TAssessment& a) {
                 return std::string(a.Listing.ByAssessor() ? "assessor" : "program");
               }});
  c.push_back({"change", TCellKind::Text, [](const TTaxon& t, const TAssessment& a) {
                 return CategoryChange(t.PreviousCategory, a.Listing.Category);
               }});
  c.push_back({"missing_information", TCellKind::Text,
               [](const TTaxon& t, const TAssessment& a) { return MissingInformation(t, a); }});
  AddProtectionColumns(c);
  // Added after the columns above, which keep their places.
  c.push_back(
      {"red_list_best", TCellKind::Category, [](const TTaxon&, const TAssessment& a) { return a.Listing.Range.Best; }});
  c.push_back({"decline_observed", TCellKind::Text, [](const TTaxon&, const TAssessment& a) {
                 return std::string(a.Listing.DeclineObserved ? "yes" : "no");
               }});
  c.push_back({"nearly_met", TCellKind::Text, [](const TTaxon&, const TAssessment& a) { return a.Listing.NearlyMet; }});
  return c;
}

}  // namespace

const std::vector<TTableColumn>& AssessmentColumns() {
  static const std::vector<TTableColumn> columns = MakeColumns();
  return columns;
}

std::vector<std::string> AssessorColumnNames(const std::vector<std::string>& assessorColumns) {
  std::set<std::string> taken;
  for (const TTableColumn& column : AssessmentColumns()) taken.insert(column.Name);
  std::vector<std::string> names;
  for (const std::string& column : assessorColumns) {
    std::string name = column;
    while (taken.contains(ColumnKey(name))) name.insert(0, "input_");
    taken.insert(ColumnKey(name));
    names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::string> AssessmentHeaderCells(const std::vector<std::string>& assessorColumns) {
  std::vector<std::string> cells;
  for (const TTableColumn& column : AssessmentColumns()) cells.push_back(column.Name);
  for (std::string& name : AssessorColumnNames(assessorColumns)) cells.push_back(std::move(name));
  return cells;
}

std::vector<std::string> AssessmentCells(const TTaxon& taxon, const TAssessment& assessment) {
  std::vector<std::string> cells;
  cells.reserve(AssessmentColumns().size() + taxon.AssessorFields.size());
  for (const TTableColumn& column : AssessmentColumns()) cells.push_back(column.Cell(taxon, assessment));
  for (const TAssessorField& field : taxon.AssessorFields) cells.push_back(field.Value);
  return cells;
}

std::string AssessmentHeader(const std::vector<std::string>& assessorColumns) {
  return CsvLine(AssessmentHeaderCells(assessorColumns));
}

std::string AssessmentRow(const TTaxon& taxon, const TAssessment& assessment) {
  return CsvLine(AssessmentCells(taxon, assessment));
}

std::string CsvLine(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ',';
    line += CsvField(cells[i]);
  }
  return line;
}

std::string TableStart(bool excel) { return excel ? "\xEF\xBB\xBF" : ""; }

std::string TableLine(const std::string& line, bool excel) {
  return excel ? SpreadsheetRow(line) + "\r\n" : line + "\n";
}
