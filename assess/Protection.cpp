// What protection would change (see Protection.h): the protected mesh's
// walk, the survey's curves under a choice of protected meshes, the search
// for the fewest meshes more, and the path through it.
#include "assess/Protection.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numeric>
#include <tuple>

#include "model/uPopulation.h"

namespace {

// C(n, k) for n <= Periods, exact in doubles.
double Binomial(int n, int k) {
  double c = 1;
  for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
  return c;
}

std::int32_t MeshTotal(const TClassMeshes& meshes) { return std::accumulate(meshes.begin(), meshes.end(), 0); }

TClassMeshes Plus(TClassMeshes a, const TClassMeshes& b) {
  for (std::size_t c = 0; c < a.size(); ++c) a[c] += b[c];
  return a;
}

}  // namespace

TKeepingWeights::TKeepingWeights(double success) {
  assert(success >= 0 && success <= 1);
  // At P = 0 the weight of k = n is 1 and every other 0, so each value is the
  // walk's own bit for bit; at P = 1 the weight of k = 0 is.
  for (int n = 0; n <= Periods; ++n)
    for (int k = 0; k <= n; ++k) Of[n][k] = Binomial(n, k) * std::pow(1 - success, k) * std::pow(success, n - k);
}

TExtinctionCurve TKeepingWeights::Mixed(const TExtinctionCurve& curve, int periods) const {
  TExtinctionCurve mixed{};
  for (int n = 0; n <= periods; ++n)
    for (int k = 0; k <= n; ++k) mixed[n] += Of[n][k] * curve[k];
  return mixed;
}

TClassWalk ProtectedWalk(const TClassWalk& walk, double success) {
  const TKeepingWeights weights(success);
  TClassWalk mixed;
  mixed.PlantPeriods = walk.PlantPeriods;
  for (std::size_t c = 0; c < ClassPlants.size(); ++c) {
    mixed.Empty[c] = weights.Mixed(walk.Empty[c], Periods);
    for (double& p : mixed.Empty[c]) p = std::clamp(p, 0.0, 1.0);
    mixed.Plants[c] = weights.Mixed(walk.Plants[c], walk.PlantPeriods);
  }
  return mixed;
}

TProtectionEffect::TProtectionEffect(const TClassWalk& walk, double success, const TMeshes& meshes,
                                     const std::array<double, 4>& unknownMix, const TClassMeshes& mostProtected)
    : TProtectionEffect(walk, TKeepingWeights(success), meshes, unknownMix, mostProtected) {}

TProtectionEffect::TProtectionEffect(const TClassWalk& walk, const TKeepingWeights& weights, const TMeshes& meshes,
                                     const std::array<double, 4>& unknownMix, const TClassMeshes& mostProtected) {
#ifndef NDEBUG
  FMostProtected = mostProtected;
#endif
  // Every class is mixed, since each is ordered by those of fewer plants.
  TClassCurves keptEmpty{};
  for (std::size_t c = 0; c < ClassPlants.size(); ++c) keptEmpty[c] = weights.Mixed(walk.Empty[c], Periods);
  // Both ordered as the survey's probability takes them (TaxonExtinction),
  // and a protected mesh never more likely empty than an unprotected one.
  TOrderedClassEmpty unprotected;
  TOrderedClassEmpty kept;
  for (std::size_t s = 0; s <= Periods; ++s) {
    const TClassValues at = unprotected.Next({walk.Empty[0][s], walk.Empty[1][s], walk.Empty[2][s], walk.Empty[3][s]});
    const TClassValues keptAt = kept.Next({keptEmpty[0][s], keptEmpty[1][s], keptEmpty[2][s], keptEmpty[3][s]});
    if (s > 0) FUnprotected[s] = TaxonEmpty(at, meshes.Known, meshes.Unknown, unknownMix);
    for (std::size_t c = 0; c < at.size(); ++c) {
      if (mostProtected[c] <= 0 || at[c] == 0) continue;  // where it is 0 so is the survey's probability
      FLogRatio[c][s] = std::log(std::min(keptAt[c], at[c])) - std::log(at[c]);
    }
  }
  FPlants = TaxonExpectedPlants(walk.Plants, meshes, unknownMix);
  for (std::size_t c = 0; c < ClassPlants.size(); ++c) {
    if (mostProtected[c] <= 0) continue;
    const TExtinctionCurve keptPlants = weights.Mixed(walk.Plants[c], walk.PlantPeriods);
    for (std::size_t s = 0; s <= Periods; ++s) FPlantGain[c][s] = std::max(keptPlants[s] - walk.Plants[c][s], 0.0);
  }
}

TExtinctionCurve TProtectionEffect::Extinction(const TClassMeshes& protectedMeshes) const {
  TExtinctionCurve extinct{};
  for (std::size_t s = 0; s <= Periods; ++s) {
    // Each term falls as its count grows (a log ratio <= 0), and so, rounded,
    // does their sum: the probability never rises with a mesh more protected.
    double logRatio = 0;
    for (std::size_t c = 0; c < protectedMeshes.size(); ++c) {
      assert(protectedMeshes[c] <= FMostProtected[c]);
      if (protectedMeshes[c] > 0) logRatio += protectedMeshes[c] * FLogRatio[c][s];
    }
    extinct[s] = FUnprotected[s] == 0 || logRatio == 0 ? FUnprotected[s] : FUnprotected[s] * std::exp(logRatio);
  }
  KeepRising(extinct);
  return extinct;
}

