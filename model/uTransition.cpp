// The change distribution's rules (see uTransition.h): the class tables, a
// mesh's new count, the plain step and the block step with its
// double-precision shortcut, beside the rules it must give the same counts
// as. Needs extended precision (extended/) and, where built, the wide step.
#include "model/uTransition.h"

#ifdef VANTERRA_VECTOR_STEP
#include "model/uTransitionVector.h"
#endif

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "extended/Extended.h"

// VANTERRA_PORTABLE_STEP builds the plain step that every processor runs, so
// that it stays compiled and tested on machines that would never choose it.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(VANTERRA_PORTABLE_STEP)
#include <emmintrin.h>
#define VANTERRA_SSE2 1
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VANTERRA_CLEARS_UPPER_HALVES 1
#endif

namespace {

constexpr std::uint64_t StateCount = std::uint64_t{1} << 32;
// Two steps of the recurrence at once: s -> a(as + 1) + 1 = a^2 s + (a + 1).
constexpr std::uint32_t TwoDrawsMultiplier = TRandomSource::Multiplier * TRandomSource::Multiplier;
constexpr std::uint32_t TwoDrawsIncrement = TRandomSource::Multiplier + 1u;
// And three and four steps at once.
constexpr std::uint32_t ThreeDrawsMultiplier = TwoDrawsMultiplier * TRandomSource::Multiplier;
constexpr std::uint32_t ThreeDrawsIncrement = TwoDrawsIncrement * TRandomSource::Multiplier + 1u;
constexpr std::uint32_t FourDrawsMultiplier = ThreeDrawsMultiplier * TRandomSource::Multiplier;
constexpr std::uint32_t FourDrawsIncrement = ThreeDrawsIncrement * TRandomSource::Multiplier + 1u;

// The ratio draw's state: the one after the class draw's.
constexpr std::uint32_t RatioState(std::uint32_t classState) { return classState * TRandomSource::Multiplier + 1u; }

// The smallest state whose draw is not below `cumulative`: a draw s / 2^32 is
// below it exactly when s is below this.
std::uint64_t FirstStateNotBelow(double cumulative) {
  if (cumulative <= 0.0) return 0;
  if (cumulative >= 1.0) return StateCount;
  return static_cast<std::uint64_t>(std::ceil(cumulative * 0x1p32));
}

#ifdef VANTERRA_CLEARS_UPPER_HALVES
// Code elsewhere in the process may leave the upper halves of the 256-bit
// vector registers in use: the window's drawing and text libraries do. Until
// they are cleared, the processor merges every 128-bit instruction of this
// file with them, and the period step runs up to a third slower, for as long
// as nothing else clears them.
const bool ProcessorHasAvx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));

__attribute__((target("avx"))) void ClearUpperHalvesWithAvx() { _mm256_zeroupper(); }

void ClearUpperVectorHalves() {
  if (ProcessorHasAvx) ClearUpperHalvesWithAvx();
}
#else
void ClearUpperVectorHalves() {}
#endif

}  // namespace

// The steps of Outcome in double precision, without a branch on the class (it
// is random, so a branch on it mispredicts); -1 where a decision lies too
// close to its boundary for that precision to settle it.
inline std::int32_t TTransition::ShortcutOutcome(const TClassRatio& r, std::int32_t plants, std::uint32_t ratioState) {
  const double ratio = r.Lower + static_cast<double>(ratioState) * r.StateWidth;
  const double scaled = static_cast<double>(plants) * ratio;
  const double survival = scaled * (r.TestByOne + r.TestByRatio * ratio);
  const double half = scaled + 0.5;
  const auto rounded = static_cast<std::int32_t>(half);
  // How far scaled lies from the nearest point where its rounding changes.
  const double fromRoundingEdge = 0.5 - std::abs(half - rounded - 0.5);
  const bool certain = (std::abs(survival - 1.0) > DecisionGuard) & (fromRoundingEdge > scaled * DecisionGuard);
  if (!certain) [[unlikely]]
    return -1;
  return rounded & -static_cast<std::int32_t>(survival >= 1.0);
}

