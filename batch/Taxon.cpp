#include "batch/Taxon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "batch/Category.h"
#include "batch/Decimal.h"
#include "chart/uGraph.h"
#include "model/uSimulation.h"
#include "platform/Convert.h"
#include "platform/Raster.h"

namespace {

const std::array<const char*, 4> AbundanceNames{"a1", "a2", "a3", "a4"};
const std::array<const char*, 6> ChangeNames{"c1", "c2", "c3", "c4", "c5", "c6"};

int Find(const std::vector<std::string>& header, const std::string& name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return static_cast<int>(i);
  return -1;
}

int Require(const std::vector<std::string>& header, const std::string& name) {
  const int at = Find(header, name);
  if (at < 0) throw std::invalid_argument("the header has no column \"" + name + "\"");
  return at;
}

std::string_view Trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string_view Field(const TCsvRecord& record, int column) {
  return column >= 0 && column < static_cast<int>(record.Fields.size()) ? Trimmed(record.Fields[column])
                                                                        : std::string_view{};
}

std::int32_t Count(const TCsvRecord& record, int column, const char* name) {
  const std::string_view text = Field(record, column);
  if (text.empty()) throw TRowError(name, "missing count");
  std::int32_t value = 0;
  if (!TryStrToInt(text, value)) throw TRowError(name, "not a whole number: \"" + std::string(text) + "\"");
  if (value < 0) throw TRowError(name, "negative count: " + std::string(text));
  return value;
}

std::string Percent(double fraction, const char* format) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, fraction * 100);
  return buffer;
}

}  // namespace

TColumns TColumns::FromHeader(const std::vector<std::string>& rawHeader) {
  std::vector<std::string> header;
  for (const std::string& name : rawHeader) header.emplace_back(Trimmed(name));
  TColumns columns;
  columns.Taxon = Require(header, "taxon");
  for (std::size_t i = 0; i < 4; ++i) columns.Abundance[i] = Require(header, AbundanceNames[i]);
  for (std::size_t i = 0; i < 6; ++i) columns.Changes[i] = Require(header, ChangeNames[i]);
  columns.Runs = Find(header, "runs");
  columns.GenerationYears = Find(header, "generation_years");
  columns.Unknown = Find(header, "unknown");
  return columns;
}

TTaxon ReadTaxon(const TCsvRecord& record, const TColumns& columns, std::int32_t defaultRuns) {
  TTaxon taxon;
  taxon.Line = record.Line;
  taxon.Name = std::string(Field(record, columns.Taxon));
  if (taxon.Name.empty()) throw TRowError("taxon", "missing name");
  for (std::size_t i = 0; i < 4; ++i) taxon.Abundance[i] = Count(record, columns.Abundance[i], AbundanceNames[i]);
  for (std::size_t i = 0; i < 6; ++i) taxon.Changes[i] = Count(record, columns.Changes[i], ChangeNames[i]);
  if (!Field(record, columns.Unknown).empty()) taxon.Unknown = Count(record, columns.Unknown, "unknown");
  if (taxon.Abundance == std::array<std::int32_t, 4>{})
    throw TRowError("a1-a4", taxon.Unknown > 0 ? "the abundance class of every mesh is unknown" : "no meshes");
  if (taxon.Changes == std::array<std::int32_t, 6>{}) throw TRowError("c1-c6", "no change observed in any mesh");

  taxon.Runs = defaultRuns;
  if (!Field(record, columns.Runs).empty()) {
    taxon.Runs = Count(record, columns.Runs, "runs");
    if (taxon.Runs == 0) throw TRowError("runs", "at least one run is needed");
  }
  const std::string_view generation = Field(record, columns.GenerationYears);
  if (!generation.empty()) {
    double years = 0;
    if (!ReadDecimal(generation, years) || !(years > 0))
      throw TRowError("generation_years", "not a positive number of years: \"" + std::string(generation) + "\"");
    taxon.GenerationYears = years;
  }
  return taxon;
}

TAssessment AssessTaxon(const TTaxon& taxon, bool categoryFromMonteCarlo, TRaster* chart, std::int32_t draws) {
  const std::array<std::int64_t, 6> weighed = WeighedChanges(taxon.Changes);
  TTransition transition;
  transition.SetRanges(ChangeBounds);
  transition.SetCounts(weighed);
  TPopulation population;
  try {
    population.Setup(ClassPlants, taxon.Abundance);
  } catch (const std::length_error& e) {
    throw TRowError("a1-a4", e.what());
  }

  TAssessment a;
  a.InitialPlants = population.TotalPlants();
  // The window's raster after a fresh start: the empty chart drawn for the
  // default maximum, then every run against the initial total.
  TGraph graph;
  if (chart != nullptr) {
    chart->SetSize(ChartWidth, ChartHeight);
    graph.SetSize(chart->Width(), chart->Height());
    graph.DrawAxes(chart->Canvas());
    graph.SetYMax(a.InitialPlants);
  }
  SimulateRuns(population, transition, taxon.Abundance, taxon.Runs, a.Tally, [&](const TTrajectory& trajectory) {
    if (chart != nullptr) graph.DrawSeries(chart->Canvas(), trajectory);
  });

  const TMeshes meshes{taxon.Abundance, taxon.Unknown};
  const TClassCurves empty = ClassEmptyCurves(ClassShares(weighed));
  a.Exact = BestExtinction(empty, meshes);
  TExtinctionCurve sampled{};
  for (std::size_t s = 0; s <= Periods; ++s)
    sampled[s] = static_cast<double>(a.Tally.ExtinctCounts[s]) / a.Tally.RunCount;
  a.Decision = DecideCriterionE(categoryFromMonteCarlo ? sampled : a.Exact, taxon.GenerationYears);
  a.Category = a.Decision.Category;

  a.Draws = std::max(draws, 0);
  a.Bounds = UncertainExtinction(empty, meshes, weighed, a.Draws);
  a.CategoryLow = CriterionECategory(a.Bounds.Low, taxon.GenerationYears);
  a.CategoryHigh = CriterionECategory(a.Bounds.High, taxon.GenerationYears);
  a.Range = IucnCategoryRange(a.Category, a.CategoryLow, a.CategoryHigh);

  // The runs simulate the known meshes only: they are checked against those.
  a.Warnings = AssessmentWarnings(taxon, a.Tally, TaxonExtinction(empty, taxon.Abundance)[Periods]);
  return a;
}

