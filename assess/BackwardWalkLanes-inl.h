// The backward walk of several share vectors side by side, for one kind of
// block of lanes. Included once by ExactExtinction.cpp, and once for each
// instruction set by ExactExtinctionWide.cpp, each time within a namespace
// of its own below backward_walk, after the standard headers it uses
// (<algorithm>, <array>, <cstring>, <memory>) and BackwardWalk.h, with
// VANTERRA_LANES_ATTR the attributes its lambdas need to be compiled for the
// instruction set of the functions around them (empty where there is none).
// The walk's period, its buffers and its calls are compiled together, once
// for each instruction set.
// Several walks side by side: their values lie next to each other,
// [count][lane], so that one load of a count's geometry serves every lane
// (each count's values followed by their partners, the sums the walk reads
// with them, so that one place serves both), and the lanes' operations, the
// same in the same order for each, run together in blocks of lanes (a double
// for one walk, a vector for more), so each lane gives bit for bit what a
// walk of its shares alone gives. A block supports +, - and * with blocks
// and with doubles, and TBlock{} is 0.
// How many lanes one block holds: a block type other than double says so.
template <typename TBlock>
constexpr std::size_t LanesPerBlock = 1;

template <typename TBlock, std::size_t Blocks>
struct TLaneLayout {
  static constexpr std::size_t Lanes = Blocks * LanesPerBlock<TBlock>;
  using TBlocks = std::array<TBlock, Blocks>;
  static_assert(sizeof(TBlocks) == Lanes * sizeof(double), "blocks hold the lanes' doubles and nothing else");

  static TBlocks FromLanes(const std::array<double, Lanes>& lanes) {
    TBlocks blocks;
    std::memcpy(static_cast<void*>(&blocks), lanes.data(), sizeof blocks);  // blocks hold just the lanes
    return blocks;
  }
  static std::array<double, Lanes> ToLanes(const TBlock* blocks) {
    std::array<double, Lanes> lanes;
    std::memcpy(lanes.data(), blocks, sizeof lanes);
    return lanes;
  }
  // Where the blocks of count p begin, and how far after them their
  // partners' (the sums read with them) begin.
  static constexpr std::size_t Partner = Blocks;
  static constexpr std::size_t At(std::int32_t p) { return static_cast<std::size_t>(p) * 2 * Blocks; }
};

// Where the page runs, the WebAssembly engine places each load of a count
// at the count's start and the arithmetic on it just before the count's
// stores, so that the values of every point are held at once: the weights
// and the running sum no longer fit the registers and are read back from
// the stack on every count. A store of each point's partial sum, which the
// engine makes in its place, holds each point's arithmetic beside its loads.
// Elsewhere the compiler orders the instructions itself, and this is nothing.
template <typename TBlock>
inline void KeepInOrder([[maybe_unused]] const TBlock& partial) {
#ifdef __wasm__
  double lane;
  std::memcpy(&lane, &partial, sizeof lane);
  [[maybe_unused]] volatile double kept = lane;
#endif
}

// One period of the backward walk for the shares of each lane.
template <typename TBlock, std::size_t Blocks>
class TBackwardPeriod {
 public:
  using TLayout = TLaneLayout<TBlock, Blocks>;
  using TBlocks = typename TLayout::TBlocks;
  static constexpr std::size_t Lanes = TLayout::Lanes;