#ifdef VANTERRA_SSE2
// ShortcutOutcome for two meshes at once; false, with nothing written, where
// either one needs Outcome to decide.
inline bool TTransition::ShortcutPair(const TClassRatio& a, const TClassRatio& b, const std::int32_t plants[2],
                                      const std::uint32_t ratioStates[2], std::int32_t outcomes[2]) {
  const __m128d lower = _mm_set_pd(b.Lower, a.Lower);
  const __m128d width = _mm_set_pd(b.StateWidth, a.StateWidth);
  const __m128d byRatio = _mm_set_pd(b.TestByRatio, a.TestByRatio);
  const __m128d byOne = _mm_set_pd(b.TestByOne, a.TestByOne);
  const __m128d state = _mm_set_pd(static_cast<double>(ratioStates[1]), static_cast<double>(ratioStates[0]));
  const __m128i plantPair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(plants));

  const __m128d ratio = _mm_add_pd(lower, _mm_mul_pd(state, width));
  const __m128d scaled = _mm_mul_pd(_mm_cvtepi32_pd(plantPair), ratio);
  const __m128d survival = _mm_mul_pd(scaled, _mm_add_pd(byOne, _mm_mul_pd(byRatio, ratio)));
  const __m128d half = _mm_add_pd(scaled, _mm_set1_pd(0.5));
  const __m128i rounded = _mm_cvttpd_epi32(half);
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m128d fromEdge =
      _mm_sub_pd(_mm_set1_pd(0.5),
                 _mm_and_pd(magnitude, _mm_sub_pd(_mm_sub_pd(half, _mm_cvtepi32_pd(rounded)), _mm_set1_pd(0.5))));
  const __m128d guard = _mm_set1_pd(DecisionGuard);
  const __m128d certain = _mm_and_pd(_mm_cmpgt_pd(_mm_and_pd(magnitude, _mm_sub_pd(survival, _mm_set1_pd(1.0))), guard),
                                     _mm_cmpgt_pd(fromEdge, _mm_mul_pd(scaled, guard)));
  if (_mm_movemask_pd(certain) != 3) [[unlikely]]
    return false;
  // The survival mask's 64-bit lanes, narrowed to the two 32-bit results.
  const __m128i kept = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpge_pd(survival, _mm_set1_pd(1.0))), 0x08);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(outcomes), _mm_and_si128(rounded, kept));
  return true;
}
#endif

void TTransition::SetRanges(std::span<const double> bounds) {
  if (bounds.empty() || bounds.size() > MaxClasses)
    throw std::invalid_argument("TTransition::SetRanges: 1 to 6 change classes");
  for (std::size_t i = 0; i < bounds.size(); ++i)
    if (!(bounds[i] >= 0.0 && bounds[i] <= 1.0) || (i > 0 && bounds[i] < bounds[i - 1]))
      throw std::invalid_argument("TTransition::SetRanges: bounds must rise within [0, 1]");
  FBounds.assign(bounds.begin(), bounds.end());
  FCumulative.resize(FBounds.size());

  // The died-out class scales by its bound and tests survival by 1.0; every
  // other class draws its ratio within its bounds and tests by that ratio. A
  // class whose ratio is always exactly 1 leaves a mesh as it is.
  FClassRatios[0] = TClassRatio{FBounds[0], 0.0, 0.0, 1.0, false};
  for (std::size_t j = 1; j < FBounds.size(); ++j) {
    const double width = ((TExtended(FBounds[j]) - FBounds[j - 1]) * 0x1p-32).ToDouble();
    const bool keeps = FBounds[j - 1] == 1.0 && FBounds[j] == 1.0;
    FClassRatios[j] = TClassRatio{FBounds[j - 1], width, 1.0, 0.0, keeps};
  }
  for (std::size_t j = 0; j < MaxClasses; ++j) {
    FVectorTables.Lower[j] = FClassRatios[j].Lower;
    FVectorTables.StateWidth[j] = FClassRatios[j].StateWidth;
  }
}

