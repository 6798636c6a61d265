#pragma once
// A taxon's red-list listing from its quantities: each criterion decided by
// its table (Criteria.h) at the best estimate and at both ends of the
// plausible range, the listed category the highest over A3, C, D and E, its
// range, the category the assessor's attitude to uncertainty lists, and the
// criteria met at that category in the red-list form ("EN A3b; C1; E").
//
// A3, C and E rest on a projected decline. Where no decline was observed (no
// mesh entered in c1 .. c5) the projection comes only from the died-out mesh
// the model adds, and a listing does not rest on them: the criteria keep
// their readings, the listing reads D alone.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assess/Category.h"
#include "assess/Criteria.h"

// What an assessor is to weigh before filing a listing, as the table and the
// record write it (English) and as a Japanese reader is told it.
struct TWarning {
  std::string En;
  std::string Ja;

  bool operator==(const TWarning&) const = default;
};

// best: the best estimate, with the NT rule for a range; precautionary: the
// range's high end; evidentiary: its low end.
enum class TAttitude { Best, Precautionary, Evidentiary };

inline constexpr std::array<TAttitude, 3> Attitudes{TAttitude::Best, TAttitude::Precautionary, TAttitude::Evidentiary};
// The attitude where the user names none (vanterra-batch, the page and R alike).
inline constexpr TAttitude DefaultAttitude = TAttitude::Best;
const char* AttitudeName(TAttitude attitude);
// None for a name that is not one of AttitudeName's.
std::optional<TAttitude> AttitudeNamed(std::string_view name);
// What AttitudeNamed takes, as an error says it: "best, precautionary or evidentiary".
std::string AttitudeNamesText();

// What the criteria read at one end of the estimate.
struct TCriteriaInputs {
  std::optional<double> GenerationYears;
  std::function<double(double years)> Reduction;   // R(h)
  std::function<double(double years)> Extinction;  // P(h)
  double Population = 0;                           // N0
  std::int64_t DeclinedMeshes = 0;                 // entered in c1 .. c5
  double LargestSubpopulation = 0;
  double LargestShare = 0;
};

// Each criterion decided by its table; C met where its size is and C1 or,
// with a continuing decline, C2a(i) or C2a(ii) is, at the same category.
struct TCriteriaDecisions {
  TCriterionDecision A3;
  TCriterionDecision CSize;
  TCriterionDecision C1;
  TCriterionDecision C2ai;
  TCriterionDecision C2aii;
  std::int64_t DeclinedMeshes = 0;
  TCriterionDecision D;
  TCriterionDecision E;

  // A decline observed in the survey: C2a's continuing decline, and what
  // A3, C and E need before a listing rests on them.
  bool ContinuingDecline() const { return DeclinedMeshes > 0; }
  std::string CategoryC() const;
  // The category at which C is met through one of its subcriteria (C1,
  // C2ai or C2aii), "-" where it is not; C2a only with a continuing decline.
  std::string CategoryCThrough(const TCriterionDecision& subcriterion) const;
  // The code of C at a category's rank, "C1", "C2a(i,ii)", "C1+2a(i)" ...;
  // empty where C is not met there.
  std::string CodeC(int rank) const;
  // What decided C: its size and the subcriterion read.
  std::string TextC() const;
};

TCriteriaDecisions DecideCriteria(const TCriteriaInputs& inputs);

// The horizons at which the criteria read a reduction (A3 and C1), each once.
std::vector<double> ReductionHorizons(std::optional<double> generationYears);

// The listed criteria, in order.
inline constexpr std::array<const char*, 4> ListedCriteria{"A3", "C", "D", "E"};

// One criterion's category at the best estimate and at the ends of its range
// (the best estimate always within it).
struct TCriterionRange {
  std::string Best;
  std::string Low;
  std::string High;
};

// A criterion's place in ListedCriteria.
inline constexpr std::size_t CriterionIndexD = 2;