  explicit TBackwardPeriod(const std::array<std::array<double, 6>, Lanes>& shares) {
    using TLaneValues = std::array<double, Lanes>;
    TLaneValues diedOut{};
    TLaneValues kept{};
    std::array<TLaneValues, LastRange + 2> alwaysEmptied{};
    std::array<TLaneValues, LastRange + 2> dyingDensity{};
    std::array<std::array<TLaneValues, LastRange + 1>, LastRange + 1> pointWeights{};
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
      const std::array<double, 6>& s = shares[lane];
      diedOut[lane] = s[0];
      kept[lane] = s.back();
      std::array<double, LastRange + 2> density{};  // share per unit of ratio
      for (std::size_t cls = 1; cls <= LastRange; ++cls)
        density[cls] = s[cls] / (ChangeBounds[cls] - ChangeBounds[cls - 1]);
      for (std::size_t first = 1; first <= LastRange + 1; ++first) {
        for (std::size_t cls = 1; cls < first; ++cls) alwaysEmptied[first][lane] += s[cls];
        dyingDensity[first][lane] = density[first];
        if (first > LastRange) continue;
        // Each Integral point ends one class and starts the next.
        pointWeights[first][0][lane] = density[first];
        for (std::size_t cls = first; cls <= LastRange; ++cls)
          pointWeights[first][cls - first + 1][lane] = density[cls + 1] - density[cls];
      }
    }
    FDiedOut = TLayout::FromLanes(diedOut);
    FKept = TLayout::FromLanes(kept);
    for (std::size_t first = 1; first <= LastRange + 1; ++first) {
      FAlwaysEmptied[first] = TLayout::FromLanes(alwaysEmptied[first]);
      FDyingDensity[first] = TLayout::FromLanes(dyingDensity[first]);
      if (first > LastRange) continue;
      for (std::size_t i = 0; i <= LastRange + 1 - first; ++i)
        FPointWeights[first][i] = TLayout::FromLanes(pointWeights[first][i]);
    }
  }

  // P(a mesh of p plants is empty after one period more) in each lane, from
  // the old values and their running sums (their partners), into next at p;
  // and, where WithPlants, its expected plants after one period more from
  // the old expected plants and their sums from below (see
  // PlantSumsFromBelow), into nextPlants at p. The two share the count's
  // geometry and weights: the operator is one and the same, and a mesh
  // emptied counts 1 in the one and 0 in the other. Every old value is read
  // before the new ones are stored, so next may be old, and oldPlants
  // nextPlants: the walk runs in place.
  // REQUIRES: FirstLiving == FirstLivingClass(p).
  template <std::size_t FirstLiving, bool WithEmpty, bool WithPlants>
  void Next(std::int32_t p, const TCountGeometry& g, const TBlock* old, TBlock* next, const TBlock* oldPlants,
            TBlock* nextPlants) const {
    [[maybe_unused]] TBlocks sum;
    [[maybe_unused]] TBlocks plants;
    if constexpr (WithEmpty) {
      const TBlock* diedOutTo = old + TLayout::At(g.DiedOutTo);
      const TBlock* kept = old + TLayout::At(p);
#pragma GCC unroll 4
      for (std::size_t b = 0; b < Blocks; ++b)
        sum[b] = FDiedOut[b] * diedOutTo[b] + FKept[b] * kept[b] + FAlwaysEmptied[FirstLiving][b] +
                 FDyingDensity[FirstLiving][b] * g.DyingLength;
    }
    if constexpr (WithPlants) {
      const TBlock* diedOutTo = oldPlants + TLayout::At(g.DiedOutTo);
      const TBlock* kept = oldPlants + TLayout::At(p);
#pragma GCC unroll 4
      for (std::size_t b = 0; b < Blocks; ++b) plants[b] = FDiedOut[b] * diedOutTo[b] + FKept[b] * kept[b];
    }
    if constexpr (FirstLiving <= LastRange) {
      [[maybe_unused]] TBlocks reached{};
      [[maybe_unused]] TBlocks reachedPlants{};
#pragma GCC unroll 8
      for (std::size_t i = 0; i <= LastRange + 1 - FirstLiving; ++i) {
        const std::int32_t k = g.Ks[i];
        const double offset = g.Offsets[i];
        const TBlocks& weight = FPointWeights[FirstLiving][i];
        if constexpr (WithEmpty) {
          const TBlock* empty = old + TLayout::At(k);
          const TBlock* above = empty + TLayout::Partner;
#pragma GCC unroll 4
          for (std::size_t b = 0; b < Blocks; ++b) reached[b] += weight[b] * (above[b] - empty[b] * offset);
          KeepInOrder(reached[0]);
        }
        if constexpr (WithPlants) {
          // The integral from x to the top is the integral over all counts
          // less the one from the bottom to x, and the weights sum to 0.
          const TBlock* held = oldPlants + TLayout::At(k);
          const TBlock* below = held + TLayout::Partner;
#pragma GCC unroll 4
          for (std::size_t b = 0; b < Blocks; ++b) reachedPlants[b] += weight[b] * (below[b] - held[b] * offset);
          KeepInOrder(reachedPlants[0]);
        }
      }
      if constexpr (WithEmpty) {
#pragma GCC unroll 4
        for (std::size_t b = 0; b < Blocks; ++b) sum[b] += reached[b] * g.InverseP;
      }
      if constexpr (WithPlants) {
#pragma GCC unroll 4
        for (std::size_t b = 0; b < Blocks; ++b) plants[b] += reachedPlants[b] * g.InverseP;
      }
    }
    if constexpr (WithEmpty) std::copy(sum.begin(), sum.end(), next + TLayout::At(p));
    if constexpr (WithPlants) std::copy(plants.begin(), plants.end(), nextPlants + TLayout::At(p));
  }

  // The empty part of Next in the first period, where only a mesh of no
  // plants was empty and no surviving ratio leads there (p * ratio >= 1): the
  // old values it reads are 0 but where the died-out class leaves no plant,
  // so it adds up to the died-out share there, the classes that always empty
  // the mesh and the dying part of the first living one, the same sums bit
  // for bit.
  template <std::size_t FirstLiving>
  void EmptyFirst(std::int32_t p, const TCountGeometry& g, TBlock* next) const {
    TBlock* value = next + TLayout::At(p);
#pragma GCC unroll 4
    for (std::size_t b = 0; b < Blocks; ++b)
      value[b] = ((g.DiedOutTo == 0 ? FDiedOut[b] : TBlock{}) + FAlwaysEmptied[FirstLiving][b]) +
                 FDyingDensity[FirstLiving][b] * g.DyingLength;
  }

 private:
  TBlocks FDiedOut{};
  TBlocks FKept{};
  std::array<TBlocks, LastRange + 2> FAlwaysEmptied{};
  std::array<TBlocks, LastRange + 2> FDyingDensity{};
  std::array<std::array<TBlocks, LastRange + 1>, LastRange + 1> FPointWeights{};
};

