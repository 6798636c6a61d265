#pragma once
// The time axis of a run: the present survey (period index 0) and ten periods
// of ten years after it, so index s stands for year 10 * s.

#include <array>
#include <cstdint>

inline constexpr int Periods = 10;
inline constexpr int YearsPerPeriod = 10;

// The plant total of one run at period index 0 .. Periods.
using TTrajectory = std::array<std::int32_t, Periods + 1>;
