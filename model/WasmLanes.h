#pragma once
// Lane operations of WebAssembly SIMD for the wide step's kernel there:
// double lanes to counts, which the compiler would otherwise convert one lane
// at a time, each with its range checks; and the packing of chosen lanes.
//
// REQUIRES: a build with WebAssembly SIMD (-msimd128).

#include <wasm_simd128.h>

// Whole numbers from 0 to 2^31 - 1 in the double lanes of two vectors, as
// 32-bit counts in the order of their lanes. Added to 2^52, each is exact and
// lies in the low 32 bits of its lane.
inline v128_t CountsOfWholeDoubles(v128_t low, v128_t high) {
  const v128_t twoTo52 = wasm_f64x2_splat(0x1p52);
  return wasm_i32x4_shuffle(wasm_f64x2_add(low, twoTo52), wasm_f64x2_add(high, twoTo52), 0, 2, 4, 6);
}

// The 32-bit lanes whose bits are set in `bits` (lane i by bit i, four
// lanes), moved to the front in order; the other lanes are zero.
inline v128_t CompressLanes(v128_t lanes, unsigned bits) {
  // For each choice of lanes, the bytes a swizzle takes them from (0x80: none).
  struct TShuffles {
    alignas(16) unsigned char Bytes[16][16];
  };
  static constexpr TShuffles Shuffles = [] {
    TShuffles table{};
    for (unsigned m = 0; m < 16; ++m) {
      unsigned k = 0;
      for (unsigned b = 0; b < 16; ++b) table.Bytes[m][b] = 0x80;
      for (unsigned lane = 0; lane < 4; ++lane)
        if (m >> lane & 1) {
          for (unsigned b = 0; b < 4; ++b) table.Bytes[m][4 * k + b] = static_cast<unsigned char>(4 * lane + b);
          ++k;
        }
    }
    return table;
  }();
  return wasm_i8x16_swizzle(lanes, wasm_v128_load(Shuffles.Bytes[bits & 0xF]));
}
