#pragma once
// Moving the random state forward and backward, so that a test can place a
// chosen draw exactly where it wants it.

#include <cstdint>

#include "model/uTransition.h"

// The state after `draws` draws from `state`.
inline std::uint32_t StateAfter(std::uint32_t state, unsigned draws) {
  TRandomSource random{state};
  for (unsigned i = 0; i < draws; ++i) random.NextUniform();
  return random.Seed;
}

// The state from which `draws` draws lead to `state`: the multiplier is odd,
// so the recurrence can be run backwards with its inverse modulo 2^32.
inline std::uint32_t StateBefore(std::uint32_t state, unsigned draws) {
  std::uint32_t inverse = TRandomSource::Multiplier;
  for (int i = 0; i < 5; ++i) inverse *= 2u - TRandomSource::Multiplier * inverse;
  for (unsigned i = 0; i < draws; ++i) state = (state - 1u) * inverse;
  return state;
}
