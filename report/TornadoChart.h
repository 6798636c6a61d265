#pragma once
// The sensitivity of a taxon's listing as a tornado chart: for each input
// count one mesh lower and one higher (and without the added died-out mesh),
// how far the quantity that decides the listed category moves, as a bar from
// the best estimate's value, the counts that move it most first; where the
// listed category changes, the bar says to which. Drawn on the platform
// canvas it is handed, Japanese and English labels.
// REQUIRES: a canvas of at least TornadoChartWidth x TornadoChartHeight(s).

#include <string>

#include "assess/Sensitivity.h"

class TCanvas;

inline constexpr int TornadoChartWidth = 900;
int TornadoChartHeight(const TSensitivity& sensitivity);

// The reading that decides the listed category at the best estimate, and so
// the one each variant is compared by: the deciding criterion's (A3, C, D, E
// in that order; C by C1, else C2a(i), else C2a(ii)) at the listed category's
// threshold, criterion E's VU one where none is met.
struct TDecidingReading {
  const TCriterionDecision* (*Of)(const TCriteriaDecisions& criteria) = nullptr;
  std::size_t Threshold = 0;  // CR 0, EN 1, VU 2

  double Quantity(const TCriteriaDecisions& criteria) const;
  // "R(24 y)", "N0", "P(100 y)".
  std::string Name(const TCriteriaDecisions& criteria) const;
  // The quantity as a justification shows it, "74.7 %", "909.6".
  std::string Shown(const TCriteriaDecisions& criteria) const;
};
TDecidingReading DecidingReading(const TSensitivityVariant& base);

void DrawTornadoChart(TCanvas& canvas, const TSensitivity& sensitivity);
