#pragma once
// The abundance classes of the survey grid, as every layer counts them.

#include <array>
#include <cstdint>

// Plants placed in a mesh of each abundance class: up to 10, 100, 1000, more.
inline constexpr std::array<std::int32_t, 4> ClassPlants{3, 31, 316, 3162};
