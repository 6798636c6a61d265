// The period step in wide vectors (see uTransitionVector.h): the draw
// positions, the flags, the packing, the counts and the spreading back, one
// step compiled together once for every instruction set Highway's dispatch
// can choose (it takes one file for all of a kernel's functions). Needs
// Highway and the plain step's rules (uTransition.h).
#ifdef VANTERRA_VECTOR_STEP

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "model/uTransitionVector.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#ifndef VANTERRA_WIDE_STEP_SHARED
#define VANTERRA_WIDE_STEP_SHARED

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if HWY_ARCH_WASM
#include "model/WasmLanes.h"
#endif

#include "model/uTransition.h"
#include "model/uTransitionVector.h"

// What the wide step needs of a transition: its class tables, in the form the
// vectors use them, its random state, and the rules for the rare mesh the
// double-precision shortcut cannot settle.
struct TWideStep {
  using TTables = TTransition::TVectorTables;
  static constexpr std::size_t ClassLanes = std::tuple_size_v<decltype(TTables::Lower)>;
  static_assert(ClassLanes >= TTransition::MaxClasses);

  static const TTables& Tables(const TTransition& t) { return t.FVectorTables; }

  static std::uint32_t& Seed(TTransition& t) { return t.FRandom.Seed; }

  static std::int32_t ChangedCount(const TTransition& t, std::int32_t plants, std::uint32_t classState,
                                   std::uint32_t ratioState) {
    return t.ChangedCount(plants, classState, ratioState);
  }
};

namespace {

// Draw positions are resolved this many at a time, one bit each.
constexpr std::size_t PositionBlock = 64;
// Meshes whose class draws are gathered before their counts are formed: few
// enough that the draws stay in the first-level cache.
constexpr std::size_t ChunkMeshes = 1024;

// The state k draws after s is Multiplier[k-1] * s + Increment[k-1].
struct TJumps {
  std::array<std::uint32_t, PositionBlock> Multiplier{};
  std::array<std::uint32_t, PositionBlock> Increment{};
};

constexpr TJumps MakeJumps() {
  TJumps jumps;
  std::uint32_t multiplier = 1;
  std::uint32_t increment = 0;
  for (std::size_t k = 0; k < PositionBlock; ++k) {
    multiplier *= TRandomSource::Multiplier;
    increment = increment * TRandomSource::Multiplier + 1u;
    jumps.Multiplier[k] = multiplier;
    jumps.Increment[k] = increment;
  }
  return jumps;
}

alignas(64) constexpr TJumps Jumps = MakeJumps();

// Which of 64 positions begin a mesh's draws, given which draws stay out of
// the died-out class (`livesOn`, bit n for position n) and whether position 0
// begins one. A mesh begins right after a died-out draw (its only draw, or
// the ratio draw of a mesh begun before it, which did not need the flag) and,
// in the run of other draws that follows, at every second position: the
// class draw, then the ratio draw. So each region from such an anchor up to
// and including the next died-out draw holds beginnings at the positions of
// the anchor's parity. Adding a region's anchor bit to `livesOn` carries
// through the region's run and stops at its died-out draw, so the sum differs
// from `livesOn` in exactly that region; anchors of even and of odd positions
// are added apart, and no carry crosses into another region.
inline std::uint64_t MeshBeginnings(std::uint64_t livesOn, bool beginsAtZero) {
  constexpr std::uint64_t Even = 0x5555555555555555u;
  const std::uint64_t anchors = ~livesOn << 1;
  // When position 0 is the ratio draw of a mesh begun at -1, the region of
  // that odd anchor reaches into this block from its first position.
  const std::uint64_t evenAnchors = (anchors & Even) | std::uint64_t{beginsAtZero};
  const std::uint64_t oddAnchors = (anchors & ~Even) | std::uint64_t{!beginsAtZero};
  const std::uint64_t evenRegions = (livesOn + evenAnchors) ^ livesOn;
  const std::uint64_t oddRegions = (livesOn + oddAnchors) ^ livesOn;
  return (evenRegions & Even) | (oddRegions & ~Even);
}

}  // namespace

#endif  // VANTERRA_WIDE_STEP_SHARED

