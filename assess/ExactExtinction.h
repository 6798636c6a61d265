#pragma once
// Exact extinction probabilities of a taxon under the change distribution.
//
// Meshes change independently in distribution, so the probability that no
// plant is left at period s is the product over meshes of the probability that
// the mesh is empty then. One mesh's plant count is a Markov chain on
// 0 .. its starting count: each period it falls into a change class with that
// class's share of the random draws, and within a class its ratio is uniform,
// so the next count is round(p * ratio) where p * ratio^2 >= 1, else 0 (the
// died-out class scales by its bound and keeps round(p / 1000) from 1000
// plants on).
//
// ClassWalk walks the chain backwards: the probability that a mesh of p
// plants is empty after s periods, and its expected plants, for every p at
// once, from the ones after s - 1 periods, so one curve costs the same
// whatever the starting counts. MeshEmptyCurve walks it forwards from one
// starting count; each checks the other.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "model/Periods.h"

using TExtinctionCurve = std::array<double, Periods + 1>;  // probability at period index 0 .. 10

// The class probabilities exactly as the model's draws realise them, for
// change counts as the distribution receives them (the died-out one already
// counted one higher). REQUIRES: a positive sum.
std::array<double, 6> ClassShares(std::span<const std::int64_t, 6> weighedCounts);

// P(a mesh of `plants` plants is empty at period s), s = 0 .. 10, forwards.
TExtinctionCurve MeshEmptyCurve(std::int32_t plants, const std::array<double, 6>& shares);

// The expected plants of a mesh of `plants` plants at period s, s = 0 .. 10,
// forwards: the sum of each count times its probability.
TExtinctionCurve MeshExpectedPlants(std::int32_t plants, const std::array<double, 6>& shares);

// Per abundance class, a curve over period index 0 .. 10 of a mesh that starts
// with the class's plants (ClassPlants).
using TClassCurves = std::array<TExtinctionCurve, 4>;

// What the backward walk gives for one share vector: per abundance class, the
// probability that a mesh starting with the class's plants is empty, and its
// expected plants, at period index 0 .. 10; the plants only up to period
// index PlantPeriods (0 after it). Walking the plant count itself as the end
// value in place of "is empty" is the same linear operator, so both walks
// share one pass over the counts' geometry.
struct TClassWalk {
  TClassCurves Empty{};
  TClassCurves Plants{};
  int PlantPeriods = 0;

  bool operator==(const TClassWalk&) const = default;
};

// The walk backwards, the plants for the first plantPeriods periods (0 .. 10).
// REQUIRES: shares that sum to 1, none negative.
TClassWalk ClassWalk(const std::array<double, 6>& shares, int plantPeriods = Periods);

// Its empty curves alone.
TClassCurves ClassEmptyCurves(const std::array<double, 6>& shares);

// The walks of CurveLanes share vectors, each bit for bit what ClassWalk
// gives for its shares alone: independent walks side by side share the
// loads of the counts' geometry and their operations run in one vector. All
// four in one walk where the processor has vectors of four doubles (chosen at
// run time); else two walks of a pair each, since with two pairs in one walk
// the weights of every lane no longer fit the vector registers and a curve
// costs more, not less.
inline constexpr std::size_t CurveLanes = 4;
std::array<TClassWalk, CurveLanes> ClassWalks(const std::array<std::array<double, 6>, CurveLanes>& shares,
                                              int plantPeriods);

// The most share vectors one walk takes side by side: eight doubles fill a
// 512-bit vector.
inline constexpr std::size_t MostCurveLanes = 8;
using TLaneShares = std::array<std::array<double, 6>, MostCurveLanes>;
using TLaneWalks = std::array<TClassWalk, MostCurveLanes>;

// How many share vectors the widest walk of the processor takes side by side
// (chosen at run time): eight with 512-bit vectors, four with 256-bit ones,
// two with 128-bit ones and in WebAssembly. Width costs a walk little: it is
// bound by the issue of its instructions, one a vector however wide.
std::size_t WidestCurveLanes();

// The walks of the first WidestCurveLanes() share vectors in one walk side by
// side, each bit for bit what ClassWalk gives for its shares alone; the other
// walks are left empty.
TLaneWalks WidestClassWalks(const TLaneShares& shares, int plantPeriods);

// The walk continued past ten periods: goOn(period, empty), with the
// probability that a mesh of each class is empty then, is called after each
// period up to `periods`, and the walk ends where it returns false. The first
// ten periods are returned as ClassWalk gives them, the plants of every one.
using TClassValues = std::array<double, 4>;
TClassWalk ClassWalkBeyond(const std::array<double, 6>& shares, int periods,
                           const std::function<bool(int period, const TClassValues& empty)>& goOn);

// The curve made what a probability of extinction is: within [0, 1] and never
// falling with time, since an empty mesh or taxon stays empty. Rounding can
// leave a value an ulp or two off, which a power of many meshes would make
// large; each value is raised to the greatest before it.
void KeepRising(TExtinctionCurve& curve);

// Each class's empty probabilities, period by period from period index 0, as
// the taxon's probability takes them: each rising with time (KeepRising), and,
// since a mesh of more plants is never more likely empty, each no higher than
// the one of fewer plants before it.
class TOrderedClassEmpty {
 public:
  TClassValues Next(const TClassValues& empty);

 private:
  TClassValues FHighest{};
};

// P(no plant anywhere) at one period from each class's empty probability there
// as TOrderedClassEmpty gives them, for classCounts[c] meshes of class c and
// `unknown` meshes more whose class is c with probability unknownMix[c]; an
// unknown mesh's is kept between those of the classes it mixes.
double TaxonEmpty(const TClassValues& ordered, std::span<const std::int32_t, 4> classCounts, std::int32_t unknown = 0,
                  const std::array<double, 4>& unknownMix = {});

// P(no plant anywhere at period s) for classCounts[c] meshes of class c, and
// `unknown` meshes more whose class is c with probability unknownMix[c]
// (shares that sum to 1). The empty curves are taken rising (KeepRising) and,
// since a mesh of more plants is never more likely empty, each no higher than
// the one of fewer plants before it; an unknown mesh's is kept between those
// of the classes it mixes; so the product over meshes, whose rounding is then
// monotone but for the last ulp of std::pow, is made rising once more.
TExtinctionCurve TaxonExtinction(const TClassCurves& empty, std::span<const std::int32_t, 4> classCounts,
                                 std::int32_t unknown = 0, const std::array<double, 4>& unknownMix = {});

// P(no plant anywhere at period s) for classCounts[c] meshes of ClassPlants[c] plants.
TExtinctionCurve ExactExtinction(std::span<const std::int32_t, 4> classCounts,
                                 std::span<const std::int64_t, 6> weighedCounts);
