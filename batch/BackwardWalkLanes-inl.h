// The backward walk of several share vectors side by side, for one kind of
// block of lanes. Included once by ExactExtinction.cpp, and once for each
// instruction set by ExactExtinctionWide.cpp, each time within a namespace
// of its own below backward_walk, after the standard headers it uses
// (<algorithm>, <array>, <cstring>, <memory>) and BackwardWalk.h, with
// VANTERRA_LANES_ATTR the attributes its lambdas need to be compiled for the
// instruction set of the functions around them (empty where there is none).
// Several walks side by side: their values lie next to each other,
// [count][lane], so that one load of a count's geometry serves every lane,
// and the lanes' operations, the same in the same order for each, run
// together in blocks of lanes (a double for one walk, a vector for more),
// so each lane gives bit for bit what a walk of its shares alone gives. A
// block supports +, - and * with blocks and with doubles, and TBlock{} is 0.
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
  // Where the blocks of count p begin.
  static std::size_t At(std::int32_t p) { return static_cast<std::size_t>(p) * Blocks; }
};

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
  // the old values and their running sums, into next at p. REQUIRES:
  // FirstLiving == geometry[p].FirstLiving.
  template <std::size_t FirstLiving>
  void EmptyNext(std::int32_t p, const TCountGeometry& g, const TBlock* old, const TBlock* oldAbove,
                 TBlock* next) const {
    const TBlock* diedOutTo = old + TLayout::At(g.DiedOutTo);
    const TBlock* kept = old + TLayout::At(p);
    TBlocks sum;
#pragma GCC unroll 4
    for (std::size_t b = 0; b < Blocks; ++b)
      sum[b] = FDiedOut[b] * diedOutTo[b] + FKept[b] * kept[b] + FAlwaysEmptied[FirstLiving][b] +
               FDyingDensity[FirstLiving][b] * g.DyingLength;
    if constexpr (FirstLiving <= LastRange) {
      TBlocks reached{};
#pragma GCC unroll 8
      for (std::size_t i = 0; i <= LastRange + 1 - FirstLiving; ++i) {
        const TIntegralPoint& x = g.Points[i];
        const TBlock* empty = old + TLayout::At(x.K);
        const TBlock* above = oldAbove + TLayout::At(x.K);
#pragma GCC unroll 4
        for (std::size_t b = 0; b < Blocks; ++b)
          reached[b] += FPointWeights[FirstLiving][i][b] * (above[b] - empty[b] * x.Offset);
      }
#pragma GCC unroll 4
      for (std::size_t b = 0; b < Blocks; ++b) sum[b] += reached[b] * g.InverseP;
    }
    std::copy(sum.begin(), sum.end(), next + TLayout::At(p));
  }

  // EmptyNext in the first period, where only a mesh of no plants was empty
  // and no surviving ratio leads there (p * ratio >= 1): the old values it
  // reads are 0 but where the died-out class leaves no plant, so it adds up
  // to the died-out share there, the classes that always empty the mesh and
  // the dying part of the first living one, the same sums bit for bit.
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

