// FormCounts of the wide step (uTransitionVector.cpp) for WebAssembly SIMD,
// in WebAssembly's own f64x2 operations (wasm_simd128.h).
//
// Why not Highway here: Highway's WebAssembly target has no double lanes
// (ScalableTag<double> has no Set, no arithmetic), while WebAssembly SIMD has
// them: two doubles a vector. Everything else of the step is integer work and
// stays in Highway's one source; this is only the part that needs doubles,
// behind the same interface as the other targets' FormCounts, doing the same
// IEEE operations in the same order on each mesh, so every count is the same
// bit for bit.
//
// Included by uTransitionVector.cpp within its namespace for HWY_WASM, after
// the integer kernels; model/WasmLanes.h is included there beforehand.

// Exact doubles of the two 32-bit states in the low lanes.
HWY_INLINE v128_t StatesAsDoubles(v128_t states) { return wasm_f64x2_convert_low_u32x4(states); }

// The lower bound of the ratio and its width per state for the class of each
// class draw, class by class as the thresholds rise: where the draw reaches a
// class, its bounds. Every threshold is tried: past the last class's own they
// are never reached.
HWY_INLINE void ClassRatios(const TWideStep::TTables& tables, v128_t classDraw, v128_t& lower, v128_t& width) {
  lower = wasm_f64x2_splat(tables.Lower[0]);
  width = wasm_f64x2_splat(tables.StateWidth[0]);
  for (std::size_t c = 1; c < TTransition::MaxClasses; ++c) {
    const v128_t inClass = wasm_f64x2_ge(classDraw, wasm_f64x2_splat(tables.ClassAt[c - 1]));
    lower = wasm_v128_bitselect(wasm_f64x2_splat(tables.Lower[c]), lower, inClass);
    width = wasm_v128_bitselect(wasm_f64x2_splat(tables.StateWidth[c]), width, inClass);
  }
}

// The new counts of `count` changing meshes, in place, from their class
// draws; each ratio draw is the state after its class draw. Two meshes a
// vector. REQUIRES: both arrays hold whole vectors past the last mesh.
HWY_INLINE void FormCounts(const TTransition& transition, const TWideStep::TTables& tables,
                           const std::uint32_t* classStates, std::int32_t* plantsAt, std::size_t count) {
  constexpr std::size_t Lanes = 2;
  const v128_t diedOutBelow = wasm_f64x2_splat(tables.ClassAt[0]);
  const v128_t guard = wasm_f64x2_splat(0x1p-44);
  const v128_t one = wasm_f64x2_splat(1.0);
  const v128_t half = wasm_f64x2_splat(0.5);
  const v128_t multiplier = wasm_u32x4_splat(TRandomSource::Multiplier);
  const v128_t increment = wasm_u32x4_splat(1u);

  for (std::size_t k = 0; k < count; k += Lanes) {
    const v128_t classState = wasm_v128_load64_zero(classStates + k);
    const v128_t classDraw = StatesAsDoubles(classState);
    const v128_t plants32 = wasm_v128_load64_zero(plantsAt + k);
    const v128_t ratioState = wasm_i32x4_add(wasm_i32x4_mul(classState, multiplier), increment);
    v128_t lower;
    v128_t width;
    ClassRatios(tables, classDraw, lower, width);
    // The same operations, in the same order, as the other targets' and the
    // block path's shortcut; the died-out class tests survival by 1.0, every
    // other by its ratio.
    const v128_t plants = wasm_f64x2_convert_low_i32x4(plants32);
    const v128_t ratio = wasm_f64x2_add(lower, wasm_f64x2_mul(StatesAsDoubles(ratioState), width));
    const v128_t scaled = wasm_f64x2_mul(plants, ratio);
    const v128_t survival =
        wasm_f64x2_mul(scaled, wasm_v128_bitselect(one, ratio, wasm_f64x2_lt(classDraw, diedOutBelow)));
    const v128_t plusHalf = wasm_f64x2_add(scaled, half);
    const v128_t rounded = wasm_f64x2_trunc(plusHalf);
    const v128_t fromRoundingEdge =
        wasm_f64x2_sub(half, wasm_f64x2_abs(wasm_f64x2_sub(wasm_f64x2_sub(plusHalf, rounded), half)));
    const v128_t certain = wasm_v128_and(wasm_f64x2_gt(wasm_f64x2_abs(wasm_f64x2_sub(survival, one)), guard),
                                         wasm_f64x2_gt(fromRoundingEdge, wasm_f64x2_mul(scaled, guard)));
    if (!wasm_i64x2_all_true(certain)) [[unlikely]] {
      // Both meshes by the rules' own steps.
      for (std::size_t j = k; j < std::min(count, k + Lanes); ++j) {
        const std::uint32_t state = classStates[j];
        plantsAt[j] = TWideStep::ChangedCount(transition, plantsAt[j], state, state * TRandomSource::Multiplier + 1u);
      }
    } else {
      const v128_t kept = wasm_v128_and(rounded, wasm_f64x2_ge(survival, one));
      wasm_v128_store64_lane(plantsAt + k, CountsOfWholeDoubles(kept), 0);
    }
  }
}
