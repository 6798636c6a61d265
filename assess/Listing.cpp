#include "assess/Listing.h"

#include <algorithm>
#include <array>
#include <utility>

#include "assess/SurveyQuantities.h"
#include "model/uTransition.h"
#include "redlist/CategoryTable.h"

const char* AttitudeName(TAttitude attitude) {
  constexpr std::array<const char*, Attitudes.size()> Names{"best", "precautionary", "evidentiary"};  // as Attitudes
  static_assert(Attitudes[0] == TAttitude::Best && Attitudes[1] == TAttitude::Precautionary &&
                Attitudes[2] == TAttitude::Evidentiary);
  return Names[static_cast<std::size_t>(attitude)];
}

std::optional<TAttitude> AttitudeNamed(std::string_view name) {
  for (TAttitude attitude : Attitudes)
    if (name == AttitudeName(attitude)) return attitude;
  return std::nullopt;
}

std::string AttitudeNamesText() {
  std::string text;
  for (std::size_t i = 0; i < Attitudes.size(); ++i)
    text += (i == 0 ? "" : i + 1 == Attitudes.size() ? " or " : ", ") + std::string(AttitudeName(Attitudes[i]));
  return text;
}

TCriteriaDecisions DecideCriteria(const TCriteriaInputs& in) {
  const auto constant = [](double value) { return [value](double) { return value; }; };
  TCriteriaDecisions d;
  d.A3 = DecideByTable(CriterionA3, in.GenerationYears, in.Reduction);
  d.CSize = DecideByTable(CriterionCSize, in.GenerationYears, constant(in.Population));
  d.C1 = DecideByTable(CriterionC1, in.GenerationYears, in.Reduction);
  d.C2ai = DecideByTable(CriterionC2ai, in.GenerationYears, constant(in.LargestSubpopulation));
  d.C2aii = DecideByTable(CriterionC2aii, in.GenerationYears, constant(in.LargestShare));
  d.DeclinedMeshes = in.DeclinedMeshes;
  d.D = DecideByTable(CriterionD, in.GenerationYears, constant(in.Population));
  d.E = DecideByTable(CriterionE, in.GenerationYears, in.Extinction);
  return d;
}

std::vector<double> ReductionHorizons(std::optional<double> generationYears) {
  std::vector<double> years;
  for (const TCriterionTable* table : {&CriterionA3, &CriterionC1})
    for (const TThreshold& t : table->Thresholds) {
      const double h = t.Horizon->For(generationYears);
      if (std::find(years.begin(), years.end(), h) == years.end()) years.push_back(h);
    }
  return years;
}

std::string TCriteriaDecisions::CodeC(int rank) const {
  if (rank < 1 || !CSize.MetAt(rank)) return "";
  const bool c1 = C1.MetAt(rank);
  const bool ai = ContinuingDecline() && C2ai.MetAt(rank);
  const bool aii = ContinuingDecline() && C2aii.MetAt(rank);
  const std::string a = ai && aii ? "2a(i,ii)" : ai ? "2a(i)" : aii ? "2a(ii)" : "";
  if (c1) return a.empty() ? "C1" : "C1+" + a;
  return a.empty() ? "" : "C" + a;
}

std::string TCriteriaDecisions::CategoryC() const {
  for (int rank = static_cast<int>(ThreatCategories.size()) - 1; rank >= 1; --rank)
    if (!CodeC(rank).empty()) return ThreatCategories[rank];
  return "-";
}

std::string TCriteriaDecisions::CategoryCThrough(const TCriterionDecision& subcriterion) const {
  if (&subcriterion != &C1 && !ContinuingDecline()) return "-";
  for (int rank = static_cast<int>(ThreatCategories.size()) - 1; rank >= 1; --rank)
    if (CSize.MetAt(rank) && subcriterion.MetAt(rank)) return ThreatCategories[rank];
  return "-";
}

namespace {

// The threshold of a table at a category's rank.
std::size_t ThresholdAt(int rank) { return ThreatCategories.size() - 1 - static_cast<std::size_t>(rank); }

}  // namespace

std::string TCriteriaDecisions::TextC() const {
  const int rank = ThreatRank(CategoryC());
  if (rank == 0) {
    std::string text = CSize.ReadingText(ThresholdAt(1)) + "; " + C1.ReadingText(ThresholdAt(1));
    if (!ContinuingDecline()) text += "; no continuing decline observed";
    return text;
  }
  std::string text = CSize.ReadingText(ThresholdAt(rank));
  for (const TCriterionDecision* sub : {&C1, &C2ai, &C2aii})
    if (sub->MetAt(rank) && (sub == &C1 || ContinuingDecline())) text += "; " + sub->ReadingText(ThresholdAt(rank));
  if (!C1.MetAt(rank)) text += "; continuing decline observed";
  return text;
}