void TTransition::SetCounts(std::span<const std::int64_t> counts) {
  if (counts.size() != FBounds.size() || counts.empty())
    throw std::invalid_argument("TTransition::SetCounts: one count per change class");
  // Six counts of 32-bit range plus one fit easily in 64 bits: the sum never wraps.
  std::int64_t sum = 0;
  for (std::int64_t count : counts) sum += count;
  if (sum <= 0) {
    FReady = false;
    return;
  }
  // Each quotient stays in extended precision until it has been added to the
  // stored double before it; only the stored value is rounded.
  const TExtended total(sum);
  double cumulative = 0.0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const TExtended share = TExtended(counts[i]) / total;
    cumulative = (i == 0 ? share : share + cumulative).ToDouble();
    FCumulative[i] = cumulative;
  }

  // Thresholds past the last class's own are never reached.
  FThresholds.fill(std::numeric_limits<std::uint64_t>::max());
  std::uint64_t highest = 0;
  for (std::size_t i = 0; i + 1 < FCumulative.size(); ++i) {
    highest = std::max(highest, FirstStateNotBelow(FCumulative[i]));
    FThresholds[i] = highest;
  }
  // Classes that keep a mesh as it is come last, since the bounds rise to at most 1.
  FKeepingThreshold = std::numeric_limits<std::uint64_t>::max();
  for (std::size_t j = FBounds.size() - 1; j > 0 && FClassRatios[j].Keeps; --j) FKeepingThreshold = FThresholds[j - 1];
  FVectorTables.DiedOutThreshold = FThresholds[0];
  FVectorTables.KeepingThreshold = FKeepingThreshold;
  FVectorTables.ZeroThresholds = 0;
  for (std::size_t i = 0; i < FThresholds.size(); ++i) {
    const std::uint64_t threshold = FThresholds[i];
    FVectorTables.ZeroThresholds += threshold == 0;
    FVectorTables.FlippedAbove[i] =
        threshold == 0 || threshold > StateCount
            ? std::numeric_limits<std::int32_t>::max()
            : static_cast<std::int32_t>(static_cast<std::uint32_t>(threshold - 1) ^ 0x80000000u);
  }
  FReady = true;
}

std::int32_t TTransition::ChangeCount(std::int32_t plants) {
  if (plants <= 0) return 0;
  assert(FReady);

  const double u = FRandom.NextUniform();
  const std::size_t last = FCumulative.size() - 1;
  std::size_t cls = last;
  for (std::size_t i = 0; i <= last; ++i) {
    if (u < FCumulative[i]) {
      cls = i;
      break;
    }
  }
  // The died-out class draws no ratio.
  const double v = cls == 0 ? 0.0 : FRandom.NextUniform();
  return Outcome(plants, cls, v);
}

std::int32_t TTransition::Outcome(std::int32_t plants, std::size_t cls, double v) const {
  // The died-out class scales by its bound and draws no ratio; its survival
  // test uses the factor 1.0, so only meshes of 1000 plants or more keep any.
  double ratio = 1.0;
  double scaled;
  if (cls == 0) {
    scaled = (TExtended(plants) * FBounds[0]).ToDouble();
  } else {
    const TExtended lower(FBounds[cls - 1]);
    ratio = (lower + TExtended(v) * (FBounds[cls] - lower)).ToDouble();
    scaled = (TExtended(plants) * ratio).ToDouble();
  }

  // Each step is one 80-bit operation, rounded to 64 bits as TExtended does
  // it, and to double only where a value is stored: the ratio from the bounds'
  // difference, its product with the draw and the sum with the lower bound;
  // the scaled count from the plant count (31 bits) times the ratio (53 bits).
  // The survival product of two doubles is rounded to 64 bits before it is
  // compared, so a product less than 2^-65 below 1 still passes. The sum with
  // 0.5 takes at most 54 bits for a count below 2^31, so it is exact before
  // it is truncated.
  // The count survives only if it would survive the same ratio once more.
  if (TExtended(scaled) * ratio >= 1.0) return static_cast<std::int32_t>((TExtended(scaled) + 0.5).Truncated());
  return 0;
}

std::vector<double> TTransition::DrawShares() const {
  assert(FReady);
  std::vector<double> shares(FCumulative.size());
  std::uint64_t below = 0;  // states of the classes before
  for (std::size_t i = 0; i < shares.size(); ++i) {
    const std::uint64_t upTo = i + 1 == shares.size() ? StateCount : FThresholds[i];
    shares[i] = static_cast<double>(upTo - below) * 0x1p-32;
    below = upTo;
  }
  return shares;
}

unsigned TTransition::ClassOf(std::uint32_t classState) const {
  unsigned cls = 0;
  for (std::uint64_t threshold : FThresholds) cls += classState >= threshold;
  return cls;
}

