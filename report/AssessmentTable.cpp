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

using TValue = TTableColumn::TValue;

std::string Formatted(double value, const char* format) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Plants whole where they are, else in tenths.
std::string PlantsText(double plants) { return Formatted(plants, plants == std::floor(plants) ? "%.0f" : "%.1f"); }

// A Number column: its value and the text the table writes of it.
TTableColumn NumberColumn(std::string name, const TValue& value, const std::function<std::string(double)>& text) {
  return {std::move(name), TCellKind::Number,
          [value, text](const TTaxon& t, const TAssessment& a) { return text(value(t, a)); }, value};
}

// A Number column of a fraction, as a percentage written in `format`.
TTableColumn PercentColumn(std::string name, const char* format,
                           const std::function<double(const TAssessment&)>& fraction) {
  return NumberColumn(
      std::move(name), [fraction](const TTaxon&, const TAssessment& a) { return fraction(a) * 100; },
      [format](double percent) { return Formatted(percent, format); });
}

TTableColumn DecimalColumn(std::string name, const TValue& value) {
  return NumberColumn(std::move(name), value, [](double v) { return ShortestDecimal(v); });
}

// Criterion A3's reduction at its horizon, and that horizon.
const TReading& A3Reading(const TAssessment& a) { return a.AtBest.A3.Readings[0]; }
const TReductionBounds& A3Range(const TAssessment& a) { return a.Bounds.ReductionAt(*A3Reading(a).Years); }

// A column for each tenth year, prefix_000 ... prefix_100: `column` makes it
// from its name and its period.
void AddYears(std::vector<TTableColumn>& columns, const char* prefix,
              const std::function<TTableColumn(std::string, std::size_t)>& column) {
  for (int s = 0; s <= Periods; ++s) {
    char name[32];
    std::snprintf(name, sizeof name, "%s_%03d", prefix, YearsPerPeriod * s);
    columns.push_back(column(name, static_cast<std::size_t>(s)));
  }
}

// The percentages of a curve at each tenth year, as `format` writes them.
void AddCurve(std::vector<TTableColumn>& columns, const char* prefix,
              const std::function<const TExtinctionCurve&(const TAssessment&)>& curve) {
  AddYears(columns, prefix, [curve](std::string name, std::size_t s) {
    return PercentColumn(std::move(name), "%.6g", [curve, s](const TAssessment& a) { return curve(a)[s]; });
  });
}