namespace {

std::string CategoryOf(const TCriteriaDecisions& d, std::size_t criterion) {
  switch (criterion) {
    case 0:
      return d.A3.Category;
    case 1:
      return d.CategoryC();
    case 2:
      return d.D.Category;
    default:
      return d.E.Category;
  }
}

// The criterion's code and justification where it is met at `rank`; empty where not.
std::pair<std::string, std::string> MetAt(const TCriteriaDecisions& d, std::size_t criterion, int rank) {
  if (ThreatRank(CategoryOf(d, criterion)) < rank) return {};
  switch (criterion) {
    case 0:
      return {CriterionA3.Code, d.A3.Text()};
    case 1:
      return {d.CodeC(rank), d.TextC()};
    case 2:
      return {rank == 1 ? "D1" : CriterionD.Code, d.D.Text()};
    default:
      return {CriterionE.Code, d.E.Text()};
  }
}

// Whether a criterion may carry the listing: A3, C and E rest on a
// projected decline, which needs one observed.
bool Listable(const TCriteriaDecisions& d, std::size_t criterion) {
  return criterion == CriterionIndexD || d.ContinuingDecline();
}

// The criteria met at `rank` in the red-list form, with their justifications.
std::pair<std::string, std::string> CriteriaMet(const std::array<const TCriteriaDecisions*, 4>& at, int rank) {
  std::string codes;
  std::string texts;
  for (std::size_t k = 0; k < ListedCriteria.size(); ++k) {
    if (!Listable(*at[k], k)) continue;
    const auto [code, text] = MetAt(*at[k], k, rank);
    if (code.empty()) continue;
    codes += (codes.empty() ? "" : "; ") + code;
    texts += (texts.empty() ? "" : "; ") + std::string(ListedCriteria[k]) + ": " + text;
  }
  return {codes, texts};
}

// The reading of a criterion at a category's threshold, for the best
// estimate beside a bound's.
std::string ReadingAt(const TCriteriaDecisions& d, std::size_t criterion, int rank) {
  const std::size_t threshold = ThresholdAt(rank);
  switch (criterion) {
    case 0:
      return d.A3.ReadingText(threshold);
    case 1:
      return d.CSize.ReadingText(threshold) + "; " + d.C1.ReadingText(threshold);
    case 2:
      return d.D.ReadingText(threshold);
    default:
      return d.E.ReadingText(threshold);
  }
}

// Which bound of a criterion's quantities an end of the range reads.
const char* BoundRead(std::size_t criterion, bool high) {
  switch (criterion) {
    case 0:
      return high ? "at the 97.5 % quantile of R" : "at the 2.5 % quantile of R";
    case 1:
      return high ? "at the 97.5 % quantile of R and the fewest plants the abundance classes allow"
                  : "at the 2.5 % quantile of R and the most plants the abundance classes allow";
    case 2:
      return high ? "with the fewest plants the abundance classes allow"
                  : "with the most plants the abundance classes allow";
    default:
      return high ? "at the 97.5 % quantile of P" : "at the 2.5 % quantile of P";
  }
}

}  // namespace

