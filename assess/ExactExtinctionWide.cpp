// The backward walks of several share vectors side by side in the widest
// vectors the processor has (see BackwardWalk.h). This file is compiled once
// for every instruction set the dispatch can choose.
#ifdef VANTERRA_VECTOR_STEP

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "assess/ExactExtinctionWide.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#if HWY_ARCH_WASM
#include <wasm_simd128.h>
#endif

#include "assess/BackwardWalk.h"

HWY_BEFORE_NAMESPACE();
namespace backward_walk {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
namespace {

#if HWY_HAVE_FLOAT64
// One vector of lanes with the operations the walk asks of a block: each the
// one instruction of its kind, so that every lane computes what one double
// would. As many lanes as MostLanes, or as the vectors hold if fewer.
template <std::size_t MostLanes>
struct TWideBlock {
  using D = hn::CappedTag<double, MostLanes>;
  static constexpr std::size_t Lanes = hn::MaxLanes(D());
  HWY_ATTR TWideBlock() : V(hn::Zero(D())) {}
  HWY_ATTR TWideBlock(hn::Vec<D> v) : V(v) {}  // implicit: what the operations give
  hn::Vec<D> V;
};

template <std::size_t N>
HWY_ATTR inline TWideBlock<N> operator+(TWideBlock<N> a, TWideBlock<N> b) {
  return {hn::Add(a.V, b.V)};
}
template <std::size_t N>
HWY_ATTR inline TWideBlock<N> operator-(TWideBlock<N> a, TWideBlock<N> b) {
  return {hn::Sub(a.V, b.V)};
}
template <std::size_t N>
HWY_ATTR inline TWideBlock<N> operator*(TWideBlock<N> a, TWideBlock<N> b) {
  return {hn::Mul(a.V, b.V)};
}
template <std::size_t N>
HWY_ATTR inline TWideBlock<N> operator+(TWideBlock<N> a, double b) {
  return {hn::Add(a.V, hn::Set(typename TWideBlock<N>::D(), b))};
}
template <std::size_t N>
HWY_ATTR inline TWideBlock<N> operator*(TWideBlock<N> a, double b) {
  return {hn::Mul(a.V, hn::Set(typename TWideBlock<N>::D(), b))};
}
#elif HWY_TARGET == HWY_WASM
// Highway's WebAssembly target has no double lanes, WebAssembly SIMD has
// two doubles a vector: the same block in its own f64x2 operations, however
// many lanes are asked for.
template <std::size_t MostLanes>
struct TWideBlock {
  static constexpr std::size_t Lanes = 2;
  TWideBlock() : V(wasm_f64x2_splat(0.0)) {}
  TWideBlock(v128_t v) : V(v) {}  // implicit: what the operations give
  v128_t V;
};

template <std::size_t N>
inline TWideBlock<N> operator+(TWideBlock<N> a, TWideBlock<N> b) {
  return {wasm_f64x2_add(a.V, b.V)};
}
template <std::size_t N>
inline TWideBlock<N> operator-(TWideBlock<N> a, TWideBlock<N> b) {
  return {wasm_f64x2_sub(a.V, b.V)};
}
template <std::size_t N>
inline TWideBlock<N> operator*(TWideBlock<N> a, TWideBlock<N> b) {
  return {wasm_f64x2_mul(a.V, b.V)};
}
template <std::size_t N>
inline TWideBlock<N> operator+(TWideBlock<N> a, double b) {
  return {wasm_f64x2_add(a.V, wasm_f64x2_splat(b))};
}
template <std::size_t N>
inline TWideBlock<N> operator*(TWideBlock<N> a, double b) {
  return {wasm_f64x2_mul(a.V, wasm_f64x2_splat(b))};
}
#else
#error "the walks run in double lanes, which this instruction set lacks"
#endif
template <std::size_t N>
HWY_ATTR inline TWideBlock<N>& operator+=(TWideBlock<N>& a, TWideBlock<N> b) {
  return a = a + b;
}
#define VANTERRA_LANES_ATTR HWY_ATTR
#include "assess/BackwardWalkLanes-inl.h"
#undef VANTERRA_LANES_ATTR

template <std::size_t N>
constexpr std::size_t LanesPerBlock<TWideBlock<N>> = TWideBlock<N>::Lanes;

// The vectors of this instruction set, at most CurveLanes doubles wide.
std::array<TClassWalk, CurveLanes> Walks(const std::array<std::array<double, 6>, CurveLanes>& shares,
                                         int plantPeriods) {
  return WalksInBlocks<TWideBlock<CurveLanes>>(shares, plantPeriods);
}

// The widest vectors of this instruction set, up to MostCurveLanes doubles.
using TWidestBlock = TWideBlock<MostCurveLanes>;

std::size_t WidestLanes() { return LanesPerBlock<TWidestBlock>; }

TLaneWalks WidestWalks(const TLaneShares& shares, int plantPeriods) {
  constexpr std::size_t Lanes = LanesPerBlock<TWidestBlock>;
  std::array<std::array<double, 6>, Lanes> walked;
  std::copy_n(shares.begin(), Lanes, walked.begin());
  const std::array<TClassWalk, Lanes> walks = BackwardWalks<TWidestBlock, 1>(walked, plantPeriods);
  TLaneWalks all{};
  std::copy(walks.begin(), walks.end(), all.begin());
  return all;
}

}  // namespace
}  // namespace HWY_NAMESPACE
}  // namespace backward_walk
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace backward_walk {
HWY_EXPORT(Walks);
HWY_EXPORT(WidestLanes);
HWY_EXPORT(WidestWalks);

std::array<TClassWalk, CurveLanes> WalksInWideVectors(const std::array<std::array<double, 6>, CurveLanes>& shares,
                                                      int plantPeriods) {
  return HWY_DYNAMIC_DISPATCH(Walks)(shares, plantPeriods);
}

std::size_t WidestLanesInVectors() { return HWY_DYNAMIC_DISPATCH(WidestLanes)(); }

TLaneWalks WidestWalksInVectors(const TLaneShares& shares, int plantPeriods) {
  return HWY_DYNAMIC_DISPATCH(WidestWalks)(shares, plantPeriods);
}
}  // namespace backward_walk
#endif  // HWY_ONCE

#endif  // VANTERRA_VECTOR_STEP
