#include "assess/Sensitivity.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "assess/Category.h"
#include "assess/Listing.h"
#include "assess/SurveyQuantities.h"
#include "assess/Uncertainty.h"
#include "model/uSimulation.h"

namespace {

// A survey assessed as the table assesses it, without the runs: the exact
// best estimate, the bounds from `draws` and the listing of `attitude`; none
// where it has no known mesh.
std::optional<TSensitivityVariant> Evaluate(const TTaxon& taxon, const std::array<std::int64_t, 6>& weighed,
                                            std::int32_t draws, TAttitude attitude) {
  if (taxon.Abundance == std::array<std::int32_t, 4>{}) return std::nullopt;
  const TMeshes meshes{taxon.Abundance, taxon.Unknown};
  const std::vector<double> horizons = ReductionHorizons(taxon.GenerationYears);
  const TClassWalk walk = ClassWalk(ClassShares(weighed), PeriodsToRead(horizons));
  const TExtinctionCurve curve = BestExtinction(walk.Empty, meshes);
  const TCriterionEDecision e = DecideCriterionE(curve, taxon.GenerationYears);
  const TSurveyFigures figures = SurveyFigures(meshes, taxon.Changes, walk);
  const TExtinctionBounds bounds = UncertainExtinction(walk, meshes, weighed, std::max(draws, 0), horizons);
  const TCriteriaDecisions best = DecideCriteria(BestEstimateInputs(figures, taxon.GenerationYears, curve));
  const TListing listing = ListTaxon(best, DecideCriteria(EndInputs(figures, taxon.GenerationYears, bounds, false)),
                                     DecideCriteria(EndInputs(figures, taxon.GenerationYears, bounds, true)), attitude);
  return TSensitivityVariant{curve[Periods], e.Category, e.Text(), listing.Category, listing.DecidedBy, best};
}

std::string Percent(const std::optional<TSensitivityVariant>& v) {
  if (!v) return "";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6g", v->Probability100 * 100);
  return buffer;
}

}  // namespace

TSensitivity AssessSensitivity(const TTaxon& taxon, std::int32_t draws, TAttitude attitude) {
  const auto evaluate = [&](const TTaxon& variant) {
    return Evaluate(variant, WeighedChanges(variant.Changes), draws, attitude);
  };
  TSensitivity result;
  result.Base = *evaluate(taxon);
  const auto changes = [&](const std::optional<TSensitivityVariant>& v) {
    return v && (v->Category != result.Base.Category || v->Listed != result.Base.Listed);
  };
  // Every count of the row: a1 .. a4, c1 .. c6, then the meshes of unknown class.
  for (std::size_t i = 0; i <= CountColumns.size(); ++i) {
    TTaxon variant = taxon;
    std::int32_t& input = i < 4                     ? variant.Abundance[i]
                          : i < CountColumns.size() ? variant.Changes[i - 4]
                                                    : variant.Unknown;
    TSensitivityRow row;
    row.Input = i < CountColumns.size() ? CountColumns[i] : UnknownColumn;
    row.Count = input;
    const std::int32_t entered = input;
    if (entered > 0) {
      input = entered - 1;
      row.Lower = evaluate(variant);
    }
    if (entered < std::numeric_limits<std::int32_t>::max()) {
      input = entered + 1;
      row.Higher = evaluate(variant);
    }
    row.ChangesCategory = changes(row.Lower) || changes(row.Higher);
    result.ChangesWithOneMesh = result.ChangesWithOneMesh || row.ChangesCategory;
    result.Rows.push_back(row);
  }
  TSensitivityRow added;
  added.Input = AddedDiedOutMesh;
  added.Count = 1;
  std::array<std::int64_t, 6> entered{};
  for (std::size_t i = 0; i < entered.size(); ++i) entered[i] = taxon.Changes[i];
  added.Lower = Evaluate(taxon, entered, draws, attitude);
  added.ChangesCategory = changes(added.Lower);
  result.Rows.push_back(added);
  return result;
}

std::int64_t SensitivityReadings(const TTaxon& taxon) {
  std::int64_t readings = 2;
  for (std::size_t i = 0; i <= CountColumns.size(); ++i) {
    const std::int32_t entered = i < 4                     ? taxon.Abundance[i]
                                 : i < CountColumns.size() ? taxon.Changes[i - 4]
                                                           : taxon.Unknown;
    readings += (entered > 0 ? 1 : 0) + (entered < std::numeric_limits<std::int32_t>::max() ? 1 : 0);
  }
  return readings;
}

std::string SensitivityHeader() {
  return "taxon,line,input,count,p_100,category,p_100_minus_one,category_minus_one,p_100_plus_one,category_plus_one,"
         "category_changes,taxon_changes_with_one_mesh,decided_by,decided_by_minus_one,decided_by_plus_one,"
         "red_list_category,red_list_category_minus_one,red_list_category_plus_one,red_list_decided_by,"
         "red_list_decided_by_minus_one,red_list_decided_by_plus_one";
}

std::string SensitivityRows(const TTaxon& taxon, const TSensitivity& s) {
  std::string rows;
  const std::optional<TSensitivityVariant> base = s.Base;
  for (const TSensitivityRow& row : s.Rows) {
    rows += CsvField(taxon.Name) + "," + std::to_string(taxon.Line) + "," + row.Input + "," +
            std::to_string(row.Count) + "," + Percent(base) + "," + s.Base.Category + "," + Percent(row.Lower) + "," +
            (row.Lower ? row.Lower->Category : "") + "," + Percent(row.Higher) + "," +
            (row.Higher ? row.Higher->Category : "") + "," + (row.ChangesCategory ? "yes" : "no") + "," +
            (s.ChangesWithOneMesh ? "yes" : "no") + "," + CsvField(base->DecidedBy) + "," +
            CsvField(row.Lower ? row.Lower->DecidedBy : "") + "," + CsvField(row.Higher ? row.Higher->DecidedBy : "") +
            "," + base->Listed + "," + (row.Lower ? row.Lower->Listed : "") + "," +
            (row.Higher ? row.Higher->Listed : "") + "," + CsvField(base->ListedDecidedBy) + "," +
            CsvField(row.Lower ? row.Lower->ListedDecidedBy : "") + "," +
            CsvField(row.Higher ? row.Higher->ListedDecidedBy : "") + "\n";
  }
  return rows;
}
