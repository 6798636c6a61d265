#include "report/Record.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "assess/Category.h"
#include "assess/SurveyQuantities.h"
#include "assess/Uncertainty.h"
#include "report/AssessmentTable.h"
#include "report/ReportText.h"

namespace {

using TJson = nlohmann::ordered_json;

constexpr const char* NationalNtNote =
    "NT in category, category_low and category_high is the program's own convention (P >= 0.1 % within 100 "
    "years), neither an IUCN rule nor a national red list's; the category range counts it as \"-\", and the "
    "listing's NT is the IUCN one (Guidelines for Using the IUCN Red List Categories and Criteria, section 10.1)";

// One criterion's decision: its category, what decided it and every threshold's reading.
TJson DecisionRecord(const TCriterionDecision& d) {
  TJson thresholds = TJson::array();
  for (std::size_t i = 0; i < d.Readings.size(); ++i) {
    const TReading& r = d.Readings[i];
    TJson reading = {{"category", d.Table->Thresholds[i].Category},
                     {"quantity", std::isinf(r.Quantity) ? TJson(nullptr) : TJson(r.Quantity)},
                     {"threshold", d.Table->Thresholds[i].Value},
                     {"met", r.Met},
                     {"text", d.ReadingText(i)}};
    if (r.Years) reading["years"] = *r.Years;
    thresholds.push_back(reading);
  }
  return {{"code", d.Table->Code}, {"category", d.Category}, {"text", d.Text()}, {"thresholds", thresholds}};
}

// The criteria at one end of the estimate.
TJson CriteriaRecord(const TCriteriaDecisions& d) {
  return {{"A3", DecisionRecord(d.A3)},
          {"C",
           {{"category", d.CategoryC()},
            {"text", d.TextC()},
            {"continuing_decline", d.ContinuingDecline()},
            {"size", DecisionRecord(d.CSize)},
            {"C1", DecisionRecord(d.C1)},
            {"C2a(i)", DecisionRecord(d.C2ai)},
            {"C2a(ii)", DecisionRecord(d.C2aii)}}},
          {"D", DecisionRecord(d.D)},
          {"E", DecisionRecord(d.E)}};
}

// The warnings as the table writes them.
std::vector<std::string> WarningsEn(const std::vector<TWarning>& warnings) {
  std::vector<std::string> en;
  en.reserve(warnings.size());
  for (const TWarning& w : warnings) en.push_back(w.En);
  return en;
}

TJson EstimateRecord(const TEstimate& e) {
  return {{"best", e.Best}, {"low", e.Low}, {"high", std::isinf(e.High) ? TJson(nullptr) : TJson(e.High)}};
}

std::string SeedText() {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(DrawSeed));
  return text;
}

// What protection would change: the model, the survey under the given
// protection with its paired bounds and listing, and the fewest meshes more.
TJson ProtectionRecord(const TProtectedAssessment& p) {
  TJson probabilities = TJson::array();
  for (int s = 0; s <= Periods; ++s)
    probabilities.push_back({{"year", YearsPerPeriod * s},
                             {"exact", p.Exact[s]},
                             {"low", p.Bounds.Low[s]},
                             {"high", p.Bounds.High[s]},
                             {"expected_plants", p.ExpectedPlants[s]}});
  TJson meshes = TJson::object();
  for (std::size_t i = 0; i < ProtectedColumns.size(); ++i) meshes[ProtectedColumns[i]] = p.Meshes[i];
  TJson fewest = TJson::object();
  if (p.Fewest.Added) {
    for (std::size_t i = 0; i < AbundanceColumns.size(); ++i)
      fewest[std::string("protect_") + AbundanceColumns[i]] = (*p.Fewest.Added)[i];
    fewest["total"] = p.Fewest.Total;
    fewest["category"] = p.Fewest.Category;
    fewest["exact_100"] = p.Fewest.Probability100;
  } else {
    fewest["total"] = nullptr;
    fewest["note"] = p.Fewest.Note;
  }
  return {{"success", p.Success},
          {"model",
           "in each period, independently, a protected mesh keeps its plants with probability success; otherwise it "
           "changes as every other mesh does; unknown meshes are never protected"},
          {"protected", meshes},
          {"probabilities", probabilities},
          {"criteria",
           {{"best", CriteriaRecord(p.AtBest)}, {"low", CriteriaRecord(p.AtLow)}, {"high", CriteriaRecord(p.AtHigh)}}},
          {"listing",
           {{"red_list_category", p.Listing.Category},
            {"red_list_range", p.Listing.RangeText()},
            {"criteria", p.Listing.CriteriaText},
            {"decided_by", p.Listing.DecidedBy}}},
          {"fewest_meshes", fewest}};
}

}  // namespace