HWY_BEFORE_NAMESPACE();
namespace wide_step {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Lanes of 32-bit states.
using DU32 = hn::ScalableTag<std::uint32_t>;
using DI32 = hn::ScalableTag<std::int32_t>;

#if HWY_TARGET == HWY_WASM
// Highway's WebAssembly target moves lanes and reads masks byte by byte
// through memory (the engines' shuffle was once faulty); every current
// engine has it right, so the step shuffles with it itself: it packs lanes
// with CompressLanes (model/WasmLanes.h) and spreads them by the table here.
using TLaneShuffles = std::array<std::array<std::uint8_t, 16>, 16>;
// For each choice of the 4 lanes, the byte indices of a shuffle that spreads
// the first lanes to those it selects, the rest zero.
constexpr TLaneShuffles SpreadLanes = [] {
  TLaneShuffles table{};
  for (unsigned m = 0; m < table.size(); ++m) {
    table[m].fill(0x80);
    unsigned k = 0;
    for (unsigned lane = 0; lane < 4; ++lane) {
      if ((m >> lane & 1) == 0) continue;
      for (unsigned b = 0; b < 4; ++b) table[m][4 * lane + b] = static_cast<std::uint8_t>(4 * k + b);
      ++k;
    }
  }
  return table;
}();
// For each choice, the lanes it leaves out, all bits set: read from memory,
// where the compiler would make a test of the table's top bits a shift of
// bytes, which the engines emulate in several instructions.
constexpr TLaneShuffles LanesLeftOut = [] {
  TLaneShuffles table{};
  for (unsigned m = 0; m < table.size(); ++m)
    for (unsigned b = 0; b < 16; ++b) table[m][b] = (m >> (b / 4) & 1) == 0 ? 0xFF : 0;
  return table;
}();
#endif

// Bits of the lanes `mask` selects, lane i as bit i.
HWY_INLINE std::uint64_t BitsOf(hn::Mask<DU32> mask) {
  const DU32 du;
#if HWY_TARGET == HWY_WASM
  return wasm_i32x4_bitmask(hn::VecFromMask(du, mask).raw);
#else
  std::uint8_t bytes[8] = {};
  hn::StoreMaskBits(du, mask, bytes);
  std::uint64_t bits;
  std::memcpy(&bits, bytes, sizeof bits);
  const std::size_t lanes = hn::Lanes(du);
  return lanes >= 64 ? bits : bits & ((std::uint64_t{1} << lanes) - 1);
#endif
}

// Stores the lanes of `states` that the low bits of `bits` select (lane i by
// bit i), in order, at `to`, which has room for a whole vector; returns how many.
HWY_INLINE std::size_t CompressStates(hn::Vec<DU32> states, std::uint64_t bits, std::uint32_t* to) {
  const DU32 du;
#if HWY_TARGET == HWY_AVX2
  // The library's own table for eight lanes is rebuilt on the stack at every
  // call; this one is built once. Each entry holds the lanes to keep, four bits a lane.
  static constexpr std::array<std::uint32_t, 256> Kept = [] {
    std::array<std::uint32_t, 256> table{};
    for (unsigned m = 0; m < 256; ++m) {
      unsigned k = 0;
      for (unsigned lane = 0; lane < 8; ++lane)
        if (m >> lane & 1) table[m] |= lane << (4 * k++);
    }
    return table;
  }();
  const unsigned selected = static_cast<unsigned>(bits & 0xFF);
  const auto packed = hn::Set(du, Kept[selected]);
  const auto lanes = hn::And(packed >> hn::ShiftLeft<2>(hn::Iota(du, 0)), hn::Set(du, 0xFu));
  hn::StoreU(hn::TableLookupLanes(states, hn::IndicesFromVec(du, lanes)), du, to);
  return static_cast<std::size_t>(std::popcount(selected));
#elif HWY_TARGET == HWY_WASM
  hn::StoreU(hn::Vec<DU32>{CompressLanes(states.raw, static_cast<unsigned>(bits))}, du, to);
  return static_cast<std::size_t>(std::popcount(bits & 0xF));
#else
  std::uint8_t bytes[8];
  std::memcpy(bytes, &bits, sizeof bytes);  // little-endian: lane i from bit i
  const auto selected = hn::LoadMaskBits(du, bytes);
  // Compressed in a register, then stored: compressing straight to memory is
  // many times slower on some processors.
  hn::StoreU(hn::Compress(states, selected), du, to);
  return hn::CountTrue(du, selected);
#endif
}

// The same for the lanes a mask selects, without a trip through memory.
HWY_INLINE std::size_t CompressStates(hn::Vec<DU32> states, hn::Mask<DU32> selected, std::uint32_t* to) {
#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_WASM
  return CompressStates(states, BitsOf(selected), to);
#else
  const DU32 du;
  hn::StoreU(hn::Compress(states, selected), du, to);
  return hn::CountTrue(du, selected);
#endif
}

// The first `count` of the lanes at `from` (the others zero), reading no further.
HWY_INLINE hn::Vec<DU32> LoadFirst(const std::uint32_t* from, std::size_t count) {
  [[maybe_unused]] const DU32 du;
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
  // A masked load, which leaves the lanes past `count` unread.
  return hn::MaskedLoad(hn::FirstN(du, count), du, from);
#elif HWY_TARGET == HWY_WASM
  // Lane by lane, where a copy becomes a call of the library's memcpy.
  v128_t first = count >= 2 ? wasm_v128_load64_zero(from) : wasm_v128_load32_zero(from);
  if (count == 3) first = wasm_v128_load32_lane(from + 2, first, 2);
  return hn::Vec<DU32>{first};
#else
  HWY_ALIGN std::uint32_t first[hn::MaxLanes(DU32())] = {};
  std::copy_n(from, count, first);
  return hn::Load(du, first);
#endif
}

// Stores the first `count` lanes of `v` at `to`, writing no further.
template <class D>
HWY_INLINE void StoreFirst([[maybe_unused]] D d, hn::Vec<D> v, std::size_t count, hn::TFromD<D>* to) {
#if HWY_ARCH_X86
  // A masked store, which leaves the memory past `count` untouched.
  hn::BlendedStore(v, hn::FirstN(d, count), d, to);
#elif HWY_TARGET == HWY_WASM
  // Lane by lane, as LoadFirst reads them.
  if (count >= 2) wasm_v128_store64_lane(to, v.raw, 0);
  if (count == 3) wasm_v128_store32_lane(to + 2, v.raw, 2);
  if (count == 1) wasm_v128_store32_lane(to, v.raw, 0);
#else
  // Elsewhere a blended store writes the whole vector back.
  HWY_ALIGN hn::TFromD<D> lanes[hn::MaxLanes(D())];
  hn::Store(v, d, lanes);
  std::copy_n(lanes, count, to);
#endif
}

// Draw positions a block of FindClassDraws resolves at once: 64, but 16
// where vectors have four lanes (WebAssembly's), so that the block's four
// vectors of states stay in registers and less is drawn past the last mesh.
constexpr std::size_t BlockDraws = HWY_TARGET == HWY_WASM ? 16 : PositionBlock;

// Which of the block's draws at `states` stay out of the died-out class
// (bit n for position n), those above `diedOutAtMost`; the bits past the
// block set.
HWY_INLINE std::uint64_t LivingDraws(const std::uint32_t* states, hn::Vec<DU32> diedOutAtMost) {
#if HWY_TARGET == HWY_WASM
  // Unsigned lanes at most a value take two instructions (above it, four):
  // the draws that die out are found, four vectors' masks narrowed to bytes
  // and their bits taken at once.
  static_assert(BlockDraws == 16);
  const auto atMost = [&](std::size_t i) { return wasm_u32x4_le(wasm_v128_load(states + i), diedOutAtMost.raw); };
  const v128_t low = wasm_i16x8_narrow_i32x4(atMost(0), atMost(4));
  const v128_t high = wasm_i16x8_narrow_i32x4(atMost(8), atMost(12));
  return ~static_cast<std::uint64_t>(wasm_i8x16_bitmask(wasm_i8x16_narrow_i16x8(low, high)));
#else
  const DU32 du;
  std::uint64_t livesOn = 0;
  for (std::size_t i = 0; i < BlockDraws; i += hn::Lanes(du))
    livesOn |= BitsOf(hn::Load(du, states + i) > diedOutAtMost) << i;
  return BlockDraws == 64 ? livesOn : livesOn | ~std::uint64_t{0} << BlockDraws;
#endif
}

// Finds the class draw of each of `meshes` meshes, from `seed` on, in mesh
// order, and possibly of up to a block's more; returns the state after the
// last mesh's draws.
HWY_INLINE std::uint32_t FindClassDraws(const TWideStep::TTables& tables, std::uint32_t seed, std::size_t meshes,
                                        std::uint32_t* classStates) {
  const DU32 du;
  const std::size_t lanes = hn::Lanes(du);
  // A block's states, `lanes` at a time: lane i of vector v holds the state
  // v * lanes + i + 1 draws on. Each vector moves on by a block's draws by
  // itself, so the vectors do not wait for one another.
  HWY_ALIGN std::uint32_t states[BlockDraws];
  const auto start = hn::Set(du, seed);
  for (std::size_t i = 0; i < BlockDraws; i += lanes)
    hn::Store(
        hn::Add(hn::Mul(hn::LoadU(du, Jumps.Multiplier.data() + i), start), hn::LoadU(du, Jumps.Increment.data() + i)),
        du, states + i);
  const auto blockMultiplier = hn::Set(du, Jumps.Multiplier[BlockDraws - 1]);
  const auto blockIncrement = hn::Set(du, Jumps.Increment[BlockDraws - 1]);
  // A draw dies out when its state is at most this (and some can).
  const bool noneDieOut = tables.DiedOutThreshold == 0;
  const auto diedOutAtMost =
      hn::Set(du, static_cast<std::uint32_t>(std::min<std::uint64_t>(tables.DiedOutThreshold, 0x100000000u) - 1));
  // The positions past a shorter block count as living on: a region's carry
  // runs out into them, and none reaches back.
  constexpr std::size_t Last = BlockDraws - 1;

  std::size_t found = 0;
  bool beginsAtZero = true;
  while (found < meshes) {
    const std::uint64_t livesOn = noneDieOut ? ~std::uint64_t{0} : LivingDraws(states, diedOutAtMost);
    const std::uint64_t beginnings = MeshBeginnings(livesOn, beginsAtZero);
    beginsAtZero = (beginnings >> Last & 1) == 0 || (livesOn >> Last & 1) == 0;
    for (std::size_t i = 0; i < BlockDraws; i += lanes) {
      const auto state = hn::Load(du, states + i);
      found += CompressStates(state, beginnings >> i, classStates + found);
      hn::Store(hn::Add(hn::Mul(state, blockMultiplier), blockIncrement), du, states + i);
    }
  }
  // The last mesh took its ratio draw too unless its class draw died out.
  const std::uint32_t last = classStates[meshes - 1];
  return last < tables.DiedOutThreshold ? last : last * TRandomSource::Multiplier + 1u;
}

// The meshes whose class changes them, packed in order: their class draws
// and plant counts; and, a vector of meshes at a time, which of them change
// (lane i as bit i). Returns how many change.
HWY_INLINE std::size_t PackChanging(const TWideStep::TTables& tables, const std::uint32_t* classStates,
                                    std::span<const std::int32_t> meshes, std::uint32_t* changingStates,
                                    std::uint32_t* changingPlants, std::uint64_t* changingLanes) {
  const DU32 du;
  const std::size_t lanes = hn::Lanes(du);
  // A class draw changes its mesh below the first state of the keeping classes.
  const bool allChange = tables.KeepingThreshold > 0xFFFFFFFFu;
  const auto keepingFrom =
      hn::Set(du, static_cast<std::uint32_t>(std::min<std::uint64_t>(tables.KeepingThreshold, 0xFFFFFFFFu)));
  std::size_t packed = 0;
  // A vector of meshes from k on, `count` of them.
  const auto pack = [&](std::size_t k, std::size_t count) HWY_ATTR {
    const std::uint32_t* plantsAt = reinterpret_cast<const std::uint32_t*>(meshes.data() + k);
    const auto plants = count == lanes ? hn::LoadU(du, plantsAt) : LoadFirst(plantsAt, count);
    const auto classState = hn::LoadU(du, classStates + k);
#if HWY_TARGET == HWY_WASM
    // WebAssembly finds unsigned lanes at least a value in two instructions,
    // below it in four: the keeping draws are found, and the others taken.
    const std::uint64_t inChunk = (std::uint64_t{1} << count) - 1;
    const std::uint64_t changing =
        allChange ? inChunk : ~BitsOf(hn::Mask<DU32>{wasm_u32x4_ge(classState.raw, keepingFrom.raw)}) & inChunk;
    *changingLanes++ = changing;
#else
    const auto inChunk = hn::FirstN(du, count);
    const auto changing = allChange ? inChunk : hn::And(classState < keepingFrom, inChunk);
    *changingLanes++ = BitsOf(changing);
#endif
    CompressStates(classState, changing, changingStates + packed);
    packed += CompressStates(plants, changing, changingPlants + packed);
  };
  // Whole vectors, then what is left: the loop tests no length.
  std::size_t k = 0;
  for (; k + lanes <= meshes.size(); k += lanes) pack(k, lanes);
  if (k < meshes.size()) pack(k, meshes.size() - k);
  return packed;
}

#if HWY_HAVE_FLOAT64
// The double lanes the counts are formed in, with as many 32-bit lanes beside them.
using DF64 = hn::ScalableTag<double>;
using DU64 = hn::Rebind<std::uint64_t, DF64>;
using DU32Half = hn::Rebind<std::uint32_t, DF64>;
using DI32Half = hn::Rebind<std::int32_t, DF64>;

// Exact doubles of 32-bit states.
HWY_INLINE hn::Vec<DF64> StatesAsDoubles(hn::Vec<DU32Half> states) {
  const DU64 du64;
  const DF64 df;
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
  return hn::ConvertTo(df, hn::PromoteTo(du64, states));
#else
  // Placed in the significand of 2^52, where no conversion of unsigned lanes is at hand.
  const auto twoTo52 = hn::Set(du64, 0x4330000000000000u);
  return hn::Sub(hn::BitCast(df, hn::Or(hn::PromoteTo(du64, states), twoTo52)), hn::Set(df, 0x1p52));
#endif
}

// The lower bound of the ratio and its width per state, for the class of
// each class draw (as a double). Every threshold is tried: past the last
// class's own they are never reached.
HWY_INLINE void ClassRatios(const TWideStep::TTables& tables, hn::Vec<DF64> classDraw, hn::Vec<DF64>& lower,
                            hn::Vec<DF64>& width) {
  const DF64 df;
  if constexpr (hn::MaxLanes(DF64()) == TWideStep::ClassLanes) {
    // A lane for every class: the class's number picks its bounds from one vector.
    const DU64 du64;
    auto cls = hn::Zero(du64);
    for (const double threshold : tables.ClassAt)
      cls = hn::IfThenElse(hn::RebindMask(du64, classDraw >= hn::Set(df, threshold)), hn::Add(cls, hn::Set(du64, 1)),
                           cls);
    const auto byClass = hn::IndicesFromVec(df, cls);
    lower = hn::TableLookupLanes(hn::LoadU(df, tables.Lower.data()), byClass);
    width = hn::TableLookupLanes(hn::LoadU(df, tables.StateWidth.data()), byClass);
  } else {
    // Class by class, as the thresholds rise: where the draw reaches a class, its bounds.
    lower = hn::Set(df, tables.Lower[0]);
    width = hn::Set(df, tables.StateWidth[0]);
    for (std::size_t c = 1; c < TTransition::MaxClasses; ++c) {
      const auto inClass = classDraw >= hn::Set(df, tables.ClassAt[c - 1]);
      lower = hn::IfThenElse(inClass, hn::Set(df, tables.Lower[c]), lower);
      width = hn::IfThenElse(inClass, hn::Set(df, tables.StateWidth[c]), width);
    }
  }
}

// The new counts of `count` changing meshes, in place, from their class
// draws; each ratio draw is the state after its class draw.
// REQUIRES: both arrays hold whole vectors past the last mesh.
HWY_INLINE void FormCounts(const TTransition& transition, const TWideStep::TTables& tables,
                           const std::uint32_t* classStates, std::int32_t* plantsAt, std::size_t count) {
  const DF64 df;
  const DU32Half du;
  const DI32Half di;
  const std::size_t lanes = hn::Lanes(df);
  const auto diedOutBelow = hn::Set(df, tables.ClassAt[0]);
  const auto guard = hn::Set(df, 0x1p-44);
  const auto one = hn::Set(df, 1.0);
  const auto half = hn::Set(df, 0.5);

  for (std::size_t k = 0; k < count; k += lanes) {
    const auto classState = hn::LoadU(du, classStates + k);
    const auto classDraw = StatesAsDoubles(classState);
    const auto plants32 = hn::LoadU(di, plantsAt + k);
    const auto ratioState = hn::Add(hn::Mul(classState, hn::Set(du, TRandomSource::Multiplier)), hn::Set(du, 1u));
    hn::Vec<DF64> lower;
    hn::Vec<DF64> width;
    ClassRatios(tables, classDraw, lower, width);
    // The same operations, in the same order, as the block path's shortcut;
    // the died-out class tests survival by 1.0, every other by its ratio.
    const auto plants = hn::PromoteTo(df, plants32);
    const auto ratio = hn::Add(lower, hn::Mul(StatesAsDoubles(ratioState), width));
    const auto scaled = hn::Mul(plants, ratio);
    const auto survival = hn::Mul(scaled, hn::IfThenElse(classDraw < diedOutBelow, one, ratio));
    const auto plusHalf = hn::Add(scaled, half);
    const auto rounded = hn::Trunc(plusHalf);
    const auto fromRoundingEdge = hn::Sub(half, hn::Abs(hn::Sub(hn::Sub(plusHalf, rounded), half)));
    const auto certain = hn::And(hn::Abs(hn::Sub(survival, one)) > guard, fromRoundingEdge > hn::Mul(scaled, guard));
    if (!hn::AllTrue(df, certain)) [[unlikely]] {
      // The whole vector by the rules' own steps.
      for (std::size_t j = k; j < std::min(count, k + lanes); ++j) {
        const std::uint32_t state = classStates[j];
        plantsAt[j] = TWideStep::ChangedCount(transition, plantsAt[j], state, state * TRandomSource::Multiplier + 1u);
      }
    } else {
      hn::StoreU(hn::DemoteTo(di, hn::IfThenElseZero(survival >= one, rounded)), di, plantsAt + k);
    }
  }
}

#elif HWY_TARGET == HWY_WASM
#include "model/uTransitionVectorWasm-inl.h"
#else
#error "the wide step forms its counts in double lanes, which this instruction set lacks"
#endif

// For every choice of 8 lanes, how many chosen lanes lie below each lane:
// where in a packed vector each chosen lane's value is.
constexpr std::array<std::array<std::uint8_t, 8>, 256> RanksBelow = [] {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (unsigned m = 0; m < table.size(); ++m)
    for (unsigned lane = 0; lane < 8; ++lane)
      table[m][lane] = static_cast<std::uint8_t>(std::popcount(m & ((1u << lane) - 1)));
  return table;
}();

// For each lane, how many lanes below it the low bits of `bits` select.
template <class D>
HWY_INLINE hn::Vec<D> RanksOf(D d, std::uint64_t bits) {
  constexpr std::size_t Lanes = hn::MaxLanes(D());
  if constexpr (Lanes <= 8) {
    const hn::Rebind<std::uint8_t, D> d8;
    return hn::PromoteTo(d, hn::LoadU(d8, RanksBelow[bits & 0xFF].data()));
  }
#if HWY_TARGET != HWY_SCALAR  // which has no halves of vectors
  else if constexpr (Lanes == 16) {
    const hn::Half<D> dh;
    const hn::Rebind<std::uint8_t, decltype(dh)> d8;
    const auto lower = hn::PromoteTo(dh, hn::LoadU(d8, RanksBelow[bits & 0xFF].data()));
    const auto upper = hn::PromoteTo(dh, hn::LoadU(d8, RanksBelow[bits >> 8 & 0xFF].data()));
    const auto belowUpper = static_cast<hn::TFromD<D>>(std::popcount(bits & 0xFF));
    return hn::Combine(d, hn::Add(upper, hn::Set(dh, belowUpper)), lower);
  }
#endif
  else {
    HWY_ALIGN hn::TFromD<D> ranks[Lanes] = {};
    for (std::size_t lane = 1; lane < hn::Lanes(d); ++lane)
      ranks[lane] = static_cast<hn::TFromD<D>>(ranks[lane - 1] + (bits >> (lane - 1) & 1));
    return hn::Load(d, ranks);
  }
}

// Each mesh of `chunk` takes its new count: the changed ones from `changed`,
// packed in mesh order as PackChanging recorded them, the others keep
// theirs. Gathering, the meshes with plants go in order to `to` onwards (to
// <= chunk.data()) and their plants are added to `sum`; else every mesh
// stays in its place. Returns how many meshes are stored.
// REQUIRES: `changed` holds a whole vector past the last changed mesh.
template <bool Gather>
HWY_INLINE std::size_t PutBack(std::span<std::int32_t> chunk, const std::uint32_t* changed,
                               const std::uint64_t* changingLanes, std::int32_t* to, hn::Vec<DU32>& sum) {
  const DU32 du;
  const std::size_t lanes = hn::Lanes(du);
  std::size_t stored = 0;
  std::size_t taken = 0;
  // A vector of meshes from k on, `count` of them.
  const auto putBack = [&](std::size_t k, std::size_t count) HWY_ATTR {
    const bool whole = count == lanes;
    std::uint32_t* at = reinterpret_cast<std::uint32_t*>(chunk.data() + k);
    const auto plants = whole ? hn::LoadU(du, at) : LoadFirst(at, count);
    // The changed meshes' counts spread out again to their lanes.
    const std::uint64_t bits = *changingLanes++;
#if HWY_TARGET == HWY_WASM
    // The spreading clears the other lanes: they keep their plants.
    const hn::Vec<DU32> counts{wasm_v128_or(
        wasm_i8x16_swizzle(hn::LoadU(du, changed + taken).raw, wasm_v128_load(SpreadLanes[bits & 0xF].data())),
        wasm_v128_and(plants.raw, wasm_v128_load(LanesLeftOut[bits & 0xF].data())))};
#else
    std::uint8_t bytes[8];
    std::memcpy(bytes, &bits, sizeof bytes);  // little-endian: lane i from bit i
    const auto spread = hn::TableLookupLanes(hn::LoadU(du, changed + taken), hn::IndicesFromVec(du, RanksOf(du, bits)));
    const auto counts = hn::IfThenElse(hn::LoadMaskBits(du, bytes), spread, plants);
#endif
    taken += static_cast<std::size_t>(std::popcount(bits));
    if constexpr (Gather) {
      // No lane's sum can exceed the total of all plants, which fits a plant count.
      sum = hn::Add(sum, counts);
      // A whole vector is stored, within what has been read already; the
      // last, part of a vector, no further than its meshes.
#if HWY_TARGET == HWY_WASM
      // Found as the lanes not equal to 0, WebAssembly's three instructions for one.
      const std::uint64_t living = ~BitsOf(counts == hn::Zero(du)) & ((std::uint64_t{1} << count) - 1);
#else
      const auto living = counts != hn::Zero(du);
#endif
      std::uint32_t* next = reinterpret_cast<std::uint32_t*>(to + stored);
      if (whole) {
        stored += CompressStates(counts, living, next);
      } else {
        HWY_ALIGN std::uint32_t room[hn::MaxLanes(du)];
        const std::size_t kept = CompressStates(counts, living, room);
        StoreFirst(du, hn::Load(du, room), kept, next);
        stored += kept;
      }
    } else if (whole) {
      hn::StoreU(counts, du, at);
    } else {
      StoreFirst(du, counts, count, at);
    }
  };
  // Whole vectors, then what is left: the loop tests no length.
  std::size_t k = 0;
  for (; k + lanes <= chunk.size(); k += lanes) putBack(k, lanes);
  if (k < chunk.size()) putBack(k, chunk.size() - k);
  return Gather ? stored : chunk.size();
}

// Every mesh becomes what ChangeCount would make of it, chunk by chunk, so
// that each chunk's draws are still in the first-level cache when its counts
// are formed; gathering as PutBack does, with the plants of all added to `total`.
template <bool Gather>
HWY_INLINE std::size_t Step(TTransition& transition, std::span<std::int32_t> meshes, std::int64_t& total) {
  const DU32 du;
  const TWideStep::TTables& tables = TWideStep::Tables(transition);
  std::uint32_t& seed = TWideStep::Seed(transition);
  // Each with room for a block's class draws past the last mesh, and one
  // more compressed vector stored from there.
  constexpr std::size_t Room = ChunkMeshes + BlockDraws + hn::MaxLanes(du);
  HWY_ALIGN std::uint32_t classStates[Room];
  HWY_ALIGN std::uint32_t changingStates[Room];
  HWY_ALIGN std::uint32_t changingPlants[Room];
  std::uint64_t changingLanes[ChunkMeshes / hn::MaxLanes(du) + 1];
  auto sum = hn::Zero(du);
  std::size_t stored = 0;
  for (std::size_t base = 0; base < meshes.size(); base += ChunkMeshes) {
    const std::span<std::int32_t> chunk = meshes.subspan(base, std::min(ChunkMeshes, meshes.size() - base));
    seed = FindClassDraws(tables, seed, chunk.size(), classStates);
    std::fill_n(classStates + chunk.size(), hn::MaxLanes(du), 0u);
    const std::size_t changing =
        PackChanging(tables, classStates, chunk, changingStates, changingPlants, changingLanes);
    // Meshes past the last one, of one plant each, keep every vector of them valid.
    std::fill_n(changingStates + changing, hn::MaxLanes(du), 0u);
    std::fill_n(changingPlants + changing, hn::MaxLanes(du), 1u);
    FormCounts(transition, tables, changingStates, reinterpret_cast<std::int32_t*>(changingPlants), changing);
    stored += PutBack<Gather>(chunk, changingPlants, changingLanes, meshes.data() + stored, sum);
  }
  if constexpr (Gather) total += hn::GetLane(hn::SumOfLanes(du, sum));
  return stored;
}

void ChangeCounts(TTransition& transition, std::span<std::int32_t> meshes) {
  std::int64_t total = 0;
  Step<false>(transition, meshes, total);
}

// Sets the meshes from `from` on to 0, a vector at a time.
HWY_INLINE void Empty(std::span<std::int32_t> meshes, std::size_t from) {
  const DI32 di;
  const std::size_t lanes = hn::Lanes(di);
  for (; from + lanes <= meshes.size(); from += lanes) hn::StoreU(hn::Zero(di), di, meshes.data() + from);
  if (from < meshes.size()) StoreFirst(di, hn::Zero(di), meshes.size() - from, meshes.data() + from);
}

// A period of a population's meshes: changed, the living gathered forward
// and the rest emptied.
std::size_t StepMeshes(TTransition& transition, std::span<std::int32_t> meshes, std::int64_t& total) {
  const std::size_t living = Step<true>(transition, meshes, total);
  Empty(meshes, living);
  return living;
}

// The wide step pays where vectors have 256 bits or more, or the processor
// has no other vector path; 128-bit x86 vectors lose to the block path.
// WebAssembly's four lanes win, with the class found in 32-bit lanes and
// 16-draw blocks: under node the wide step takes about 0.6 of the block
// path's time, which forms its counts one at a time there.
#if HWY_ARCH_X86
constexpr bool IsPreferred = HWY_TARGET <= HWY_AVX2;
#else
constexpr bool IsPreferred = HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128;
#endif

bool Preferred() { return IsPreferred; }

bool ChangeCountsWhereWide(TTransition& transition, std::span<std::int32_t> meshes) {
  if constexpr (IsPreferred) ChangeCounts(transition, meshes);
  return IsPreferred;
}

bool StepMeshesWhereWide(TTransition& transition, std::span<std::int32_t> meshes, std::int64_t& total,
                         std::size_t& living) {
  if constexpr (IsPreferred) living = StepMeshes(transition, meshes, total);
  return IsPreferred;
}

const char* TargetName() { return hwy::TargetName(HWY_TARGET); }

}  // namespace HWY_NAMESPACE
}  // namespace wide_step
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace wide_step {
HWY_EXPORT(ChangeCounts);
HWY_EXPORT(StepMeshes);
HWY_EXPORT(Preferred);
HWY_EXPORT(ChangeCountsWhereWide);
HWY_EXPORT(StepMeshesWhereWide);
HWY_EXPORT(TargetName);

// Set by HoldStepTo.
TStepPath HeldTo = TStepPath::AsChosen;
}  // namespace wide_step

