// What the assessment's categories, attitudes and criterion marks are, for the
// R side: the order of the categories for its ordered factors, the attitudes
// an assessment can take, and where the plot marks each threshold of
// criterion E, all read from the criteria's tables.
#include "assess/Criteria.h"

#include <optional>
#include <string>

#include "Progress.h"
#include "assess/Listing.h"
#include "redlist/CategoryTable.h"

extern "C" SEXP vanterra_category_order() {
  BEGIN_RCPP
  // The categories a criterion gives, least threatened first, so that
  // CR > EN > VU > NT > "-": NT lies below the lowest threatened category.
  Rcpp::CharacterVector order;
  for (auto kind = CategoryKinds.rbegin(); kind != CategoryKinds.rend(); ++kind)
    if (kind->FromCriteria) order.push_back(std::string(kind->Code));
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
