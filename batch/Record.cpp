#include "batch/Record.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "batch/Category.h"
#include "batch/Uncertainty.h"

namespace {

using TJson = nlohmann::ordered_json;

constexpr const char* NationalNtNote =
    "NT in category, category_low and category_high is the national rule (P >= 0.1 % within 100 years), not an "
    "IUCN category; the category range uses the IUCN categories of criterion E only (LC below VU), where NT and DD "
    "come from the IUCN rules for a range of categories";

std::string SeedText() {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(DrawSeed));
  return text;
}

}  // namespace

std::string AssessmentRecord(const TTaxon& taxon, const TAssessment& a, const TRecordContext& context) {
  TJson input = TJson::object();
  const char* abundance[] = {"a1", "a2", "a3", "a4"};
  const char* changes[] = {"c1", "c2", "c3", "c4", "c5", "c6"};
  for (std::size_t i = 0; i < 4; ++i) input[abundance[i]] = taxon.Abundance[i];
  for (std::size_t i = 0; i < 6; ++i) input[changes[i]] = taxon.Changes[i];
  input["unknown"] = taxon.Unknown;
  input["runs"] = taxon.Runs;
  input["generation_years"] = taxon.GenerationYears ? TJson(*taxon.GenerationYears) : TJson(nullptr);

  const THorizons horizons = THorizons::ForGeneration(taxon.GenerationYears);
  TJson probabilities = TJson::array();
  for (int s = 0; s <= Periods; ++s) {
    probabilities.push_back({{"year", 10 * s},
                             {"monte_carlo", static_cast<double>(a.Tally.ExtinctCounts[s]) / a.Tally.RunCount},
                             {"exact", a.Exact[s]},
                             {"low", a.Bounds.Low[s]},
                             {"high", a.Bounds.High[s]}});
  }
  const auto wilson = WilsonInterval(a.Tally.ExtinctCounts[Periods], a.Tally.RunCount);
  const auto atHorizon = [&](double years) {
    const int period = PeriodForYears(years);
    return TJson{{"years", years},
                 {"read_at_year", 10 * period},
                 {"exact", a.Exact[period]},
                 {"low", a.Bounds.Low[period]},
                 {"high", a.Bounds.High[period]}};
  };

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
        {"vu", atHorizon(10.0 * Periods)}}},
      {"probabilities", probabilities},
      {"monte_carlo_100_wilson", {wilson[0], wilson[1]}},
      {"bounds", {{"low_quantile", LowQuantile}, {"high_quantile", HighQuantile}}},
      {"category", a.Category},
      {"category_from", context.CategoryFromMonteCarlo ? "monte_carlo" : "exact"},
      {"decided_by",
       {{"text", a.Decision.Text()},
        {"read_at_year", a.Decision.Years},
        {"probability", a.Decision.Probability},
        {"threshold", a.Decision.Threshold},
        {"met", a.Decision.Met}}},
      {"category_low", a.CategoryLow},
      {"category_high", a.CategoryHigh},
      {"category_range",
       {{"text", a.Range.Text()},
        {"listed", a.Range.Listed},
        {"lowest", a.Range.Lowest},
        {"highest", a.Range.Highest}}},
      {"national_nt", NationalNtNote},
      {"warnings", a.Warnings},
  };
  return record.dump(-1, ' ', false, TJson::error_handler_t::replace);
}
