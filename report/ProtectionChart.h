#pragma once
// The picture of what protection would change for a report: P(100 y) against
// the number of meshes protected more, along the path that protects the
// fewest-meshes choice first and then every other known mesh (ProtectionPath),
// with the best estimate's category as a band of its colours under the
// curve and the fewest-meshes choice marked; Japanese and English labels,
// under a title line. Drawn on the platform canvas it is handed.
// REQUIRES: a canvas of at least ProtectionChartWidth x ProtectionChartHeight pixels.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assess/Protection.h"
#include "platform/Canvas.h"

inline constexpr int ProtectionChartWidth = 1200;
inline constexpr int ProtectionChartHeight = 700;

struct TProtectionChartData {
  std::string Title;
  std::vector<TProtectionStep> Path;   // from none more protected, one mesh more a step
  std::optional<std::int32_t> Fewest;  // the fewest-meshes choice's total, where there is one
};

void DrawProtectionChart(TCanvas& canvas, const TProtectionChartData& data);
