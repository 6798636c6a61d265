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
#include <limits>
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

  // The shortcut's guard on the survival product (uTransition.h).
  static constexpr double DecisionGuard = TTransition::DecisionGuard;

  static std::int32_t ChangedCount(const TTransition& t, std::int32_t plants, std::uint32_t classState,
                                   std::uint32_t ratioState) {
    return t.ChangedCount(plants, classState, ratioState);
  }
};

namespace {

// How near a half the scaled count may lie for the wide step to round it: the
// shortcut's guard on the largest scaled count (below 2^31, times 2^-44),
// the same for every count, so that no multiplication forms it.
constexpr double RoundingGuard = 0x1p-13;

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
// The double lanes the counts are formed in, with as many 32-bit and 64-bit
// integer lanes beside them.
using DF64 = hn::ScalableTag<double>;
using DI64 = hn::Rebind<std::int64_t, DF64>;
using DU32Half = hn::Rebind<std::uint32_t, DF64>;
using DI32Half = hn::Rebind<std::int32_t, DF64>;

// A draw's class is the number of class thresholds at or below its state,
// counted in 32-bit lanes. Not every instruction set compares unsigned lanes,
// so states and thresholds are compared as signed numbers with their top bits
// flipped, which orders them alike: a threshold t from 1 to 2^32 is at or
// below a state exactly when the state is above t - 1; one of 0 is below
// every state and is counted from the start (the tables hold both forms).
// Where the gather reads the bounds (AVX2), each class is counted less one:
// negative for the died-out class alone, which its sign then marks.
constexpr std::int32_t ClassLessCounted = HWY_TARGET == HWY_AVX2 ? 1 : 0;

template <class D>
class TClassCounting {
 public:
  explicit TClassCounting(const TWideStep::TTables& tables)
      : FZeroThresholds(hn::Set(D(), tables.ZeroThresholds - ClassLessCounted)) {
    for (std::size_t i = 0; i < FFlippedAbove.size(); ++i) FFlippedAbove[i] = hn::Set(D(), tables.FlippedAbove[i]);
  }

  // The classes of draws whose states, top bits flipped, are `flipped`, less ClassLessCounted.
  hn::Vec<D> Of(hn::Vec<D> flipped) const {
    auto cls = FZeroThresholds;
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
    // Masks have registers of their own: each adds one where it holds.
    const auto one = hn::Set(D(), 1);
    for (const auto& above : FFlippedAbove) cls = hn::IfThenElse(flipped > above, hn::Add(cls, one), cls);
#else
    // A mask is a vector of -1 where it holds.
    for (const auto& above : FFlippedAbove) cls = hn::Sub(cls, hn::VecFromMask(D(), flipped > above));
#endif
    return cls;
  }

 private:
  hn::Vec<D> FZeroThresholds;
  std::array<hn::Vec<D>, std::tuple_size_v<decltype(TWideStep::TTables::FlippedAbove)>> FFlippedAbove;
};

// The lower bound of the ratio and its width per state of each class, looked
// up by class number, and which draws are of the died-out class.
class TClassBounds {
 public:
  explicit TClassBounds(const TWideStep::TTables& tables)
      : FTables(tables),
        FLower(hn::LoadU(DF64(), tables.Lower.data())),
        FWidth(hn::LoadU(DF64(), tables.StateWidth.data())) {}

