// What the assessment's categories, attitudes, criterion marks and limits
// are, for the R side: the order of the categories for its ordered factors,
// the attitudes an assessment can take, where the plot marks each threshold
// of criterion E, and the most draws, all read from the criteria's tables.
#include "assess/Criteria.h"

#include <optional>
#include <string>

#include "Progress.h"
#include "assess/Listing.h"
#include "redlist/CategoryTable.h"
#include "redlist/ListDefaults.h"

extern "C" SEXP vanterra_category_order() {
  BEGIN_RCPP
  // Every code of the category table, so that an assessor's override keeps
  // its code: those off the scale of threat (DD, NE, NA) first, below it,
  // so that a comparison with VU or NT never counts a taxon of too few data
  // (the Categories and Criteria v3.1, section IV and figure 1, place them
  // apart from the evaluated ones); then the scale, least threatened first,
  // so that CR > EN > VU > NT > "-": NT lies below the lowest threatened
  // category, and "-" (no criterion met) below LC, which it stands for.
  Rcpp::CharacterVector order;
  for (const TCategoryKind& kind : CategoryKinds)
    if (kind.ChangeRank < 0) order.push_back(std::string(kind.Code));
  const int highest = CategoryKinds.front().ChangeRank;
  for (int place = 0; place <= highest; ++place)
    for (auto kind = CategoryKinds.rbegin(); kind != CategoryKinds.rend(); ++kind)
      if (kind->ChangeRank == place) order.push_back(std::string(kind->Code));
  return order;
  END_RCPP
}

extern "C" SEXP vanterra_attitudes() {
  BEGIN_RCPP
  Rcpp::CharacterVector names;
  for (const TAttitude attitude : Attitudes) names.push_back(AttitudeName(attitude));
  return names;
  END_RCPP
}

// Each threshold of criterion E, in percent, at its horizon for a generation
// length in years (NA for none), as the curve pictures mark them.
extern "C" SEXP vanterra_criterion_marks(SEXP generationYearsIn) {
  BEGIN_RCPP
  const double generation = Rcpp::as<double>(generationYearsIn);
  std::optional<double> generationYears;
  if (!ISNAN(generation)) generationYears = generation;
  Rcpp::CharacterVector category;
  Rcpp::NumericVector years;
  Rcpp::NumericVector percent;
  for (const TThreshold& threshold : CriterionE.Thresholds) {
    category.push_back(threshold.Category);
    years.push_back(threshold.Horizon->For(generationYears));
    percent.push_back(100 * threshold.Value);
  }
  return Rcpp::DataFrame::create(Rcpp::Named("category") = category, Rcpp::Named("years") = years,
                                 Rcpp::Named("percent") = percent, Rcpp::Named("stringsAsFactors") = false);
  END_RCPP
}

// The program's defaults for a list, and the most Dirichlet draws an
// assessment takes.
extern "C" SEXP vanterra_defaults() {
  BEGIN_RCPP
  return Rcpp::List::create(Rcpp::Named("runs") = DefaultRunsPerTaxon, Rcpp::Named("draws") = DefaultDraws,
                            Rcpp::Named("most_draws") = MaxDraws,
                            Rcpp::Named("protection_success") = DefaultProtectionSuccess,
                            Rcpp::Named("attitude") = AttitudeName(DefaultAttitude));
  END_RCPP
}
