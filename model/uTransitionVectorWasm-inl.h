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
// Four meshes a round, two double vectors of two: a class is found for four
// class draws by 32-bit compares, and each draw's ratio bounds are read as
// one pair from a table. Choosing the bounds class by class in double lanes
// instead takes a compare and two selections a class for every two meshes,
// and the engines' code for that was most of the step's time.
//
// Included by uTransitionVector.cpp within its namespace for HWY_WASM, after
// the integer kernels; model/WasmLanes.h is included there beforehand.

// The new counts of `count` changing meshes, in place, from their class
// draws; each ratio draw is the state after its class draw. Four meshes a
// round. REQUIRES: both arrays hold four more meshes past the last.
HWY_INLINE void FormCounts(const TTransition& transition, const TWideStep::TTables& tables,
                           const std::uint32_t* classStates, std::int32_t* plantsAt, std::size_t count) {
  constexpr std::size_t Lanes = 4;
  // Each class's lower bound and width per state side by side, so that one
  // load finds both for a draw of it.
  alignas(16) std::array<std::array<double, 2>, TTransition::MaxClasses> bounds;
  for (std::size_t c = 0; c < bounds.size(); ++c) bounds[c] = {tables.Lower[c], tables.StateWidth[c]};
  // A draw's class is counted as on the other targets (TClassCounting), in
  // signed comparisons of states and thresholds with their top bits flipped.
  const v128_t zeroThresholds = wasm_i32x4_splat(tables.ZeroThresholds);
  std::array<v128_t, std::tuple_size_v<decltype(TWideStep::TTables::FlippedAbove)>> flippedAbove{};
  for (std::size_t i = 0; i < flippedAbove.size(); ++i) flippedAbove[i] = wasm_i32x4_splat(tables.FlippedAbove[i]);
  const v128_t topBit = wasm_u32x4_splat(0x80000000u);
  const v128_t multiplier = wasm_u32x4_splat(TRandomSource::Multiplier);
  const v128_t increment = wasm_u32x4_splat(1u);
  const v128_t one = wasm_f64x2_splat(1.0);
  const v128_t twoTo52 = wasm_f64x2_splat(0x1p52);
  const v128_t survivesAbove = wasm_f64x2_splat(1.0 + TWideStep::DecisionGuard);
  const v128_t diesBelow = wasm_f64x2_splat(1.0 - TWideStep::DecisionGuard);
  const v128_t settledWithin = wasm_f64x2_splat(0.5 - RoundingGuard);

  // The counts of two meshes, each in the low 32 bits of its lane, from their
  // bounds, ratio states, plants and whether their class is the died-out
  // one; `uncertain` set where the double precision cannot settle one. The
  // same ratio, scaled count and survival product as the other targets' and
  // the block path's shortcut, and the other targets' decisions (see there):
  // the died-out class tests survival by 1.0, every other by its ratio.
  const auto pairCounts = [&](v128_t lower, v128_t width, v128_t ratioState, v128_t plants, v128_t diedOut,
                              v128_t& uncertain) {
    const v128_t ratio = wasm_f64x2_add(lower, wasm_f64x2_mul(wasm_f64x2_convert_low_u32x4(ratioState), width));
    const v128_t scaled = wasm_f64x2_mul(wasm_f64x2_convert_low_i32x4(plants), ratio);
    const v128_t survival = wasm_f64x2_mul(scaled, wasm_v128_bitselect(one, ratio, diedOut));
    const v128_t placed = wasm_f64x2_add(scaled, twoTo52);
    const v128_t unsettled =
        wasm_f64x2_ge(wasm_f64x2_abs(wasm_f64x2_sub(scaled, wasm_f64x2_sub(placed, twoTo52))), settledWithin);
    const v128_t survives = wasm_f64x2_gt(survival, survivesAbove);
    uncertain = wasm_v128_or(unsettled, wasm_v128_andnot(wasm_f64x2_ge(survival, diesBelow), survives));
    return wasm_v128_and(placed, survives);
  };

  for (std::size_t k = 0; k < count; k += Lanes) {
    const v128_t classState = wasm_v128_load(classStates + k);
    const v128_t plants = wasm_v128_load(plantsAt + k);
    const v128_t flipped = wasm_v128_xor(classState, topBit);
    // Each threshold the state is above adds one (a mask of -1 taken away).
    v128_t cls = zeroThresholds;
    for (const v128_t above : flippedAbove) cls = wasm_i32x4_sub(cls, wasm_i32x4_gt(flipped, above));
    // The died-out class is the first (none where its threshold is 0).
    const v128_t diedOut = wasm_i32x4_eq(cls, wasm_i32x4_splat(0));
    const v128_t ratioState = wasm_i32x4_add(wasm_i32x4_mul(classState, multiplier), increment);

    const v128_t b0 = wasm_v128_load(bounds[static_cast<std::size_t>(wasm_i32x4_extract_lane(cls, 0))].data());
    const v128_t b1 = wasm_v128_load(bounds[static_cast<std::size_t>(wasm_i32x4_extract_lane(cls, 1))].data());
    const v128_t b2 = wasm_v128_load(bounds[static_cast<std::size_t>(wasm_i32x4_extract_lane(cls, 2))].data());
    const v128_t b3 = wasm_v128_load(bounds[static_cast<std::size_t>(wasm_i32x4_extract_lane(cls, 3))].data());
    v128_t uncertainLow;
    v128_t uncertainHigh;
    const v128_t low = pairCounts(wasm_i64x2_shuffle(b0, b1, 0, 2), wasm_i64x2_shuffle(b0, b1, 1, 3), ratioState,
                                  plants, wasm_i64x2_extend_low_i32x4(diedOut), uncertainLow);
    const v128_t high = pairCounts(wasm_i64x2_shuffle(b2, b3, 0, 2), wasm_i64x2_shuffle(b2, b3, 1, 3),
                                   wasm_i32x4_shuffle(ratioState, ratioState, 2, 3, 2, 3),
                                   wasm_i32x4_shuffle(plants, plants, 2, 3, 2, 3),
                                   wasm_i64x2_extend_high_i32x4(diedOut), uncertainHigh);
    if (wasm_v128_any_true(wasm_v128_or(uncertainLow, uncertainHigh))) [[unlikely]] {
      // All four meshes by the rules' own steps.
      for (std::size_t j = k; j < std::min(count, k + Lanes); ++j) {
        const std::uint32_t state = classStates[j];
        plantsAt[j] = TWideStep::ChangedCount(transition, plantsAt[j], state, state * TRandomSource::Multiplier + 1u);
      }
    } else {
      // Each count's low 32 bits, in order.
      wasm_v128_store(plantsAt + k, wasm_i32x4_shuffle(low, high, 0, 2, 4, 6));
    }
  }
}