// The sums from below of the expected plants, negated, as the plants'
// partners: below[p] = -(plants[0] + ... + plants[p - 1]), so that Next reads
// them as it reads the empty probabilities' sums from the top. The expected
// plants grow with the count, so sums from the bottom lose no more than the
// rounding of the values they span; sums from the top would lose the small
// counts' values in the large ones.
template <typename TBlock, std::size_t Blocks>
void PlantSumsFromBelow(TBlock* plants) {
  using TLayout = TLaneLayout<TBlock, Blocks>;
  std::array<TBlock, Blocks> sum{};
  for (std::int32_t p = 0; p <= MaxPlants; ++p) {
    std::copy(sum.begin(), sum.end(), plants + TLayout::At(p) + TLayout::Partner);
    const TBlock* value = plants + TLayout::At(p);
#pragma GCC unroll 4
    for (std::size_t b = 0; b < Blocks; ++b) sum[b] = sum[b] - value[b];
  }
}

// The backward walks of the shares of each lane at once, for `periods`
// periods, and of the expected plants for the first plantPeriods of them
// (at most `periods`). After each period, onPeriod(period, empty, plants)
// with each lane's values at the abundance classes' starting counts
// ([lane][class]; plants 0 after plantPeriods); it returns whether to go on.
template <typename TBlock, std::size_t Blocks, typename TOnPeriod>
void WalkBackwards(const std::array<std::array<double, 6>, TLaneLayout<TBlock, Blocks>::Lanes>& shares, int periods,
                   int plantPeriods, TOnPeriod&& onPeriod) {
  using TLayout = TLaneLayout<TBlock, Blocks>;
  constexpr std::size_t Lanes = TLayout::Lanes;
  const TGeometryTable& geometry = Geometry();
  const TCountGeometry* counts = geometry.Counts();
  const TBackwardPeriod<TBlock, Blocks> step(shares);

  // The empty probabilities with their sums from the top, and, while the
  // plants are walked, the expected plants with their sums from below, each
  // one generation walked in place: a count's new values read the old ones
  // of counts at or below it alone (every ratio is at most 1), and the walk
  // runs from the top down, so the old values of a count are read for the
  // last time by the count itself, just before its new ones take their
  // place. One generation where two were held halves what the walk reads
  // from period to period, which then stays in the second-level cache at
  // eight lanes. The first period reads no empty probability, so only the
  // empty count's certainty is set before it; every other value is written
  // before it is read. The plants start as the counts themselves.
  constexpr std::size_t Size = TLayout::At(MaxPlants + 1);
  // One buffer a thread, kept from walk to walk: a buffer this large made
  // aligned for every walk is one the C library's heap may not take back
  // (each walk's new one left beside the last), so that a list of many taxa
  // would hold a buffer for each.
  thread_local const std::unique_ptr<TBlock[]> buffers(new TBlock[2 * Size]);
  TBlock* const old = buffers.get();
  TBlock* const next = old;
  TBlock* const oldPlants = plantPeriods > 0 ? old + Size : nullptr;
  TBlock* const nextPlants = oldPlants;
  std::fill(old, old + Blocks, TBlock{} + 1.0);
  if (plantPeriods > 0) {
    for (std::int32_t p = 0; p <= MaxPlants; ++p)
      std::fill_n(oldPlants + TLayout::At(p), Blocks, TBlock{} + static_cast<double>(p));
    std::fill(nextPlants, nextPlants + Blocks, TBlock{});
    PlantSumsFromBelow<TBlock, Blocks>(oldPlants);
  }

  // The new values of the counts from the top down, each added to the sum
  // above it as it comes. The sum stays in registers from one count to the
  // next: read back from memory, its chain of additions would wait on every
  // store. So do the arrays' places, held in locals of the run: a vector
  // store may alias anything in memory, so places read through the captures
  // would be read again after every store.
  using TBlocks = typename TLayout::TBlocks;
  using TStep = TBackwardPeriod<TBlock, Blocks>;
  const auto walkDown = [&](auto valuesAt) VANTERRA_LANES_ATTR {
    TBlocks sumAbove{};
    geometry.ForEachRun([&]<std::size_t FirstLiving>(std::int32_t first, std::int32_t last) VANTERRA_LANES_ATTR {
      const TStep* const walkStep = &step;
      const TCountGeometry* const geometryOf = counts;
      const TBlock* const oldValues = old;
      TBlock* const values = next;
      const TBlock* const oldHeld = oldPlants;
      TBlock* const held = nextPlants;
      TBlocks sum = sumAbove;
      for (std::int32_t p = last; p >= first; --p) {
        valuesAt.template operator()<FirstLiving>(*walkStep, p, geometryOf[p], oldValues, values, oldHeld, held);
        TBlock* value = values + TLayout::At(p);
#pragma GCC unroll 4
        for (std::size_t b = 0; b < Blocks; ++b) sum[b] += value[b];
        std::copy(sum.begin(), sum.end(), value + TLayout::Partner);
      }
      sumAbove = sum;
    });
#pragma GCC unroll 4
    for (std::size_t b = 0; b < Blocks; ++b) next[TLayout::Partner + b] = sumAbove[b] + next[b];
  };
  // The values at the starting counts alone, where no later period reads the
  // others; from the highest down, as the walk in place needs.
  const auto atStartingCounts = [&]<bool WithEmpty, bool WithPlants>() VANTERRA_LANES_ATTR {
    for (auto p = ClassPlants.rbegin(); p != ClassPlants.rend(); ++p) {
      geometry.ForEachRun([&]<std::size_t FirstLiving>(std::int32_t first, std::int32_t last) VANTERRA_LANES_ATTR {
        if (first <= *p && *p <= last)
          step.template Next<FirstLiving, WithEmpty, WithPlants>(*p, counts[*p], old, next, oldPlants, nextPlants);
      });
    }
  };

  for (int period = 1; period <= periods; ++period) {
    const bool plantsEverywhere = period < plantPeriods;
    if (period == periods) {
      if (period <= plantPeriods)
        atStartingCounts.template operator()<true, true>();
      else
        atStartingCounts.template operator()<true, false>();
    } else if (period == 1 && plantsEverywhere) {
      walkDown([]<std::size_t FirstLiving>(const TStep& s, std::int32_t p, const TCountGeometry& g, const TBlock*,
                                           TBlock* values, const TBlock* oldHeld, TBlock* held) VANTERRA_LANES_ATTR {
        s.template EmptyFirst<FirstLiving>(p, g, values);
        s.template Next<FirstLiving, false, true>(p, g, nullptr, nullptr, oldHeld, held);
      });
    } else if (period == 1) {
      walkDown([]<std::size_t FirstLiving>(const TStep& s, std::int32_t p, const TCountGeometry& g, const TBlock*,
                                           TBlock* values, const TBlock*, TBlock*)
                   VANTERRA_LANES_ATTR { s.template EmptyFirst<FirstLiving>(p, g, values); });
    } else if (plantsEverywhere) {
      walkDown([]<std::size_t FirstLiving>(const TStep& s, std::int32_t p, const TCountGeometry& g,
                                           const TBlock* oldValues, TBlock* values, const TBlock* oldHeld, TBlock* held)
                   VANTERRA_LANES_ATTR {
                     s.template Next<FirstLiving, true, true>(p, g, oldValues, values, oldHeld, held);
                   });
    } else {
      walkDown([]<std::size_t FirstLiving>(const TStep& s, std::int32_t p, const TCountGeometry& g,
                                           const TBlock* oldValues, TBlock* values, const TBlock*, TBlock*)
                   VANTERRA_LANES_ATTR {
                     s.template Next<FirstLiving, true, false>(p, g, oldValues, values, nullptr, nullptr);
                   });
    }
    if (period == plantPeriods && period < periods) atStartingCounts.template operator()<false, true>();
    if (plantsEverywhere) PlantSumsFromBelow<TBlock, Blocks>(nextPlants);

    // The values are sums of many rounded products: keep each a probability,
    // and the plants no fewer than none.
    std::array<std::array<double, 4>, Lanes> empty{};
    std::array<std::array<double, 4>, Lanes> plants{};
    for (std::size_t c = 0; c < ClassPlants.size(); ++c) {
      const auto emptyLanes = TLayout::ToLanes(next + TLayout::At(ClassPlants[c]));
      for (std::size_t lane = 0; lane < Lanes; ++lane) empty[lane][c] = std::clamp(emptyLanes[lane], 0.0, 1.0);
      if (period > plantPeriods) continue;
      const auto plantLanes = TLayout::ToLanes(nextPlants + TLayout::At(ClassPlants[c]));
      for (std::size_t lane = 0; lane < Lanes; ++lane) plants[lane][c] = std::max(plantLanes[lane], 0.0);
    }
    if (!onPeriod(period, empty, plants)) return;
  }
}

