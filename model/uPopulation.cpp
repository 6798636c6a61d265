#include "model/uPopulation.h"

#include <algorithm>
#include <limits>
#include <new>
#include <numeric>
#include <stdexcept>

#include "model/uTransition.h"

namespace {

constexpr std::int64_t PlantCountMax = std::numeric_limits<std::int32_t>::max();

}  // namespace

void TPopulation::Setup(std::span<const std::int32_t> classPlants,
                        std::span<const std::int32_t> classCounts) {
  FReady = false;
  if (classPlants.size() != classCounts.size())
    throw std::invalid_argument("TPopulation::Setup: one plant count per abundance class");

  // Totals are formed in 64 bits and checked, so that a large survey is refused
  // rather than run on a wrapped total.
  std::int64_t meshes = 0;
  std::int64_t plants = 0;
  for (std::size_t c = 0; c < classCounts.size(); ++c) {
    const std::int64_t count = std::max<std::int32_t>(classCounts[c], 0);
    meshes += count;
    plants += count * classPlants[c];
  }
  if (meshes > PlantCountMax) throw std::length_error("メッシュ数の合計が大きすぎます");
  if (plants > PlantCountMax) throw std::length_error("個体数の合計が大きすぎます");

  try {
    FMeshes.resize(static_cast<std::size_t>(meshes));
  } catch (const std::bad_alloc&) {
    throw std::length_error("メッシュ数が多すぎてメモリが足りません");
  }
  FMeshCount = static_cast<std::int32_t>(meshes);

  auto next = FMeshes.begin();
  for (std::size_t c = 0; c < classCounts.size(); ++c) {
    const std::int32_t count = std::max<std::int32_t>(classCounts[c], 0);
    next = std::fill_n(next, count, classPlants[c]);
  }
  FReady = TotalPlants() > 0;
}

void TPopulation::Step(TTransition& transition) {
  for (std::int32_t& plants : FMeshes)
    if (plants > 0) plants = transition.ChangeCount(plants);
}

std::int32_t TPopulation::TotalPlants() const {
  // Meshes never gain plants, so the total stays within the checked initial total.
  return std::accumulate(FMeshes.begin(), FMeshes.end(), std::int32_t{0});
}

bool TPopulation::IsExtinct() const {
  return std::none_of(FMeshes.begin(), FMeshes.end(), [](std::int32_t p) { return p > 0; });
}