// The backward walks of the shares of each lane at once.
template <typename TBlock, std::size_t Blocks>
auto BackwardWalks(const std::array<std::array<double, 6>, TLaneLayout<TBlock, Blocks>::Lanes>& shares) {
  using TLayout = TLaneLayout<TBlock, Blocks>;
  const TGeometryTable& geometry = Geometry();
  const TCountGeometry* counts = geometry.Counts();
  const TBackwardPeriod<TBlock, Blocks> step(shares);

  // Two generations of the empty probabilities and their sums from the top.
  // The first period reads neither, so only the empty count's certainty is
  // set before it; every other value is written before it is read.
  constexpr std::size_t Size = (MaxPlants + 1) * Blocks;
  const std::unique_ptr<TBlock[]> buffers(new TBlock[4 * Size]);
  TBlock* old = buffers.get();
  TBlock* oldAbove = old + Size;
  TBlock* next = oldAbove + Size;
  TBlock* nextAbove = next + Size;
  std::fill(old, old + Blocks, TBlock{} + 1.0);
  std::fill(next, next + Blocks, TBlock{} + 1.0);

  // The new values of the counts from the top down, each added to the sum
  // above it as it comes. The sum stays in registers from one count to the
  // next: read back from memory, its chain of additions would wait on every
  // store. So do the arrays' places, held in locals of the run: a vector
  // store may alias anything in memory, so places read through the captures
  // would be read again after every store.
  using TBlocks = typename TLayout::TBlocks;
  using TStep = TBackwardPeriod<TBlock, Blocks>;
  const auto walkDown = [&](auto emptyAt) VANTERRA_LANES_ATTR {
    TBlocks sumAbove{};
    geometry.ForEachRun([&]<std::size_t FirstLiving>(std::int32_t first, std::int32_t last) VANTERRA_LANES_ATTR {
      const TStep* const walkStep = &step;
      const TCountGeometry* const geometryOf = counts;
      const TBlock* const oldValues = old;
      const TBlock* const oldSums = oldAbove;
      TBlock* const values = next;
      TBlock* const sums = nextAbove;
      TBlocks sum = sumAbove;
      for (std::int32_t p = last; p >= first; --p) {
        emptyAt.template operator()<FirstLiving>(*walkStep, p, geometryOf[p], oldValues, oldSums, values);
        const TBlock* value = values + TLayout::At(p);
#pragma GCC unroll 4
        for (std::size_t b = 0; b < Blocks; ++b) sum[b] += value[b];
        std::copy(sum.begin(), sum.end(), sums + TLayout::At(p));
      }
      sumAbove = sum;
    });
#pragma GCC unroll 4
    for (std::size_t b = 0; b < Blocks; ++b) nextAbove[b] = sumAbove[b] + next[b];
  };

  std::array<TClassCurves, TLayout::Lanes> curves{};
  for (int period = 1; period <= Periods; ++period) {
    if (period == 1) {
      walkDown([]<std::size_t FirstLiving>(const TStep& s, std::int32_t p, const TCountGeometry& g, const TBlock*,
                                           const TBlock*, TBlock* values)
                   VANTERRA_LANES_ATTR { s.template EmptyFirst<FirstLiving>(p, g, values); });
    } else if (period < Periods) {
      walkDown([]<std::size_t FirstLiving>(const TStep& s, std::int32_t p, const TCountGeometry& g,
                                           const TBlock* oldValues, const TBlock* oldSums, TBlock* values)
                   VANTERRA_LANES_ATTR { s.template EmptyNext<FirstLiving>(p, g, oldValues, oldSums, values); });
    } else {
      // The last period is needed only at the starting counts.
      for (std::int32_t p : ClassPlants) {
        geometry.ForEachRun([&]<std::size_t FirstLiving>(std::int32_t first, std::int32_t last) VANTERRA_LANES_ATTR {
          if (first <= p && p <= last) step.template EmptyNext<FirstLiving>(p, counts[p], old, oldAbove, next);
        });
      }
    }
    // The values are sums of many rounded products: keep each a probability.
    for (std::size_t c = 0; c < ClassPlants.size(); ++c) {
      const auto lanes = TLayout::ToLanes(next + TLayout::At(ClassPlants[c]));
      for (std::size_t lane = 0; lane < TLayout::Lanes; ++lane)
        curves[lane][c][static_cast<std::size_t>(period)] = std::clamp(lanes[lane], 0.0, 1.0);
    }
    std::swap(old, next);
    std::swap(oldAbove, nextAbove);
  }
  return curves;
}

// The walks of `Walks` share vectors, LanesPerBlock<TBlock> at a time.
template <typename TBlock, std::size_t Walks>
std::array<TClassCurves, Walks> WalksInBlocks(const std::array<std::array<double, 6>, Walks>& shares) {
  constexpr std::size_t Lanes = LanesPerBlock<TBlock>;
  static_assert(Walks % Lanes == 0, "whole blocks of walks");
  std::array<TClassCurves, Walks> curves;
  for (std::size_t first = 0; first < Walks; first += Lanes) {
    std::array<std::array<double, 6>, Lanes> part;
    std::copy_n(shares.begin() + static_cast<std::ptrdiff_t>(first), Lanes, part.begin());
    const std::array<TClassCurves, Lanes> walked = BackwardWalks<TBlock, 1>(part);
    std::copy(walked.begin(), walked.end(), curves.begin() + static_cast<std::ptrdiff_t>(first));
  }
  return curves;
}