std::string AssessmentRecord(const TTaxon& taxon, const TAssessment& a, const TRecordContext& context) {
  TJson input = TJson::object();
  for (std::size_t i = 0; i < AbundanceColumns.size(); ++i) input[AbundanceColumns[i]] = taxon.Abundance[i];
  for (std::size_t i = 0; i < ChangeColumns.size(); ++i) input[ChangeColumns[i]] = taxon.Changes[i];
  input["unknown"] = taxon.Unknown;
  input["runs"] = taxon.Runs;
  input["generation_years"] = taxon.GenerationYears ? TJson(*taxon.GenerationYears) : TJson(nullptr);

  const THorizons horizons = THorizons::ForGeneration(taxon.GenerationYears);
  TJson probabilities = TJson::array();
  for (int s = 0; s <= Periods; ++s) {
    probabilities.push_back({{"year", YearsPerPeriod * s},
                             {"monte_carlo", static_cast<double>(a.Tally.ExtinctCounts[s]) / a.Tally.RunCount},
                             {"exact", a.Exact[s]},
                             {"low", a.Bounds.Low[s]},
                             {"high", a.Bounds.High[s]}});
  }
  const auto wilson = WilsonInterval(a.Tally.ExtinctCounts[Periods], a.Tally.RunCount);
  const auto atHorizon = [&](double years) {
    return TJson{{"years", years},
                 {"exact", ProbabilityAt(a.Exact, years)},
                 {"low", ProbabilityAt(a.Bounds.Low, years)},
                 {"high", ProbabilityAt(a.Bounds.High, years)}};
  };
  TJson listingRange = TJson::object();
  for (std::size_t k = 0; k < ListedCriteria.size(); ++k)
    listingRange[ListedCriteria[k]] = {
        {"best", a.Listing.Criteria[k].Best}, {"low", a.Listing.Criteria[k].Low}, {"high", a.Listing.Criteria[k].High}};
  TJson reductions = TJson::array();
  for (const TReductionBounds& r : a.Bounds.Reductions)
    reductions.push_back({{"years", r.Years},
                          {"best", ProjectedReduction(a.Figures.ExpectedPlants, r.Years)},
                          {"low", r.Low},
                          {"high", r.High}});
  // The assessor's columns by the table's names of them, in the file's order.
  TJson assessorColumns = TJson::object();
  std::vector<std::string> names;
  for (const TAssessorField& field : taxon.AssessorFields) names.push_back(field.Name);
  const std::vector<std::string> tableNames = AssessorColumnNames(names);
  for (std::size_t i = 0; i < tableNames.size(); ++i) assessorColumns[tableNames[i]] = taxon.AssessorFields[i].Value;
  TJson record = {
      {"taxon", taxon.Name},
      {"source", {{"file", context.Source}, {"line", taxon.Line}}},
      {"input", input},
      {"program", {{"name", "vanterra-batch"}, {"version", context.Version}}},
      {"runs", a.Tally.RunCount},
      {"draws", a.Draws},
      {"random_streams",
       {{"monte_carlo",
         "the model's random source from its start state (seed 0), the runs one after another, for this row alone"},
        {"dirichlet", a.Draws > 0 ? TJson("SplitMix64 from seed " + SeedText() +
                                          " for this row alone; gamma draws by Marsaglia and Tsang's method, normal "
                                          "draws by Marsaglia's polar method")
                                  : TJson(nullptr)}}},
      {"horizons",
       {{"generation_years", input["generation_years"]},
        {"cr", atHorizon(horizons.CrYears)},
        {"en", atHorizon(horizons.EnYears)},
        {"vu", atHorizon(CriterionE.Thresholds[2].Horizon->For(taxon.GenerationYears))}}},
      {"probabilities", probabilities},
      {"monte_carlo_100_wilson", {wilson[0], wilson[1]}},
      {"bounds", {{"low_quantile", LowQuantile}, {"high_quantile", HighQuantile}}},
      {"category", a.Category},
      {"category_from", context.CategoryFromMonteCarlo ? "monte_carlo" : "exact"},
      {"decided_by",
       {{"text", a.Decision.Text()},
        {"read_at_years", a.Decision.Years},
        {"probability", a.Decision.Probability},
        {"threshold", a.Decision.Threshold},
        {"met", a.Decision.Met}}},
      {"category_low", a.CategoryLow},
      {"category_high", a.CategoryHigh},
      {"category_range",
       {{"text", a.Range.Text()}, {"best", a.Range.Best}, {"lowest", a.Range.Lowest}, {"highest", a.Range.Highest}}},
      {"national_nt", NationalNtNote},
      {"warnings", WarningsEn(a.Warnings)},
      {"assumptions", std::vector<std::string>(Assumptions.begin(), Assumptions.end())},
      {"quantities",
       {{"population", EstimateRecord(a.Figures.Population)},
        {"expected_plants", a.Figures.ExpectedPlants},
        {"reductions", reductions},
        {"continuing_decline", a.Figures.DeclinedMeshes > 0},
        {"declined_meshes", a.Figures.DeclinedMeshes},
        {"largest_subpopulation", EstimateRecord(a.Figures.Largest.Plants)},
        {"largest_share", EstimateRecord(a.Figures.Largest.Share)},
        {"meshes_with_plants", MeshesWithPlants(TMeshes{taxon.Abundance, taxon.Unknown})},
        {"median_extinction_years", MedianExtinctionText(a.MedianExtinctionYears)}}},
      {"criteria",
       {{"best", CriteriaRecord(a.AtBest)}, {"low", CriteriaRecord(a.AtLow)}, {"high", CriteriaRecord(a.AtHigh)}}},
      {"listing",
       {{"attitude", AttitudeName(a.Listing.Attitude)},
        {"red_list_category", a.Listing.Category},
        {"red_list_range", a.Listing.RangeText()},
        {"red_list_best", a.Listing.Range.Best},
        {"criteria", a.Listing.CriteriaText},
        {"nearly_met", a.Listing.NearlyMet},
        {"decline_observed", a.Listing.DeclineObserved},
        {"decided_by", a.Listing.DecidedBy},
        {"per_criterion", listingRange},
        {"program_category", a.Listing.ProgramCategory},
        {"listed_by", a.Listing.ByAssessor() ? "assessor" : "program"},
        {"override_reason", a.Listing.ByAssessor() ? TJson(a.Listing.OverrideReason) : TJson(nullptr)}}},
      {"previous",
       {{"category", taxon.PreviousCategory.empty() ? TJson(nullptr) : TJson(taxon.PreviousCategory)},
        {"change", taxon.PreviousCategory.empty()
                       ? TJson(nullptr)
                       : TJson(CategoryChange(taxon.PreviousCategory, a.Listing.Category))}}},
      {"assessor_columns", assessorColumns},
      {"protection", ProtectionRecord(a.Protection)},
      {"justification", {{"ja", JustificationJa(taxon, a)}, {"en", JustificationEn(taxon, a)}}},
  };
  return record.dump(-1, ' ', false, TJson::error_handler_t::replace);
}
