#pragma once
// The change distribution: what happens to one mesh in one period of ten years.
//
// TTransition holds six change classes (died out, down to 1/100, 1/10, 1/2, 1,
// kept) with their probabilities and ratio bounds, and draws a mesh's new plant
// count from them. It owns the random source of the runs made with it, so
// every draw of those runs comes from here and the order of calls fixes every
// result (a front end holds one for the window's runs; vanterra-batch makes one
// a taxon).
//
// REQUIRES: SetRanges once (with ChangeBounds), then SetCounts with a positive
// count sum before ChangeCount. ChangeCount on a mesh with plants consumes one
// draw in the died-out class and two in every other class; on an empty mesh none.
// ChangeCounts does the same for many meshes at once, with the same draws and
// results; ChangeCount is the plain statement of the rules it is checked against.

#include <array>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

// Doubles are IEEE 754 binary64 and every double operation is rounded to
// double, no wider: the draws, the stored values and the double-precision
// shortcut rest on that. The extended-precision steps do not depend on the
// machine's `long double`; TExtended computes them.
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "the model needs IEEE 754 doubles");
static_assert(FLT_EVAL_METHOD == 0, "the model needs double operations rounded to double");

// Uniform draws in [0, 1): Seed <- Seed * 134775813 + 1 (mod 2^32), returned as
// Seed / 2^32, which a double holds exactly. Starts at 0 and is never reseeded,
// so every program start yields the same sequence; the first draw is 1 / 2^32.
class TRandomSource {
 public:
  static constexpr std::uint32_t Multiplier = 134775813u;
  static constexpr double Scale = 0x1p-32;

  std::uint32_t Seed = 0;

  double NextUniform() {
    Seed = Seed * Multiplier + 1u;
    return Seed * Scale;
  }
};

// Bounds on the change ratio of each class. The last two are equal: the kept
// class always has ratio 1.0.
inline constexpr std::array<double, 6> ChangeBounds{0.001, 0.01, 0.1, 0.5, 1.0, 1.0};

class TTransition {
 public:
  static constexpr std::size_t MaxClasses = 6;

  TTransition() = default;

  // Copies the class bounds. Throws std::invalid_argument unless there are 1
  // to MaxClasses bounds, non-decreasing within [0, 1], so that a mesh never
  // gains plants.
  void SetRanges(std::span<const double> bounds);

  // Builds the cumulative class probabilities from one count per class, as
  // the caller wants them weighed (the window has already added its one
  // died-out mesh). A sum of 0 or less leaves the distribution not ready and
  // the former probabilities in place. Throws std::invalid_argument when the
  // number of counts differs from the number of bounds.
  void SetCounts(std::span<const std::int64_t> counts);

  // The mesh's plant count after one period; 0 for plants <= 0, without a draw.
  // REQUIRES: IsReady().
  std::int32_t ChangeCount(std::int32_t plants);

  // Every mesh, in order, becomes what ChangeCount would make of it, drawing
  // exactly the same numbers. REQUIRES: IsReady(), and plants in every mesh.
  // Runs in wide vectors where the processor has them (uTransitionVector.h),
  // else block by block with the walk of the random state kept serial.
  void ChangeCounts(std::span<std::int32_t> meshes);

  bool IsReady() const { return FReady; }
  void ClearReady() { FReady = false; }

  // The share of all 2^32 draws that falls into each class, as ChangeCount
  // picks classes (negative counts included). REQUIRES: IsReady().
  std::vector<double> DrawShares() const;

  TRandomSource& Random() { return FRandom; }
  std::span<const double> Cumulative() const { return FCumulative; }

 private:
  // How a class turns its raw 32-bit ratio draw into a ratio, in double
  // precision: Lower + state * StateWidth; which factor its survival test
  // multiplies by (TestByRatio * ratio + TestByOne); and whether it always
  // keeps a mesh as it is (a ratio of exactly 1).
  struct TClassRatio {
    double Lower = 0;
    double StateWidth = 0;
    double TestByRatio = 0;
    double TestByOne = 0;
    bool Keeps = false;
  };

  // The double-precision shortcut for a mesh's new count follows the rules with
  // fewer roundings, and other ones: its ratio lies within 4 units of the last
  // place of the rules' ratio (a rounded width and two roundings against three),
  // the scaled count within 3 more, the survival product within 2 more; all in
  // under 2^-49 of the value. A result is taken from the shortcut only when the
  // survival product and the scaled count lie further than 2^-44 of themselves
  // from 1 and from the nearest rounding edge, where the rules must decide the
  // same; everything nearer is decided by the rules themselves.
  static constexpr double DecisionGuard = 0x1p-44;

  // The count after the class and the ratio draw v are known, in extended
  // precision as the rules state it.
  std::int32_t Outcome(std::int32_t plants, std::size_t cls, double v) const;
  // The class whose cumulative range holds a draw of this state.
  unsigned ClassOf(std::uint32_t classState) const;
  // The same result in double precision, or -1 where that cannot settle it.
  static std::int32_t ShortcutOutcome(const TClassRatio& r, std::int32_t plants, std::uint32_t ratioState);
  // A changing mesh's new count from its two draws' states: the shortcut
  // where it settles the result, else Outcome. REQUIRES: the class changes it.
  std::int32_t ChangedCount(std::int32_t plants, std::uint32_t classState, std::uint32_t ratioState) const;
  // ChangeCounts with the serial walk of the random state.
  void ChangeCountsInBlocks(std::span<std::int32_t> meshes);
  // Two of them at once; false where either needs Outcome.
  static bool ShortcutPair(const TClassRatio& a, const TClassRatio& b, const std::int32_t plants[2],
                           const std::uint32_t ratioStates[2], std::int32_t outcomes[2]);

  std::vector<double> FBounds;
  std::vector<double> FCumulative;
  bool FReady = false;
  TRandomSource FRandom;
  // A draw's state s falls below cumulative value i exactly when s is below
  // FThresholds[i]: the running maximum of ceil(cumulative * 2^32), so that
  // the first class above a draw is the number of thresholds at or below it.
  std::array<std::uint64_t, MaxClasses - 1> FThresholds{};
  std::array<TClassRatio, MaxClasses> FClassRatios{};
  // Draws of states from here up fall into classes that keep a mesh as it is.
  std::uint64_t FKeepingThreshold = 0;

  // The same tables as the step in wide vectors reads them (uTransitionVector.h),
  // made with the others rather than at every step: the thresholds, and the
  // classes' ratio bounds with room for a vector of 8 lanes.
  struct TVectorTables {
    std::uint64_t DiedOutThreshold = 0;
    std::uint64_t KeepingThreshold = 0;
    // The thresholds as the wide step counts classes in 32-bit lanes: how
    // many are 0, and of the others each less one, with its top bit flipped
    // (the largest number where none is reached).
    std::int32_t ZeroThresholds = 0;
    std::array<std::int32_t, MaxClasses - 1> FlippedAbove{};
    std::array<double, 8> Lower{};
    std::array<double, 8> StateWidth{};
  };
  TVectorTables FVectorTables;

  // The wide-vector step reads the tables above and falls back on ChangedCount.
  friend struct TWideStep;
};
