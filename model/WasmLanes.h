#pragma once
// Lane conversions for WebAssembly SIMD that the compiler would otherwise make
// one lane at a time: it turns a conversion of double lanes to 32-bit
// integers into a conversion of each lane alone, each with its range checks.
//
// REQUIRES: a build with WebAssembly SIMD (-msimd128).

#include <wasm_simd128.h>

// Whole numbers from 0 to 2^31 - 1 in two double lanes, as 32-bit counts in
// the first two lanes (the others as well). Added to 2^52, each is exact and
// lies in the low 32 bits of its lane.
inline v128_t CountsOfWholeDoubles(v128_t whole) {
  const v128_t placed = wasm_f64x2_add(whole, wasm_f64x2_splat(0x1p52));
  return wasm_i32x4_shuffle(placed, placed, 0, 2, 0, 2);
}
