#include "model/uTransition.h"

#include <stdexcept>

void TTransition::SetRanges(std::span<const double> bounds) {
  FBounds.assign(bounds.begin(), bounds.end());
  FCumulative.resize(FBounds.size());
}

void TTransition::SetCounts(std::span<const std::int64_t> counts) {
  if (counts.size() != FBounds.size() || counts.empty())
    throw std::invalid_argument("TTransition::SetCounts: one count per change class");
  // Six counts of 32-bit range plus one fit easily in 64 bits: the sum never wraps.
  std::int64_t sum = 0;
  for (std::int64_t count : counts) sum += count;
  if (sum <= 0) {
    FReady = false;
    return;
  }
  // Each quotient stays in extended precision until it has been added to the
  // stored double before it; only the stored value is rounded.
  const long double total = static_cast<long double>(sum);
  double cumulative = 0.0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const long double share = static_cast<long double>(counts[i]) / total;
    cumulative = static_cast<double>(i == 0 ? share : share + cumulative);
    FCumulative[i] = cumulative;
  }
  FReady = true;
}

std::int32_t TTransition::ChangeCount(std::int32_t plants) {
  if (plants <= 0) return 0;

  const double u = FRandom.NextUniform();
  const std::size_t last = FCumulative.size() - 1;
  std::size_t cls = last;
  for (std::size_t i = 0; i <= last; ++i) {
    if (u < FCumulative[i]) {
      cls = i;
      break;
    }
  }

  // The died-out class scales by its bound and draws no ratio; its survival
  // test uses the factor 1.0, so only meshes of 1000 plants or more keep any.
  double ratio = 1.0;
  double scaled;
  if (cls == 0) {
    scaled = static_cast<double>(static_cast<long double>(plants) * FBounds[0]);
  } else {
    const long double v = FRandom.NextUniform();
    const long double lower = FBounds[cls - 1];
    ratio = static_cast<double>(lower + v * (FBounds[cls] - lower));
    scaled = static_cast<double>(static_cast<long double>(plants) * ratio);
  }

  // The count survives only if it would survive the same ratio once more.
  if (static_cast<long double>(scaled) * ratio >= 1.0L)
    return static_cast<std::int32_t>(static_cast<long double>(scaled) + 0.5L);
  return 0;
}