TListing ListTaxon(const TCriteriaDecisions& best, const TCriteriaDecisions& low, const TCriteriaDecisions& high,
                   TAttitude attitude) {
  TListing listing;
  listing.Attitude = attitude;
  listing.DeclineObserved = best.ContinuingDecline();
  int bestRank = 0, lowRank = 0, highRank = 0;
  std::array<const TCriteriaDecisions*, 4> atEnd{};
  for (std::size_t k = 0; k < ListedCriteria.size(); ++k) {
    const std::string b = CategoryOf(best, k), l = CategoryOf(low, k), h = CategoryOf(high, k);
    const bool lowBelow = ThreatRank(l) <= ThreatRank(b);
    const bool highAbove = ThreatRank(h) >= ThreatRank(b);
    listing.Criteria[k] = {b, lowBelow ? l : b, highAbove ? h : b};
    switch (attitude) {
      case TAttitude::Best:
        atEnd[k] = &best;
        break;
      case TAttitude::Precautionary:
        atEnd[k] = highAbove ? &high : &best;
        break;
      case TAttitude::Evidentiary:
        atEnd[k] = lowBelow ? &low : &best;
        break;
    }
    if (!Listable(best, k)) continue;
    bestRank = std::max(bestRank, ThreatRank(b));
    lowRank = std::max(lowRank, ThreatRank(listing.Criteria[k].Low));
    highRank = std::max(highRank, ThreatRank(listing.Criteria[k].High));
  }
  listing.Range = IucnCategoryRange(ThreatCategories[bestRank], ThreatCategories[lowRank], ThreatCategories[highRank]);
  switch (attitude) {
    case TAttitude::Best:
      // NT where the range holds LC and VU or EN but the best estimate is
      // not threatened (the Guidelines, section 10.1). DD is not listed
      // here: a best estimate is not every category equally plausible.
      listing.Category = bestRank == 0 && highRank > 0 ? "NT" : listing.Range.Best;
      break;
    case TAttitude::Precautionary:
      listing.Category = listing.Range.Highest;
      break;
    case TAttitude::Evidentiary:
      listing.Category = listing.Range.Lowest;
      break;
  }
  const int rank = ThreatRank(listing.Category);
  if (rank > 0) {
    const auto [codes, texts] = CriteriaMet(atEnd, rank);
    listing.CriteriaText = listing.Category + " " + codes;
    listing.DecidedBy = texts;
    if (attitude != TAttitude::Best) {
      // Each criterion met as the bound read it, beside its best estimate.
      listing.DecidedBy.clear();
      for (std::size_t k = 0; k < ListedCriteria.size(); ++k) {
        if (!Listable(best, k)) continue;
        const auto [code, text] = MetAt(*atEnd[k], k, rank);
        if (code.empty()) continue;
        std::string reading = std::string(ListedCriteria[k]) + ": " + text;
        if (atEnd[k] != &best)
          reading += " " + std::string(BoundRead(k, attitude == TAttitude::Precautionary)) +
                     " (best estimate: " + ReadingAt(best, k, rank) + ")";
        listing.DecidedBy += (listing.DecidedBy.empty() ? "" : "; ") + reading;
      }
    }
  } else if (listing.Category == "NT") {
    // The Guidelines, section 10.1: an NT listing names the criteria nearly met.
    listing.NearlyMet = CriteriaMet({&high, &high, &high, &high}, 1).first;
    listing.DecidedBy = "the plausible range " + listing.RangeText() + " with the best estimate not threatened";
  } else {
    listing.DecidedBy = "no criterion met at VU";
  }
  if (!listing.DeclineObserved) {
    listing.Warnings.push_back({NoDeclineObserved, NoDeclineObservedJa});
  } else if (best.DeclinedMeshes < FewDeclinedMeshes && rank > 0) {
    std::vector<std::string> projected;
    for (std::size_t k = 0; k < ListedCriteria.size(); ++k) {
      const std::string code = k == CriterionIndexD ? "" : MetAt(*atEnd[k], k, rank).first;
      if (!code.empty()) projected.push_back(code);
    }
    std::string named, namedJa;
    for (std::size_t i = 0; i < projected.size(); ++i) {
      named += (i == 0 ? "" : i + 1 == projected.size() ? " and " : ", ") + projected[i];
      namedJa += (i == 0 ? "" : "、") + projected[i];
    }
    if (!projected.empty())
      listing.Warnings.push_back(
          {"decline was observed in only " +
               (best.DeclinedMeshes == 1 ? std::string("1 mesh") : std::to_string(best.DeclinedMeshes) + " meshes") +
               " (c1 ... c5), on which " + named + " rest" + (projected.size() == 1 ? "s" : ""),
           "減少が観察されたのは" + std::to_string(best.DeclinedMeshes) + "メッシュ（c1～c5）だけで、" + namedJa +
               "はその減少にもとづく"});
  }
  if (listing.Range.SpansAll()) listing.Warnings.push_back({RangeSpansAll, RangeSpansAllJa});
  return listing;
}

TListing AssessorListing(TListing program, const std::string& category, const std::string& reason) {
  program.ProgramCategory = program.Category;
  if (category.empty()) return program;
  program.Category = category;
  program.OverrideReason = reason;
  return program;
}

namespace {

// A category's place on the scale of threat; -1 for DD, NE, NA and a code that is no category.
int ChangeRank(const std::string& category) {
  const TCategoryKind* kind = CategoryKindOf(category);
  return kind == nullptr ? -1 : kind->ChangeRank;
}

}  // namespace

std::string CategoryChange(const std::string& previous, const std::string& listed) {
  if (previous.empty()) return "";
  if (previous == listed) return "same";
  const int before = ChangeRank(previous);
  const int now = ChangeRank(listed);
  if (before < 0 || now < 0) return "changed";
  return now > before ? "up" : now < before ? "down" : "same";
}

int BestEstimateRank(const TCriteriaDecisions& best) {
  int rank = 0;
  for (std::size_t k = 0; k < ListedCriteria.size(); ++k)
    if (Listable(best, k)) rank = std::max(rank, ThreatRank(CategoryOf(best, k)));
  return rank;
}

TBestListing ListBestEstimate(const TCriteriaDecisions& best) {
  const int rank = BestEstimateRank(best);
  if (rank == 0) return {"-", "no criterion met at VU"};
  return {ThreatCategories[rank], CriteriaMet({&best, &best, &best, &best}, rank).second};
}