TExtinctionCurve TProtectionEffect::ExpectedPlants(const TClassMeshes& protectedMeshes) const {
  TExtinctionCurve expected = FPlants;
  for (std::size_t s = 0; s <= Periods; ++s)
    for (std::size_t c = 0; c < protectedMeshes.size(); ++c)
      if (protectedMeshes[c] > 0) expected[s] += protectedMeshes[c] * FPlantGain[c][s];
  return expected;
}

TProtectedReading ReadProtected(const TProtectionEffect& effect, const TSurveyFigures& figures,
                                std::optional<double> generationYears, const TClassMeshes& protectedMeshes) {
  TProtectedReading r;
  r.Extinction = effect.Extinction(protectedMeshes);
  r.Figures = figures;
  r.Figures.ExpectedPlants = effect.ExpectedPlants(protectedMeshes);
  r.Decisions = DecideCriteria(BestEstimateInputs(r.Figures, generationYears, r.Extinction));
  r.Rank = BestEstimateRank(r.Decisions);
  return r;
}

namespace {

// The threshold of a table at a category's rank.
std::size_t ThresholdOf(int rank) { return ThreatCategories.size() - 1 - static_cast<std::size_t>(rank); }

// Why no protection can lower the category from `rank`, where D or C2a
// (which protection leaves as they are) hold it there; empty where neither does.
std::string HeldWhateverIsProtected(const TCriteriaDecisions& d, int rank) {
  const std::string holds = " holds whatever is protected";
  if (ThreatRank(d.D.Category) >= rank) return "D: " + d.D.Text() + holds;
  for (int at = static_cast<int>(ThreatCategories.size()) - 1; at >= rank; --at) {
    if (!d.CSize.MetAt(at) || !d.ContinuingDecline()) continue;
    for (const TCriterionDecision* sub : {&d.C2ai, &d.C2aii})
      if (sub->MetAt(at))
        return std::string(sub->Table->Code).insert(0, "C with ") + ": " + d.CSize.ReadingText(ThresholdOf(at)) + "; " +
               sub->ReadingText(ThresholdOf(at)) + holds;
  }
  return "";
}

// A candidate is better with fewer meshes, then a lower P(100 y), then fewer
// of the lower classes.
bool Better(std::int32_t total, double p100, const TClassMeshes& added, const TFewestMeshes& best) {
  if (!best.Added) return true;
  return std::tie(total, p100, added) < std::tie(best.Total, best.Probability100, *best.Added);
}

}  // namespace

TFewestMeshes FewestMeshesToProtect(const TProtectionEffect& effect, const TSurveyFigures& figures,
                                    std::optional<double> generationYears, const TClassMeshes& protectedNow,
                                    const TClassMeshes& room, int fromRank) {
  TFewestMeshes best;
  if (fromRank <= 0) {
    best.Note = "not listed as threatened";
    return best;
  }
  const auto read = [&](const TClassMeshes& added) {
    return ReadProtected(effect, figures, generationYears, Plus(protectedNow, added));
  };
  const TProtectedReading everything = read(room);
  if (everything.Rank >= fromRank) {
    best.Note = HeldWhateverIsProtected(everything.Decisions, fromRank);
    if (best.Note.empty())
      best.Note = "protecting every known mesh leaves it " + std::string(ThreatCategories[everything.Rank]) + ": " +
                  ListBestEstimate(everything.Decisions).DecidedBy;
    return best;
  }
  const auto lowers = [&](const TClassMeshes& added, TProtectedReading& reading) {
    reading = read(added);
    return reading.Rank < fromRank;
  };
  const auto consider = [&](const TClassMeshes& added, const TProtectedReading& reading) {
    const std::int32_t total = MeshTotal(added);
    const double p100 = reading.Extinction[Periods];
    if (!Better(total, p100, added, best)) return;
    best.Added = added;
    best.Total = total;
    best.Probability100 = p100;
    best.Category = ThreatCategories[reading.Rank];
  };
  best.Total = MeshTotal(room);
  // The classes by room: the two of least room choice by choice, the other two by the staircase.
  std::array<std::size_t, 4> order{0, 1, 2, 3};
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return room[a] < room[b]; });
  const std::size_t outer = order[0], middle = order[1], inner = order[2], last = order[3];
  TProtectedReading reading;
  TClassMeshes added{};
  for (std::int32_t u = 0; u <= room[outer] && u <= best.Total; ++u) {
    for (std::int32_t v = 0; v <= room[middle] && u + v <= best.Total; ++v) {
      added = {};
      added[outer] = u;
      added[middle] = v;
      added[inner] = room[inner];
      added[last] = room[last];
      if (!lowers(added, reading)) continue;  // more of the first two may do
      // The fewest of `last` for each count of `inner`: never more as inner grows.
      std::int32_t most = room[last];
      for (std::int32_t x = 0; x <= room[inner] && u + v + x <= best.Total; ++x) {
        most = std::min(most, best.Total - u - v - x);
        added[inner] = x;
        added[last] = most;
        if (!lowers(added, reading)) continue;  // no count of last within the best total does
        TProtectedReading fewer;
        while (added[last] > 0) {
          --added[last];
          if (!lowers(added, fewer)) {
            ++added[last];
            break;
          }
          reading = fewer;
        }
        most = added[last];
        consider(added, reading);
        if (most == 0) break;  // more of inner only adds meshes
      }
    }
  }
  return best;
}