// The walks of ten periods, with the expected plants for the first plantPeriods.
template <typename TBlock, std::size_t Blocks>
auto BackwardWalks(const std::array<std::array<double, 6>, TLaneLayout<TBlock, Blocks>::Lanes>& shares,
                   int plantPeriods) {
  constexpr std::size_t Lanes = TLaneLayout<TBlock, Blocks>::Lanes;
  std::array<TClassWalk, Lanes> walks{};
  for (TClassWalk& walk : walks) {
    walk.PlantPeriods = plantPeriods;
    for (std::size_t c = 0; c < ClassPlants.size(); ++c) walk.Plants[c][0] = ClassPlants[c];
  }
  WalkBackwards<TBlock, Blocks>(shares, Periods, plantPeriods,
                                [&](int period, const auto& empty, const auto& plants) VANTERRA_LANES_ATTR {
                                  const auto s = static_cast<std::size_t>(period);
                                  for (std::size_t lane = 0; lane < Lanes; ++lane)
                                    for (std::size_t c = 0; c < ClassPlants.size(); ++c) {
                                      walks[lane].Empty[c][s] = empty[lane][c];
                                      walks[lane].Plants[c][s] = plants[lane][c];
                                    }
                                  return true;
                                });
  return walks;
}

// The walks of `Walks` share vectors, LanesPerBlock<TBlock> at a time.
template <typename TBlock, std::size_t Walks>
std::array<TClassWalk, Walks> WalksInBlocks(const std::array<std::array<double, 6>, Walks>& shares, int plantPeriods) {
  constexpr std::size_t Lanes = LanesPerBlock<TBlock>;
  static_assert(Walks % Lanes == 0, "whole blocks of walks");
  std::array<TClassWalk, Walks> walks;
  for (std::size_t first = 0; first < Walks; first += Lanes) {
    std::array<std::array<double, 6>, Lanes> part;
    std::copy_n(shares.begin() + static_cast<std::ptrdiff_t>(first), Lanes, part.begin());
    const std::array<TClassWalk, Lanes> walked = BackwardWalks<TBlock, 1>(part, plantPeriods);
    std::copy(walked.begin(), walked.end(), walks.begin() + static_cast<std::ptrdiff_t>(first));
  }
  return walks;
}