struct TListing {
  TAttitude Attitude = TAttitude::Best;
  std::array<TCriterionRange, 4> Criteria;  // A3, C, D, E, as the figures give them
  bool DeclineObserved = false;             // else A3, C and E are left out of the listing
  std::string Category;                     // CR, EN, VU, NT or "-"
  TCategoryRange Range;                     // of the highest over the criteria listed on
  std::string CriteriaText;                 // "EN A3b; C1; E", or empty
  std::string NearlyMet;                    // for NT, the criteria whose range reaches VU: "A3b; E"
  std::string DecidedBy;                    // the deciding criteria's readings, and at which bound
  std::vector<TWarning> Warnings;           // what an assessor is to weigh before filing it
  // Where the assessor's own category stands (AssessorListing), the
  // program's listing beside it and the assessor's reason; else Category and "".
  std::string ProgramCategory;
  std::string OverrideReason;

  bool ByAssessor() const { return !OverrideReason.empty(); }
  // The range as a listing writes it: "VU–CR", "EN"; "-", never LC.
  std::string RangeText() const { return Range.Text(); }
};

// Fewer meshes entered with a decline than this make a warning naming the
// criteria that rest on them.
inline constexpr std::int64_t FewDeclinedMeshes = 3;

// Where no decline was observed, as the warnings say it.
inline constexpr const char* NoDeclineObserved =
    "no decline was observed: the projected decline comes from the died-out mesh the model adds, which a listing "
    "cannot rest on";
inline constexpr const char* NoDeclineObservedJa =
    "減少は観察されていない：予測される減少はモデルが加える絶滅の1メッシュによるもので、評価の根拠とはできない";
// Where the range spans every category (the Guidelines, section 10.1: DD
// where all categories from LC to CR are equally plausible, which a best
// estimate is not).
inline constexpr const char* RangeSpansAll = "the plausible range spans LC to CR: DD may be considered";
inline constexpr const char* RangeSpansAllJa = "妥当な範囲はLCからCRまでにわたる：DD（情報不足）も検討されうる";

// What the Guidelines (section 3.2.3) ask of an assessor's attitude, as the
// usage text, the manual and the report say it.
inline constexpr const char* EvidentiaryCaution =
    "the Guidelines for Using the IUCN Red List Categories and Criteria (section 3.2.3) ask assessors to resist an "
    "evidentiary attitude and to take a precautionary but realistic attitude to uncertainty";

// The listing from the decisions at the best estimate and at the low
// (least threatened) and high ends of the plausible range.
TListing ListTaxon(const TCriteriaDecisions& best, const TCriteriaDecisions& low, const TCriteriaDecisions& high,
                   TAttitude attitude);

// The listed category from the best estimate alone, with the criteria that
// give it and what decided it (A3, C and E only where a decline was observed).
struct TBestListing {
  std::string Category;
  std::string DecidedBy;
};
TBestListing ListBestEstimate(const TCriteriaDecisions& best);
// Its category's rank alone (ThreatRank).
int BestEstimateRank(const TCriteriaDecisions& best);

// The listing with the assessor's category standing where the row gives one
// (TTaxon::OverrideCategory, with its reason), the program's kept as
// ProgramCategory. The criteria, the range and what decided stay the program's.
TListing AssessorListing(TListing program, const std::string& category, const std::string& reason);

// How the listed category moved since the list before (previous, a category
// code): "up" to a category of more threat, "down", "same"; "changed" where
// either is DD, NE or NA (no rank to compare: Guidelines §2.2.1 calls each such
// move a transfer all the same); "" where there is no previous category. LC
// and "-" rank alike (criterion B is not assessed: "-" stands for LC);
// EX, EW and RE rank above CR.
std::string CategoryChange(const std::string& previous, const std::string& listed);

// The usage text's and the manual's account of the categories, the criteria
// with their tables, the listing, the attitudes and the assumptions.
std::string ListingUsageText();