std::string ListingUsageText() {
  const std::string diedOut = ShownOnItsSide(ChangeBounds[0], ChangeBounds[0], false);
  // Each assumption in lines of at most 78 characters, hanging after its dash.
  std::string assumptions;
  for (const char* assumption : Assumptions) {
    std::string line = "  -";
    for (std::string_view rest = assumption; !rest.empty();) {
      const std::size_t space = rest.find(' ');
      const std::string_view word = rest.substr(0, space);
      if (line.size() + 1 + word.size() > 78) {
        assumptions += line + "\n";
        line = "   ";
      }
      line.append(" ").append(word);
      rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    assumptions += line + "\n";
  }
  return "category is criterion E's: CR, EN, VU, NT or -, where P(h) is the exact\n"
         "probability that no plant is left after h years (with --from mc, the Monte\n"
         "Carlo rate); each time limit is the longer of its years and generations, at\n"
         "most " +
         YearsText(LongestHorizonYears) +
         " years, and one between two tenth years is read by linear\n"
         "interpolation of the probability between them:\n" +
         CriteriaUsageText(CriterionE) + "  NT       P(" + NationalNt.Horizon->Text() +
         ") >= " + ShownOnItsSide(NationalNt.Value, NationalNt.Value, true) +
         " %: this NT is the program's own convention, neither\n"
         "           an IUCN rule nor a national red list's; in every range it counts\n"
         "           as -, and the listing's NT is the IUCN one (Guidelines, 10.1)\n"
         "  -        none of these\n"
         "\n"
         "The listing reads criteria A3, C and D from the same survey beside E. R(h)\n"
         "is the projected reduction 1 - E[N(h)] / N0 over h years, E[N] the exact\n"
         "expected plants (read between tenth years at a constant rate); N0 the plants\n"
         "now, an unknown mesh counted as the known meshes' mean; a continuing\n"
         "decline is a mesh entered in c1 ... c5; the largest subpopulation is the\n"
         "plants of the highest abundance class present, its share that over N0:\n" +
         CriteriaUsageText(CriterionA3) + CriteriaUsageText(CriterionCSize) + CriteriaUsageText(CriterionC1) +
         CriteriaUsageText(CriterionC2ai, "continuing decline, ") +
         CriteriaUsageText(CriterionC2aii, "continuing decline, ") + CriteriaUsageText(CriterionD) +
         "C is met at a category where its size is and C1 or C2a(i) or C2a(ii) is.\n"
         "Where at most " +
         std::to_string(FewMeshesForD2) +
         " meshes hold plants, a warning says that VU D2 may apply\n"
         "where a plausible threat exists: that is the assessor's judgement.\n"
         "Criterion B is not assessed: no criterion met is -, not LC.\n"
         "\n"
         "Each criterion's plausible range: A3 and C1 from the 2.5 % and 97.5 %\n"
         "quantiles of R(h) over the same draws as E's bounds; D and C's size from\n"
         "N0's range by the class bounds (an unknown mesh 1 plant or more; no upper\n"
         "bound with a mesh of a4 or unknown); C2a from the class bounds. The listed\n"
         "category is the highest over A3, C, D and E; its range runs from the\n"
         "highest of the criteria's low ends to the highest of their high ends.\n"
         "--attitude says which category is listed: best (the best estimate, NT\n"
         "where the range holds - and VU or EN and the best estimate is -),\n"
         "precautionary (the range's high end) or evidentiary (its low end). The\n"
         "Guidelines for Using the IUCN Red List Categories and Criteria (section\n"
         "3.2.3) ask assessors to resist an evidentiary attitude and to take a\n"
         "precautionary but realistic one. DD is never listed: where the range\n"
         "spans - to CR a warning says that DD may be considered (Guidelines, 10.1:\n"
         "DD where every category is equally plausible), the assessor's call.\n"
         "A3, C and E rest on a projected decline: where no mesh is entered in\n"
         "c1 ... c5, what the model projects comes from the died-out mesh it adds\n"
         "alone, and the listing reads D only (decline_observed no).\n"
         "red_list_best is the best estimate, red_list_range the plausible range\n"
         "(\"VU–CR\"), red_list_category the category listed; criteria names the\n"
         "criteria met at it in the red-list form, \"EN A3b; C1; E\", and nearly_met,\n"
         "for NT, the criteria whose range reaches VU (Guidelines, 10.1).\n"
         "\n"
         "Assumptions, to be confirmed before a listing is filed:\n" +
         assumptions + "The died-out class scales a mesh by " + diedOut + ", so a mesh of more than " +
         ShownOnItsSide(1 / ChangeBounds[0], 1 / ChangeBounds[0], false) +
         " plants\n"
         "keeps plants through its first period even when every change observed was\n"
         "a dying out.\n";
}
