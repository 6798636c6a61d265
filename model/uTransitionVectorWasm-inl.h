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
  constexpr std::size_t Thresholds = std::tuple_size_v<decltype(TWideStep::TTables::ClassAt)>;
  // Each class's lower bound and width per state side by side, so that one
  // load finds both for a draw of it.
  alignas(16) std::array<std::array<double, 2>, TTransition::MaxClasses> bounds;
  for (std::size_t c = 0; c < bounds.size(); ++c) bounds[c] = {tables.Lower[c], tables.StateWidth[c]};
  // A draw's class is the number of thresholds at or below its state: all
  // of them but those above it, of the thresholds that some state reaches.
  // Each is taken as a 32-bit number (at most the largest state), which
  // WebAssembly compares as signed once its top bit is flipped, as the
  // state's is. A threshold beyond every state then only the largest
  // reaches, and is left out by the count of those within reach.
  std::int32_t reachable = 0;
  std::array<v128_t, Thresholds> flippedAt{};
  for (std::size_t i = 0; i < Thresholds; ++i) {
    reachable += tables.ClassAt[i] < 0x1p32;
    // A whole number below 2^32 lies in the low bits of its sum with 2^52.
    const double placed = std::min(tables.ClassAt[i], 0x1p32 - 1) + 0x1p52;
    std::uint32_t whole;
    std::memcpy(&whole, &placed, sizeof whole);  // little-endian: the low bits first
    flippedAt[i] = wasm_i32x4_splat(static_cast<std::int32_t>(whole ^ 0x80000000u));
  }
  const v128_t allClasses = wasm_i32x4_splat(static_cast<std::int32_t>(Thresholds));
  const v128_t lastClass = wasm_i32x4_splat(reachable);
  const v128_t topBit = wasm_u32x4_splat(0x80000000u);
  const v128_t multiplier = wasm_u32x4_splat(TRandomSource::Multiplier);
  const v128_t increment = wasm_u32x4_splat(1u);
  const v128_t guard = wasm_f64x2_splat(0x1p-44);
  const v128_t one = wasm_f64x2_splat(1.0);
  const v128_t half = wasm_f64x2_splat(0.5);

  // The count of two meshes, from their bounds, ratio states, plants and
  // whether their class is the died-out one; `certain` false where the
  // double precision cannot settle it. The same operations, in the same
  // order, as the other targets' and the block path's shortcut; the died-out
  // class tests survival by 1.0, every other by its ratio.
  const auto pairCounts = [&](v128_t lower, v128_t width, v128_t ratioState, v128_t plants, v128_t diedOut,
                              v128_t& certain) {
    const v128_t ratio = wasm_f64x2_add(lower, wasm_f64x2_mul(wasm_f64x2_convert_low_u32x4(ratioState), width));
    const v128_t scaled = wasm_f64x2_mul(wasm_f64x2_convert_low_i32x4(plants), ratio);
    const v128_t survival = wasm_f64x2_mul(scaled, wasm_v128_bitselect(one, ratio, diedOut));
    const v128_t plusHalf = wasm_f64x2_add(scaled, half);
    const v128_t rounded = wasm_f64x2_trunc(plusHalf);
    const v128_t fromRoundingEdge =
        wasm_f64x2_sub(half, wasm_f64x2_abs(wasm_f64x2_sub(wasm_f64x2_sub(plusHalf, rounded), half)));
    certain = wasm_v128_and(wasm_f64x2_gt(wasm_f64x2_abs(wasm_f64x2_sub(survival, one)), guard),
                            wasm_f64x2_gt(fromRoundingEdge, wasm_f64x2_mul(scaled, guard)));
    return wasm_v128_and(rounded, wasm_f64x2_ge(survival, one));
  };

  for (std::size_t k = 0; k < count; k += Lanes) {
    const v128_t classState = wasm_v128_load(classStates + k);
    const v128_t plants = wasm_v128_load(plantsAt + k);
    const v128_t flipped = wasm_v128_xor(classState, topBit);
    // Each threshold above the state adds -1.
    v128_t cls = allClasses;
    for (const v128_t at : flippedAt) cls = wasm_i32x4_add(cls, wasm_i32x4_gt(at, flipped));
    cls = wasm_i32x4_min(cls, lastClass);
    // The died-out class is the first (none where its threshold is 0).
    const v128_t diedOut = wasm_i32x4_eq(cls, wasm_i32x4_splat(0));
    const v128_t ratioState = wasm_i32x4_add(wasm_i32x4_mul(classState, multiplier), increment);

    const v128_t b0 = wasm_v128_load(bounds[static_cast<std::size_t>(wasm_i32x4_extract_lane(cls, 0))].data());
    const v128_t b1 = wasm_v128_load(bounds[static_cast<std::size_t>(wasm_i32x4_extract_lane(cls, 1))].data());
    const v128_t b2 = wasm_v128_load(bounds[static_cast<std::size_t>(wasm_i32x4_extract_lane(cls, 2))].data());
    const v128_t b3 = wasm_v128_load(bounds[static_cast<std::size_t>(wasm_i32x4_extract_lane(cls, 3))].data());
    v128_t certainLow;
    v128_t certainHigh;
    const v128_t low = pairCounts(wasm_i64x2_shuffle(b0, b1, 0, 2), wasm_i64x2_shuffle(b0, b1, 1, 3), ratioState,
                                  plants, wasm_i64x2_extend_low_i32x4(diedOut), certainLow);
    const v128_t high =
        pairCounts(wasm_i64x2_shuffle(b2, b3, 0, 2), wasm_i64x2_shuffle(b2, b3, 1, 3),
                   wasm_i32x4_shuffle(ratioState, ratioState, 2, 3, 2, 3),
                   wasm_i32x4_shuffle(plants, plants, 2, 3, 2, 3), wasm_i64x2_extend_high_i32x4(diedOut), certainHigh);
    if (!wasm_i64x2_all_true(wasm_v128_and(certainLow, certainHigh))) [[unlikely]] {
      // All four meshes by the rules' own steps.
      for (std::size_t j = k; j < std::min(count, k + Lanes); ++j) {
        const std::uint32_t state = classStates[j];
        plantsAt[j] = TWideStep::ChangedCount(transition, plantsAt[j], state, state * TRandomSource::Multiplier + 1u);
      }
    } else {
      wasm_v128_store(plantsAt + k, CountsOfWholeDoubles(low, high));
    }
  }
}