  // The same for draws of classes `cls` (less ClassLessCounted).
  void Of(hn::Vec<DI32Half> cls, hn::Vec<DF64>& lower, hn::Vec<DF64>& width, hn::Mask<DF64>& diedOut) const {
    const DF64 df;
    const DI64 di64;
#if HWY_TARGET == HWY_AVX2
    // Four lanes hold no table of six classes: each is read from memory, by
    // one gather of 32-bit indices, where choosing class by class takes a
    // comparison and two selections a class.
    static_assert(ClassLessCounted == 1);
    lower = hn::Vec<DF64>{_mm256_i32gather_pd(FTables.Lower.data() + 1, cls.raw, 8)};
    width = hn::Vec<DF64>{_mm256_i32gather_pd(FTables.StateWidth.data() + 1, cls.raw, 8)};
    // The selection by the mask reads only each lane's top bit.
    diedOut = hn::MaskFromVec(hn::BitCast(df, hn::PromoteTo(di64, cls)));
#else
    const auto cls64 = hn::PromoteTo(di64, cls);
    diedOut = hn::RebindMask(df, cls64 == hn::Zero(di64));
    if constexpr (hn::MaxLanes(DF64()) == TWideStep::ClassLanes) {
      // A lane for every class: the class's number picks its bounds from one vector.
      const auto byClass = hn::IndicesFromVec(df, cls64);
      lower = hn::TableLookupLanes(FLower, byClass);
      width = hn::TableLookupLanes(FWidth, byClass);
    } else {
      // Class by class: where the draw's class is this one or above, its bounds.
      lower = hn::Set(df, FTables.Lower[0]);
      width = hn::Set(df, FTables.StateWidth[0]);
      for (std::size_t c = 1; c < TTransition::MaxClasses; ++c) {
        const auto inClass = hn::RebindMask(df, cls64 > hn::Set(di64, static_cast<std::int64_t>(c - 1)));
        lower = hn::IfThenElse(inClass, hn::Set(df, FTables.Lower[c]), lower);
        width = hn::IfThenElse(inClass, hn::Set(df, FTables.StateWidth[c]), width);
      }
    }
#endif
  }

 private:
  const TWideStep::TTables& FTables;
  // Where a vector holds every class's.
  hn::Vec<DF64> FLower;
  hn::Vec<DF64> FWidth;
};

// The new counts of a double vector of changing meshes, from their classes,
// their ratio draws' states with the top bit flipped and their plants.
class TCountForming {
 public:
  explicit TCountForming(const TWideStep::TTables& tables) : FBounds(tables) {}

  // The counts, each in the low 32 bits of its lane; `uncertain` set where
  // the double precision cannot settle a count (and the lanes then hold
  // nothing of use).
  hn::Vec<DF64> Counts(hn::Vec<DI32Half> cls, hn::Vec<DI32Half> flippedRatioState, hn::Vec<DI32Half> plants32,
                       hn::Mask<DF64>& uncertain) const {
    hn::Vec<DF64> lower;
    hn::Vec<DF64> width;
    hn::Mask<DF64> diedOut;
    FBounds.Of(cls, lower, width, diedOut);
    const DF64 df;
    const auto ratioDraw = hn::Add(hn::PromoteTo(df, flippedRatioState), FTwoTo31);
    // The same ratio, scaled count and survival product as the block path's
    // shortcut, in the same operations and order; the died-out class tests
    // survival by 1.0, every other by its ratio.
    const auto plants = hn::PromoteTo(df, plants32);
    const auto ratio = hn::Add(lower, hn::Mul(ratioDraw, width));
    const auto scaled = hn::Mul(plants, ratio);
    const auto survival = hn::Mul(scaled, hn::IfThenElse(diedOut, FOne, ratio));
    // Added to 2^52, the scaled count (below 2^31) becomes the whole number
    // nearest it, in the low 32 bits: the rules' rounding of a half up
    // wherever it lies further than the guard from a half, which is all that
    // is taken from here.
    const auto placed = hn::Add(scaled, FTwoTo52);
    const auto unsettled = hn::Abs(hn::Sub(scaled, hn::Sub(placed, FTwoTo52))) >= FSettledWithin;
    // Further than the guard from 1 either way, as the block path asks
    // |survival - 1|: comparisons with constants are written so that the
    // constants need no register.
    const auto survives = survival > FSurvivesAbove;
    uncertain = hn::Or(unsettled, hn::AndNot(survives, survival >= FDiesBelow));
    return hn::IfThenElseZero(survives, placed);
  }

