#pragma once
// The change distribution: what happens to one mesh in one period of ten years.
//
// TTransition holds six change classes (died out, down to 1/100, 1/10, 1/2, 1,
// kept) with their probabilities and ratio bounds, and draws a mesh's new plant
// count from them. It owns the program's one random source, so every draw of
// the simulation comes from here and the order of calls fixes every result.
//
// REQUIRES: SetRanges once (with ChangeBounds), then SetCounts with a positive
// count sum before ChangeCount. ChangeCount on a mesh with plants consumes one
// draw in the died-out class and two in every other class; on an empty mesh none.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

static_assert(sizeof(long double) > sizeof(double),
              "the model forms its products and sums in 80-bit extended precision");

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
  TTransition() = default;

  // Copies the class bounds. REQUIRES: bounds non-decreasing within [0, 1],
  // so that a mesh never gains plants.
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

  bool IsReady() const { return FReady; }
  void ClearReady() { FReady = false; }

  TRandomSource& Random() { return FRandom; }
  std::span<const double> Cumulative() const { return FCumulative; }

private:
  std::vector<double> FBounds;
  std::vector<double> FCumulative;
  bool FReady = false;
  TRandomSource FRandom;
};