void TTransition::ChangeCounts(std::span<std::int32_t> meshes) {
  assert(FReady);
  assert(std::all_of(meshes.begin(), meshes.end(), [](std::int32_t plants) { return plants > 0; }));
#ifdef VANTERRA_VECTOR_STEP
  if (ChangeCountsWhereWide(*this, meshes)) return;
#endif
  ChangeCountsInBlocks(meshes);
}

void TTransition::ChangeCountsInBlocks(std::span<std::int32_t> meshes) {
  // Meshes go in blocks: first the serial walk of the random state takes each
  // mesh's draws and notes the meshes whose class changes them, then the
  // arithmetic, which no longer depends on the walk, runs over those.
  constexpr std::size_t Block = 256;
  std::array<std::uint16_t, Block> changing;
  std::array<std::uint32_t, Block> classStates;

  ClearUpperVectorHalves();
  std::uint32_t state = FRandom.Seed;
  for (std::size_t base = 0; base < meshes.size(); base += Block) {
    const std::span<std::int32_t> block = meshes.subspan(base, std::min(Block, meshes.size() - base));
    std::size_t changingCount = 0;
    // Two meshes at a time: the four states they may end on come straight
    // from the state, so the walk waits for one multiplication and two
    // choices every two meshes, and only the died-out tests decide how far it goes.
    std::size_t i = 0;
    for (; i + 1 < block.size(); i += 2) {
      const std::uint32_t first = state * TRandomSource::Multiplier + 1u;
      const std::uint32_t twoOn = state * TwoDrawsMultiplier + TwoDrawsIncrement;
      const std::uint32_t threeOn = state * ThreeDrawsMultiplier + ThreeDrawsIncrement;
      const std::uint32_t fourOn = state * FourDrawsMultiplier + FourDrawsIncrement;
      // The first mesh takes one draw where it dies out, else two; so does
      // the second. Both of its tests are made before the first one's is known.
      const bool firstDiesOut = first < FThresholds[0];
      const bool secondDiesOutAfterOne = twoOn < FThresholds[0];
      const bool secondDiesOutAfterTwo = threeOn < FThresholds[0];
      const std::uint32_t second = firstDiesOut ? twoOn : threeOn;
      state = firstDiesOut ? (secondDiesOutAfterOne ? twoOn : threeOn) : (secondDiesOutAfterTwo ? threeOn : fourOn);
      changing[changingCount] = static_cast<std::uint16_t>(i);
      classStates[changingCount] = first;
      changingCount += first < FKeepingThreshold;
      changing[changingCount] = static_cast<std::uint16_t>(i + 1);
      classStates[changingCount] = second;
      changingCount += second < FKeepingThreshold;
    }
    // The last mesh of an odd block alone.
    if (i < block.size()) {
      const std::uint32_t classState = state * TRandomSource::Multiplier + 1u;
      const std::uint32_t ratioState = state * TwoDrawsMultiplier + TwoDrawsIncrement;
      state = classState < FThresholds[0] ? classState : ratioState;
      changing[changingCount] = static_cast<std::uint16_t>(i);
      classStates[changingCount] = classState;
      changingCount += classState < FKeepingThreshold;
    }

    std::size_t k = 0;
#ifdef VANTERRA_SSE2
    for (; k + 1 < changingCount; k += 2) {
      const std::int32_t plants[2] = {block[changing[k]], block[changing[k + 1]]};
      const std::uint32_t ratioStates[2] = {RatioState(classStates[k]), RatioState(classStates[k + 1])};
      std::int32_t outcomes[2];
      if (!ShortcutPair(FClassRatios[ClassOf(classStates[k])], FClassRatios[ClassOf(classStates[k + 1])], plants,
                        ratioStates, outcomes)) [[unlikely]]
        break;
      block[changing[k]] = outcomes[0];
      block[changing[k + 1]] = outcomes[1];
    }
#endif
    for (; k < changingCount; ++k) {
      std::int32_t& plants = block[changing[k]];
      plants = ChangedCount(plants, classStates[k], RatioState(classStates[k]));
    }
  }
  FRandom.Seed = state;
}

std::int32_t TTransition::ChangedCount(std::int32_t plants, std::uint32_t classState, std::uint32_t ratioState) const {
  const unsigned cls = ClassOf(classState);
  const std::int32_t outcome = ShortcutOutcome(FClassRatios[cls], plants, ratioState);
  return outcome >= 0 ? outcome : Outcome(plants, cls, ratioState * 0x1p-32);
}