std::vector<std::string> AssessmentWarnings(const TTaxon& taxon, const TRunTally& tally, double simulatedExact) {
  std::vector<std::string> warnings;
  const auto wilson = WilsonInterval(tally.ExtinctCounts[Periods], tally.RunCount);
  if (simulatedExact < wilson[0] || simulatedExact > wilson[1])
    warnings.push_back("the 95 % Wilson interval of the Monte Carlo 100-year rate, " + Percent(wilson[0], "%.4g") +
                       "–" + Percent(wilson[1], "%.4g") + " %, does not hold the exact probability " +
                       Percent(simulatedExact, "%.4g") + " %");
  std::int64_t changed = 0;
  for (std::int32_t count : taxon.Changes) changed += count;
  if (changed < FewChangedMeshes)
    warnings.push_back("only " + std::to_string(changed) + (changed == 1 ? " mesh" : " meshes") +
                       " with an observed change back" + (changed == 1 ? "s" : "") + " the estimate");
  return warnings;
}

std::array<double, 2> WilsonInterval(std::int32_t k, std::int32_t n) {
  constexpr double z = 1.959963984540054;
  const double p = static_cast<double>(k) / n;
  const double z2n = z * z / n;
  const double centre = (p + z2n / 2) / (1 + z2n);
  const double half = z * std::sqrt(p * (1 - p) / n + z2n / (4.0 * n)) / (1 + z2n);
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

std::string AssessmentHeader() {
  const auto years = [](const char* prefix) {
    std::string names;
    for (int s = 0; s <= Periods; ++s) {
      char name[16];
      std::snprintf(name, sizeof name, ",%s_%03d", prefix, 10 * s);
      names += name;
    }
    return names;
  };
  std::string audit = ",line";
  for (const char* name : AbundanceNames) audit.append(",").append(name);
  for (const char* name : ChangeNames) audit.append(",").append(name);
  audit += ",generation_years,cr_horizon_years,en_horizon_years";
  const std::string uncertainty = ",unknown,draws" + years("exact_lo") + years("exact_hi") +
                                  ",category_low,category_high,category_range,decided_by,warnings";
  return "taxon,initial_plants,runs" + years("mc") + ",mc_100_wilson_low,mc_100_wilson_high" + years("exact") +
         ",category" + audit + uncertainty;
}

std::string AssessmentRow(const TTaxon& taxon, const TAssessment& a) {
  std::string row = CsvField(taxon.Name);
  const auto add = [&row](const std::string& field) {
    row += ',';
    row += field;
  };
  add(std::to_string(a.InitialPlants));
  add(std::to_string(a.Tally.RunCount));
  for (int s = 0; s <= Periods; ++s) add(a.Tally.RateText(s));
  const auto wilson = WilsonInterval(a.Tally.ExtinctCounts[Periods], a.Tally.RunCount);
  add(Percent(wilson[0], "%.4f"));
  add(Percent(wilson[1], "%.4f"));
  for (int s = 0; s <= Periods; ++s) add(Percent(a.Exact[s], "%.6g"));
  add(a.Category);
  // What the row was read as, for the record.
  add(std::to_string(taxon.Line));
  for (std::int32_t count : taxon.Abundance) add(std::to_string(count));
  for (std::int32_t count : taxon.Changes) add(std::to_string(count));
  add(taxon.GenerationYears ? ShortestDecimal(*taxon.GenerationYears) : "");
  const THorizons horizons = THorizons::ForGeneration(taxon.GenerationYears);
  add(ShortestDecimal(horizons.CrYears));
  add(ShortestDecimal(horizons.EnYears));
  add(std::to_string(taxon.Unknown));
  add(std::to_string(a.Draws));
  for (int s = 0; s <= Periods; ++s) add(Percent(a.Bounds.Low[s], "%.6g"));
  for (int s = 0; s <= Periods; ++s) add(Percent(a.Bounds.High[s], "%.6g"));
  add(a.CategoryLow);
  add(a.CategoryHigh);
  add(CsvField(a.Range.Text()));
  add(CsvField(a.Decision.Text()));
  std::string warnings;
  for (const std::string& warning : a.Warnings) warnings += (warnings.empty() ? "" : "; ") + warning;
  add(CsvField(warnings));
  return row;
}

std::string SafeFileName(const std::string& taxon) {
  std::string name;
  for (unsigned char c : taxon) {
    const bool refused =
        c < 0x20 || c == 0x7F || std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
    name += refused ? '_' : static_cast<char>(c);
  }
  // No hidden files, no "." or "..", and room for the extension.
  if (name.empty() || name[0] == '.') name = std::string(1, '_').append(name);
  if (name.size() > 200) {
    std::size_t cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    name.resize(cut);
  }
  return name;
}
