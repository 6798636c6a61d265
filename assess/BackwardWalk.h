#pragma once
// The backward walk of the exact extinction curves (see ExactExtinction.h)
// as its two builds share it: the geometry of every plant count, worked out
// once, and the walk of several share vectors side by side in wide vectors,
// built for each instruction set where Google Highway is found.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "assess/ExactExtinction.h"
#include "model/uPopulation.h"
#include "model/uTransition.h"

namespace backward_walk {

// The largest count a mesh can hold: counts never grow.
constexpr std::int32_t MaxPlants = ClassPlants.back();

// The backward walk: empty[p] = P(a mesh of p plants is empty after the
// periods walked so far). A range class with bounds [lower, upper) gives p
// plants the count round(p * r) for r uniform, so with
//   Integral(x) = the integral of empty[round(y)] dy from y = x to the top
//               = above[k] - empty[k] * (x - k + 1/2),  k = round(x),
// where above[k] = empty[k] + ... + empty[MaxPlants], the class empties the
// mesh with probability (Integral(p * from) - Integral(p * upper)) / (p *
// (upper - lower)) where it survives (r >= from = 1 / sqrt(p)), and surely
// below that. The sums run from the top because the probabilities fall as
// counts grow: a difference of two sums then loses no more than the rounding
// of the values it spans, however small they are.
// The points p * bound and their k depend on the bounds alone, so they are
// worked out once for every count; only the weights depend on the shares.

// Classes 1 .. LastRange draw their ratio from a range; the last one keeps.
constexpr std::size_t LastRange = ChangeBounds.size() - 2;
static_assert(ChangeBounds[LastRange] == 1.0 && ChangeBounds.back() == 1.0, "the last class keeps a mesh as it is");

// What the walk reads of one count, packed (80 bytes where a point a struct
// took 112): the walk reads the whole table every period.
struct TCountGeometry {
  double InverseP = 0;
  // How much of the first living class's ratio range (see FirstLivingClass)
  // lies below 1 / sqrt(p).
  double DyingLength = 0;
  // The points x at which the count's Integral is read: p * max(1 / sqrt(p),
  // lower bound of the first living class), then p times each upper bound
  // from it on; for each, k = round(x) and x - k + 1/2.
  std::array<double, LastRange + 1> Offsets{};
  std::array<std::int32_t, LastRange + 1> Ks{};
  std::int32_t DiedOutTo = 0;
};

// The first range class whose upper bound lies above 1 / sqrt(p): the
// classes before it always empty the mesh; LastRange + 1 where none does.
std::size_t FirstLivingClass(std::int32_t p);

class TGeometryTable {
 public:
  TGeometryTable();
  // The geometry of counts 0 .. MaxPlants, by count.
  const TCountGeometry* Counts() const { return FCounts.data(); }

  // Calls walk.template operator()<FirstLiving>(first, last) for each run of
  // counts within 1 .. MaxPlants that share a first living class, from the
  // highest counts down.
  template <typename TWalk>
  void ForEachRun(TWalk&& walk) const {
    for (auto run = FRuns.rbegin(); run != FRuns.rend(); ++run)
      WalkRun(walk, *run, std::make_index_sequence<LastRange + 1>{});
  }

 private:
  struct TRun {
    std::int32_t First;
    std::int32_t Last;
    std::size_t FirstLiving;
  };

  // The walk's instance for the run's first living class, 1 .. LastRange + 1.
  template <typename TWalk, std::size_t... Index>
  static void WalkRun(TWalk& walk, const TRun& run, std::index_sequence<Index...> /*classes*/) {
    (void)((run.FirstLiving == Index + 1 && (walk.template operator()<Index + 1>(run.First, run.Last), true)) || ...);
  }

  std::vector<TCountGeometry> FCounts;
  std::vector<TRun> FRuns;
};

// The one table, built on first use.
const TGeometryTable& Geometry();

// ClassWalks of CurveLanes share vectors in the widest vectors the processor
// has (Google Highway's dispatch). Only built with VANTERRA_VECTOR_STEP defined.
std::array<TClassWalk, CurveLanes> WalksInWideVectors(const std::array<std::array<double, 6>, CurveLanes>& shares,
                                                      int plantPeriods);
// What WidestCurveLanes and WidestClassWalks give where the vectors are
// chosen at run time.
std::size_t WidestLanesInVectors();
TLaneWalks WidestWalksInVectors(const TLaneShares& shares, int plantPeriods);

}  // namespace backward_walk