// The kernels' dispatch tables, or where there is one instruction set its
// namespace, are named from within wide_step.
using namespace wide_step;

void ChangeCountsInWideVectors(TTransition& transition, std::span<std::int32_t> meshes) {
  HWY_DYNAMIC_DISPATCH(ChangeCounts)(transition, meshes);
}

std::size_t StepMeshesInWideVectors(TTransition& transition, std::span<std::int32_t> meshes, std::int64_t& total) {
  return HWY_DYNAMIC_DISPATCH(StepMeshes)(transition, meshes, total);
}

bool WideStepPreferred() {
  return HeldTo == TStepPath::AsChosen ? HWY_DYNAMIC_DISPATCH(Preferred)() : HeldTo == TStepPath::Wide;
}

bool ChangeCountsWhereWide(TTransition& transition, std::span<std::int32_t> meshes) {
  if (HeldTo == TStepPath::AsChosen) return HWY_DYNAMIC_DISPATCH(ChangeCountsWhereWide)(transition, meshes);
  if (HeldTo == TStepPath::Wide) ChangeCountsInWideVectors(transition, meshes);
  return HeldTo == TStepPath::Wide;
}

bool StepMeshesWhereWide(TTransition& transition, std::span<std::int32_t> meshes, std::int64_t& total,
                         std::size_t& living) {
  if (HeldTo == TStepPath::AsChosen)
    return HWY_DYNAMIC_DISPATCH(StepMeshesWhereWide)(transition, meshes, total, living);
  if (HeldTo == TStepPath::Wide) living = StepMeshesInWideVectors(transition, meshes, total);
  return HeldTo == TStepPath::Wide;
}

const char* WideStepTargetName() { return HWY_DYNAMIC_DISPATCH(TargetName)(); }

#if (HWY_TARGETS & (HWY_TARGETS - 1)) == 0
// Built for one instruction set, with no dispatch at run time (the page): the
// library's run-time choice is not linked in, and there is nothing to choose.
std::vector<std::int64_t> WideStepTargets() { return {HWY_STATIC_TARGET}; }

void ForceWideStepTarget(std::int64_t /*target*/) {}
#else
std::vector<std::int64_t> WideStepTargets() { return hwy::SupportedAndGeneratedTargets(); }

void ForceWideStepTarget(std::int64_t target) { hwy::SetSupportedTargetsForTest(target); }
#endif

void HoldStepTo(TStepPath path) { HeldTo = path; }
#endif  // HWY_ONCE

#endif  // VANTERRA_VECTOR_STEP