std::vector<TProtectionStep> ProtectionPath(const TProtectionEffect& effect, const TSurveyFigures& figures,
                                            std::optional<double> generationYears, const TClassMeshes& protectedNow,
                                            const TClassMeshes& room, const std::optional<TClassMeshes>& first) {
  std::vector<TProtectionStep> path;
  TClassMeshes added{};
  const auto step = [&] {
    const TProtectedReading r = ReadProtected(effect, figures, generationYears, Plus(protectedNow, added));
    path.push_back({MeshTotal(added), r.Extinction[Periods], ThreatCategories[r.Rank]});
  };
  step();
  // First up to the choice, then up to every mesh.
  for (const TClassMeshes& upTo : {first.value_or(TClassMeshes{}), room}) {
    while (added != upTo) {
      std::optional<std::size_t> chosen;
      double lowest = 0;
      for (std::size_t c = 0; c < added.size(); ++c) {
        if (added[c] >= upTo[c]) continue;
        TClassMeshes more = added;
        ++more[c];
        const double p100 = effect.Extinction(Plus(protectedNow, more))[Periods];
        if (!chosen || p100 < lowest) {
          chosen = c;
          lowest = p100;
        }
      }
      ++added[*chosen];
      step();
    }
  }
  return path;
}

bool TProtectedAssessment::Changes() const { return Success > 0 && MeshTotal(Meshes) > 0; }

TProtectedAssessment StartProtection(const TClassWalk& bestWalk, const TMeshes& meshes,
                                     const TClassMeshes& protectedMeshes, double success) {
  TProtectedAssessment p;
  p.Success = success;
  p.Meshes = protectedMeshes;
  p.Effect = TProtectionEffect(bestWalk, success, meshes, BestUnknownMix(meshes), meshes.Known);
  p.Exact = p.Effect.Extinction(protectedMeshes);
  p.ExpectedPlants = p.Effect.ExpectedPlants(protectedMeshes);
  return p;
}

TPairedReading ProtectedDraws(const TProtectedAssessment& p, const TMeshes& meshes,
                              std::span<const double> reductionYears) {
  TPairedReading paired;
  paired.Best = p.Exact;
  paired.BestPlants = p.ExpectedPlants;
  const std::vector<double> years(reductionYears.begin(), reductionYears.end());
  paired.Ends = [weights = TKeepingWeights(p.Success), protectedMeshes = p.Meshes, meshes,
                 years](const TClassWalk& walk) {
    TWalkEnds ends;
    const auto atEnd = [&](const std::array<double, 4>& mix, TExtinctionCurve& curve, std::vector<double>& reductions) {
      const TProtectionEffect effect(walk, weights, meshes, mix, protectedMeshes);
      curve = effect.Extinction(protectedMeshes);
      if (years.empty()) return;
      const TExtinctionCurve plants = effect.ExpectedPlants(protectedMeshes);
      for (double y : years) reductions.push_back(ProjectedReduction(plants, y));
    };
    atEnd(UnknownAllHighest, ends.Low, ends.ReductionLow);
    if (meshes.Unknown > 0) {
      atEnd(UnknownAllLowest, ends.High, ends.ReductionHigh);
    } else {
      ends.High = ends.Low;
      ends.ReductionHigh = ends.ReductionLow;
    }
    return ends;
  };
  return paired;
}

void FinishProtection(TProtectedAssessment& p, const TMeshes& meshes, const TSurveyFigures& figures,
                      std::optional<double> generationYears, TAttitude attitude, int fromRank) {
  TSurveyFigures kept = figures;
  kept.ExpectedPlants = p.ExpectedPlants;
  p.AtBest = DecideCriteria(BestEstimateInputs(kept, generationYears, p.Exact));
  p.AtLow = DecideCriteria(EndInputs(kept, generationYears, p.Bounds, false));
  p.AtHigh = DecideCriteria(EndInputs(kept, generationYears, p.Bounds, true));
  p.Listing = ListTaxon(p.AtBest, p.AtLow, p.AtHigh, attitude);
  TClassMeshes room{};
  for (std::size_t c = 0; c < room.size(); ++c) room[c] = meshes.Known[c] - p.Meshes[c];
  p.Fewest = FewestMeshesToProtect(p.Effect, figures, generationYears, p.Meshes, room, fromRank);
}