 private:
  TClassBounds FBounds;
  const hn::Vec<DF64> FTwoTo31 = hn::Set(DF64(), 0x1p31);
  const hn::Vec<DF64> FTwoTo52 = hn::Set(DF64(), 0x1p52);
  const hn::Vec<DF64> FOne = hn::Set(DF64(), 1.0);
  const hn::Vec<DF64> FSurvivesAbove = hn::Set(DF64(), 1.0 + TWideStep::DecisionGuard);
  const hn::Vec<DF64> FDiesBelow = hn::Set(DF64(), 1.0 - TWideStep::DecisionGuard);
  const hn::Vec<DF64> FSettledWithin = hn::Set(DF64(), 0.5 - RoundingGuard);
};

// The meshes a round of FormCounts takes: two double vectors' worth where
// the 32-bit lanes of their classes and states fill a vector, so that the
// classes are counted, the ratio draws' states formed and the counts stored
// in full vectors.
#if HWY_TARGET == HWY_SCALAR  // which has no halves of vectors
using DI32Round = DI32Half;
#else
using DI32Round = hn::Repartition<std::int32_t, DF64>;
#endif

// The new counts of `count` changing meshes, in place, from their class
// draws; each ratio draw is the state after its class draw.
// REQUIRES: both arrays hold a whole round past the last mesh.
HWY_INLINE void FormCounts(const TTransition& transition, const TWideStep::TTables& tables,
                           const std::uint32_t* classStates, std::int32_t* plantsAt, std::size_t count) {
  const DI32Round di;
  const hn::RebindToUnsigned<DI32Round> du;
  const DF64 df;
  const DI32Half dh;
  const std::size_t lanes = hn::Lanes(di);
  const TClassCounting<DI32Round> classes(tables);
  const TCountForming forming(tables);
  const auto topBit = hn::Set(du, 0x80000000u);
  const auto multiplier = hn::Set(du, TRandomSource::Multiplier);
  const auto increment = hn::Set(du, 1u);

  for (std::size_t k = 0; k < count; k += lanes) {
    const auto flippedClassState = hn::Xor(hn::LoadU(du, classStates + k), topBit);
    const auto cls = classes.Of(hn::BitCast(di, flippedClassState));
    // The ratio draw's state, top bit flipped, is the next state of the class
    // draw's flipped: the odd multiplier keeps the flip, the increment adds none.
    const auto flippedRatioState = hn::BitCast(di, hn::Add(hn::Mul(flippedClassState, multiplier), increment));
    hn::Mask<DF64> uncertain;
#if HWY_TARGET == HWY_SCALAR
    const auto placed = forming.Counts(cls, flippedRatioState, hn::LoadU(dh, plantsAt + k), uncertain);
    const auto counts = hn::BitCast(di, hn::TruncateTo(du, hn::BitCast(hn::RebindToUnsigned<DF64>(), placed)));
#else
    const std::size_t half = lanes / 2;
    hn::Mask<DF64> upperUncertain;
    const auto lower = forming.Counts(hn::LowerHalf(dh, cls), hn::LowerHalf(dh, flippedRatioState),
                                      hn::LoadU(dh, plantsAt + k), uncertain);
    const auto upper = forming.Counts(hn::UpperHalf(dh, cls), hn::UpperHalf(dh, flippedRatioState),
                                      hn::LoadU(dh, plantsAt + k + half), upperUncertain);
    uncertain = hn::Or(uncertain, upperUncertain);
    // Each count's low 32 bits, in order.
    const auto counts = hn::ConcatEven(di, hn::BitCast(di, upper), hn::BitCast(di, lower));
#endif
    if (!hn::AllFalse(df, uncertain)) [[unlikely]] {
      // The whole round by the rules' own steps.
      for (std::size_t j = k; j < std::min(count, k + lanes); ++j) {
        const std::uint32_t state = classStates[j];
        plantsAt[j] = TWideStep::ChangedCount(transition, plantsAt[j], state, state * TRandomSource::Multiplier + 1u);
      }
    } else {
      hn::StoreU(counts, di, plantsAt + k);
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