// What protection would change: the protection as read, the survey under
// it, and the fewest meshes more to protect (empty where none will do).
void AddProtectionColumns(std::vector<TTableColumn>& c) {
  c.push_back(
      DecimalColumn("protection_success", [](const TTaxon&, const TAssessment& a) { return a.Protection.Success; }));
  for (std::size_t i = 0; i < ProtectedColumns.size(); ++i)
    c.push_back({ProtectedColumns[i], TCellKind::Count,
                 [i](const TTaxon&, const TAssessment& a) { return std::to_string(a.Protection.Meshes[i]); }});
  AddCurve(c, "protected_exact", [](const TAssessment& a) -> const TExtinctionCurve& { return a.Protection.Exact; });
  c.push_back(PercentColumn("protected_exact_lo_100", "%.6g",
                            [](const TAssessment& a) { return a.Protection.Bounds.Low[Periods]; }));
  c.push_back(PercentColumn("protected_exact_hi_100", "%.6g",
                            [](const TAssessment& a) { return a.Protection.Bounds.High[Periods]; }));
  c.push_back(NumberColumn(
      "protected_expected_plants",
      [](const TTaxon&, const TAssessment& a) { return a.Protection.ExpectedPlants[Periods]; }, PlantsText));
  c.push_back(PercentColumn("protected_a3_reduction", "%.6g",
                            [](const TAssessment& a) { return a.Protection.AtBest.A3.Readings[0].Quantity; }));
  c.push_back({"protected_red_list_category", TCellKind::Category,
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
  c.push_back(NumberColumn(
      "protect_exact_100",
      [](const TTaxon&, const TAssessment& a) {
        const TFewestMeshes& f = a.Protection.Fewest;
        return f.Added ? f.Probability100 * 100 : std::nan("");
      },
      [](double percent) { return std::isnan(percent) ? std::string() : Formatted(percent, "%.6g"); }));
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
  // The window's rates, in tenths of a percent as its labels show them.
  AddYears(c, "mc", [](std::string name, std::size_t s) {
    return TTableColumn{std::move(name), TCellKind::Number,
                        [s](const TTaxon&, const TAssessment& a) { return a.Tally.RateText(static_cast<int>(s)); },
                        [s](const TTaxon&, const TAssessment& a) {
                          return ExtinctTenthsOfPercent(a.Tally.ExtinctCounts[s], a.Tally.RunCount) / 10.0;
                        }};
  });
  const char* const wilsonNames[] = {"mc_100_wilson_low", "mc_100_wilson_high"};
  for (std::size_t side = 0; side < 2; ++side)
    c.push_back(PercentColumn(wilsonNames[side], "%.4f", [side](const TAssessment& a) {
      return WilsonInterval(a.Tally.ExtinctCounts[Periods], a.Tally.RunCount)[side];
    }));
  AddCurve(c, "exact", [](const TAssessment& a) -> const TExtinctionCurve& { return a.Exact; });
  c.push_back({"category", TCellKind::Category, [](const TTaxon&, const TAssessment& a) { return a.Category; }});
  // What the row was read as, for the record.
  c.push_back({"line", TCellKind::Count, [](const TTaxon& t, const TAssessment&) { return std::to_string(t.Line); }});
  for (std::size_t i = 0; i < AbundanceColumns.size(); ++i)
    c.push_back({AbundanceColumns[i], TCellKind::Count,
                 [i](const TTaxon& t, const TAssessment&) { return std::to_string(t.Abundance[i]); }});
  for (std::size_t i = 0; i < ChangeColumns.size(); ++i)
    c.push_back({ChangeColumns[i], TCellKind::Count,
                 [i](const TTaxon& t, const TAssessment&) { return std::to_string(t.Changes[i]); }});
  c.push_back(NumberColumn(
      "generation_years", [](const TTaxon& t, const TAssessment&) { return t.GenerationYears.value_or(std::nan("")); },
      [](double years) { return std::isnan(years) ? std::string() : ShortestDecimal(years); }));
  c.push_back(DecimalColumn("cr_horizon_years", [](const TTaxon& t, const TAssessment&) {
    return THorizons::ForGeneration(t.GenerationYears).CrYears;
  }));
  c.push_back(DecimalColumn("en_horizon_years", [](const TTaxon& t, const TAssessment&) {
    return THorizons::ForGeneration(t.GenerationYears).EnYears;
  }));
  c.push_back(
      {"unknown", TCellKind::Count, [](const TTaxon& t, const TAssessment&) { return std::to_string(t.Unknown); }});
  c.push_back({"draws", TCellKind::Count, [](const TTaxon&, const TAssessment& a) { return std::to_string(a.Draws); }});
  AddCurve(c, "exact_lo", [](const TAssessment& a) -> const TExtinctionCurve& { return a.Bounds.Low; });
  AddCurve(c, "exact_hi", [](const TAssessment& a) -> const TExtinctionCurve& { return a.Bounds.High; });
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
  c.push_back(PercentColumn("a3_reduction", "%.6g", [](const TAssessment& a) { return A3Reading(a).Quantity; }));
  c.push_back(DecimalColumn("a3_years", [](const TTaxon&, const TAssessment& a) { return *A3Reading(a).Years; }));
  c.push_back(PercentColumn("a3_lo", "%.6g", [](const TAssessment& a) { return A3Range(a).Low; }));
  c.push_back(PercentColumn("a3_hi", "%.6g", [](const TAssessment& a) { return A3Range(a).High; }));
  c.push_back(
      {"category_a3", TCellKind::Category, [](const TTaxon&, const TAssessment& a) { return a.AtBest.A3.Category; }});
  c.push_back(NumberColumn(
      "population", [](const TTaxon&, const TAssessment& a) { return a.Figures.Population.Best; }, PlantsText));
  c.push_back(NumberColumn(
      "population_low", [](const TTaxon&, const TAssessment& a) { return a.Figures.Population.Low; }, PlantsText));
  // No upper bound (infinite) is written empty.
  c.push_back(NumberColumn(
      "population_high", [](const TTaxon&, const TAssessment& a) { return a.Figures.Population.High; },
      [](double plants) { return std::isinf(plants) ? std::string() : PlantsText(plants); }));
  c.push_back(
      {"category_c", TCellKind::Category, [](const TTaxon&, const TAssessment& a) { return a.AtBest.CategoryC(); }});
  c.push_back(
      {"category_d", TCellKind::Category, [](const TTaxon&, const TAssessment& a) { return a.AtBest.D.Category; }});
  // Beyond the longest walk (">1000") is infinite.
  c.push_back({"median_extinction_years", TCellKind::Number,
               [](const TTaxon&, const TAssessment& a) { return MedianExtinctionText(a.MedianExtinctionYears); },
               [](const TTaxon&, const TAssessment& a) {
                 return a.MedianExtinctionYears ? *a.MedianExtinctionYears : HUGE_VAL;
               }});
  c.push_back({"red_list_category", TCellKind::Category,
               [](const TTaxon&, const TAssessment& a) { return a.Listing.Category; }});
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

std::vector<std::string> AssessorColumnNames(const std::vector<std::string>& assessorColumns,
                                             const std::vector<std::string>& alsoTaken) {
  std::set<std::string> taken;
  for (const TTableColumn& column : AssessmentColumns()) taken.insert(column.Name);
  for (const std::string& name : alsoTaken) taken.insert(ColumnKey(name));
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
