#pragma once
// Lane operations of WebAssembly SIMD for the wide step's kernel there: the
// packing of chosen lanes.
//
// REQUIRES: a build with WebAssembly SIMD (-msimd128).

#include <wasm_simd128.h>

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
