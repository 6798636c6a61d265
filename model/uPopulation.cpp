#include "model/uPopulation.h"

#include <algorithm>
#include <limits>
#include <new>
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
  KeepLivingFirst(FMeshes);
  FReady = FTotalPlants > 0;
}

void TPopulation::Step(TTransition& transition) {
  const std::span<std::int32_t> living(FMeshes.data(), static_cast<std::size_t>(FLiveMeshes));
  transition.ChangeCounts(living);
  KeepLivingFirst(living);
}

void TPopulation::KeepLivingFirst(std::span<std::int32_t> meshes) {
  // Meshes never gain plants, so the total stays within the checked initial total.
  std::size_t living = 0;
  std::int64_t total = 0;
  for (const std::int32_t plants : meshes) {
    meshes[living] = plants;
    living += plants > 0;
    total += plants;
  }
  std::fill(meshes.begin() + static_cast<std::ptrdiff_t>(living), meshes.end(), 0);
  FLiveMeshes = static_cast<std::int32_t>(living);
  FTotalPlants = static_cast<std::int32_t>(total);
}
