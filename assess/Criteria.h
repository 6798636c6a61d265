#pragma once
// The red-list criteria a mesh survey supports, each stated once as a table:
// per category (CR, EN, VU) its threshold and how far ahead the criterion
// looks, with the quantity it compares and its code in a listing. The
// category decisions, the curve chart's marks and the usage text all read
// these tables, so a threshold is written nowhere else.
//
//   A3b      projected reduction R(h) over h = 10 years or 3 generations
//   C        population N0 below a size, and C1 or C2a
//   C1       projected reduction over a horizon of its own per category
//   C2a(i)   continuing decline, the largest subpopulation at most a size
//   C2a(ii)  continuing decline, the largest subpopulation's share at least
//   D        population N0 below a size (D1 for VU)
//   E        probability of extinction P(h)
// Criterion B is not assessed: a survey of meshes gives neither the area of
// occupancy at the reference scale nor the number of locations.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/Periods.h"

// No horizon looks further ahead than the runs do.
inline constexpr double LongestHorizonYears = Periods * YearsPerPeriod;

// How far ahead a criterion looks: the longer of Years and Generations
// generation lengths (the years alone without a generation length), at most
// LongestHorizonYears.
struct THorizonRule {
  double Years = 0;
  double Generations = 0;

  // REQUIRES: generationYears, where given, is positive.
  double For(std::optional<double> generationYears) const;
  // "10 y or 3 generations" or "100 y".
  std::string Text() const;
};

enum class TComparison { AtLeast, AtMost, Below };

// One category's threshold. The horizon is that of a quantity read over a
// time (a reduction, a probability); none for one of the present survey.
struct TThreshold {
  const char* Category;
  double Value;
  std::optional<THorizonRule> Horizon;
};

struct TCriterionTable {
  const char* Code;      // as a listing names it
  const char* Quantity;  // as a justification names what is compared
  TComparison Comparison;
  bool Percent;                          // the quantity and thresholds are fractions, shown as percent
  std::array<TThreshold, 3> Thresholds;  // CR, EN, VU

  bool Meets(double quantity, const TThreshold& threshold) const;
};

inline constexpr THorizonRule TenYearsOrThreeGenerations{10, 3};

inline constexpr TCriterionTable CriterionA3{"A3b",
                                             "R",
                                             TComparison::AtLeast,
                                             true,
                                             {{{"CR", 0.8, TenYearsOrThreeGenerations},
                                               {"EN", 0.5, TenYearsOrThreeGenerations},
                                               {"VU", 0.3, TenYearsOrThreeGenerations}}}};
inline constexpr TCriterionTable CriterionCSize{
    "C", "N0", TComparison::Below, false, {{{"CR", 250, {}}, {"EN", 2500, {}}, {"VU", 10000, {}}}}};
inline constexpr TCriterionTable CriterionC1{
    "C1",
    "R",
    TComparison::AtLeast,
    true,
    {{{"CR", 0.25, THorizonRule{3, 1}}, {"EN", 0.2, THorizonRule{5, 2}}, {"VU", 0.1, TenYearsOrThreeGenerations}}}};
inline constexpr TCriterionTable CriterionC2ai{"C2a(i)",
                                               "largest subpopulation",
                                               TComparison::AtMost,
                                               false,
                                               {{{"CR", 50, {}}, {"EN", 250, {}}, {"VU", 1000, {}}}}};
inline constexpr TCriterionTable CriterionC2aii{"C2a(ii)",
                                                "share of the largest subpopulation",
                                                TComparison::AtLeast,
                                                true,
                                                {{{"CR", 0.9, {}}, {"EN", 0.95, {}}, {"VU", 1.0, {}}}}};
inline constexpr TCriterionTable CriterionD{
    "D", "N0", TComparison::Below, false, {{{"CR", 50, {}}, {"EN", 250, {}}, {"VU", 1000, {}}}}};
inline constexpr TCriterionTable CriterionE{"E",
                                            "P",
                                            TComparison::AtLeast,
                                            true,
                                            {{{"CR", 0.5, THorizonRule{10, 3}},
                                              {"EN", 0.2, THorizonRule{20, 5}},
                                              {"VU", 0.1, THorizonRule{LongestHorizonYears, 0}}}}};
// The program's own convention beside criterion E: neither an IUCN rule nor
// a national red list's. It marks a 100-year risk worth an assessor's look in
// criterion E's column; the listing's NT is the IUCN one (Listing.h).
inline constexpr TThreshold NationalNt{"NT", 0.001, THorizonRule{LongestHorizonYears, 0}};

// At most this many meshes with plants: VU D2 may apply where a plausible
// threat exists, which is the assessor's judgement.
inline constexpr int FewMeshesForD2 = 5;

// The categories a criterion gives, least threatened first: "-" where it is
// not met at VU.
inline constexpr std::array<const char*, 4> ThreatCategories{"-", "VU", "EN", "CR"};
// The rank of a category in ThreatCategories (the category table's,
// redlist/CategoryTable.h); 0 for "-", LC, NT, DD and every other.
int ThreatRank(std::string_view category);

// What one threshold read: the quantity at its horizon (where it has one)
// and whether it met the threshold.
struct TReading {
  double Quantity = 0;
  std::optional<double> Years;
  bool Met = false;
};

// A criterion's category from its table, with every threshold's reading.
struct TCriterionDecision {
  const TCriterionTable* Table = nullptr;
  std::string Category = "-";
  std::array<TReading, 3> Readings{};  // CR, EN, VU

  // Whether the threshold of a category's rank (ThreatRank: VU 1 .. CR 3) is
  // met. Not always so below a category met: C2a(ii) asks more of VU than of CR.
  bool MetAt(int rank) const;
  // The reading that decided: the first threshold met, or, for "-", the VU
  // one it fell short of; for example "R(10.2 y) = 84.1 % ≥ 80 %".
  std::string Text() const;
  std::string ReadingText(std::size_t threshold) const;
};

// Decides by the table from quantityAt(years), the quantity read at a
// threshold's horizon (the years 0 for one without a horizon).
TCriterionDecision DecideByTable(const TCriterionTable& table, std::optional<double> generationYears,
                                 const std::function<double(double years)>& quantityAt);

// The quantity shown as a justification shows it, with as many digits as it
// takes to stay on its side of the threshold: "23.4 %", "0.09999 %", "249".
std::string ShownOnItsSide(double quantity, double threshold, bool percent);

// Figures as an assessor cites them in a justification (the table and the
// record keep full precision): a probability in two significant figures,
// "< 0.001" below 0.001 %, never "100" short of certain ("99.96", "> 99.999");
// a reduction in whole percent; plants whole. Each without its unit.
inline constexpr double LeastCitedPercent = 0.001;
std::string CitedProbability(double fraction);
std::string CitedReduction(double fraction);
std::string CitedPlants(double plants);

// Years as a justification shows them: "10.02", "37.035", "100".
std::string YearsText(double years);

// A table as the usage text and the manual state it, one line a threshold,
// for example "  A3b      CR  R(10 y or 3 generations) >= 80 %", each
// quantity after `before`.
std::string CriteriaUsageText(const TCriterionTable& table, const std::string& before = "");
