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
// As many lanes as the walks, or as the vectors hold if fewer.
using DLanes = hn::CappedTag<double, CurveLanes>;

// One vector of lanes with the operations the walk asks of a block: each the
// one instruction of its kind, so that every lane computes what one double
// would.
struct TWideBlock {
  HWY_ATTR TWideBlock() : V(hn::Zero(DLanes())) {}
  HWY_ATTR TWideBlock(hn::Vec<DLanes> v) : V(v) {}  // implicit: what the operations give
  hn::Vec<DLanes> V;
};
constexpr std::size_t WideBlockLanes = hn::MaxLanes(DLanes());

HWY_ATTR inline TWideBlock operator+(TWideBlock a, TWideBlock b) { return {hn::Add(a.V, b.V)}; }
HWY_ATTR inline TWideBlock operator-(TWideBlock a, TWideBlock b) { return {hn::Sub(a.V, b.V)}; }
HWY_ATTR inline TWideBlock operator*(TWideBlock a, TWideBlock b) { return {hn::Mul(a.V, b.V)}; }
HWY_ATTR inline TWideBlock operator+(TWideBlock a, double b) { return {hn::Add(a.V, hn::Set(DLanes(), b))}; }
HWY_ATTR inline TWideBlock operator*(TWideBlock a, double b) { return {hn::Mul(a.V, hn::Set(DLanes(), b))}; }
#elif HWY_TARGET == HWY_WASM
// Highway's WebAssembly target has no double lanes, WebAssembly SIMD has
// two doubles a vector: the same block in its own f64x2 operations.
struct TWideBlock {
  TWideBlock() : V(wasm_f64x2_splat(0.0)) {}
  TWideBlock(v128_t v) : V(v) {}  // implicit: what the operations give
  v128_t V;
};
constexpr std::size_t WideBlockLanes = 2;

inline TWideBlock operator+(TWideBlock a, TWideBlock b) { return {wasm_f64x2_add(a.V, b.V)}; }
inline TWideBlock operator-(TWideBlock a, TWideBlock b) { return {wasm_f64x2_sub(a.V, b.V)}; }
inline TWideBlock operator*(TWideBlock a, TWideBlock b) { return {wasm_f64x2_mul(a.V, b.V)}; }
inline TWideBlock operator+(TWideBlock a, double b) { return {wasm_f64x2_add(a.V, wasm_f64x2_splat(b))}; }
inline TWideBlock operator*(TWideBlock a, double b) { return {wasm_f64x2_mul(a.V, wasm_f64x2_splat(b))}; }
#else
#error "the walks run in double lanes, which this instruction set lacks"
#endif
HWY_ATTR inline TWideBlock& operator+=(TWideBlock& a, TWideBlock b) { return a = a + b; }

#define VANTERRA_LANES_ATTR HWY_ATTR
#include "assess/BackwardWalkLanes-inl.h"
#undef VANTERRA_LANES_ATTR

template <>
constexpr std::size_t LanesPerBlock<TWideBlock> = WideBlockLanes;

std::array<TClassWalk, CurveLanes> Walks(const std::array<std::array<double, 6>, CurveLanes>& shares,
                                         int plantPeriods) {
  return WalksInBlocks<TWideBlock>(shares, plantPeriods);
}

}  // namespace
}  // namespace HWY_NAMESPACE
}  // namespace backward_walk
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace backward_walk {
HWY_EXPORT(Walks);

std::array<TClassWalk, CurveLanes> WalksInWideVectors(const std::array<std::array<double, 6>, CurveLanes>& shares,
                                                      int plantPeriods) {
  return HWY_DYNAMIC_DISPATCH(Walks)(shares, plantPeriods);
}
}  // namespace backward_walk
#endif  // HWY_ONCE

#endif  // VANTERRA_VECTOR_STEP
