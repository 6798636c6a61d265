#include "model/uPopulation.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <new>
#include <stdexcept>

#include "model/uTransition.h"
#ifdef VANTERRA_VECTOR_STEP
#include "model/uTransitionVector.h"
#endif

namespace {

constexpr std::int64_t PlantCountMax = std::numeric_limits<std::int32_t>::max();

}  // namespace

void TPopulation::Setup(std::span<const std::int32_t> classPlants, std::span<const std::int32_t> classCounts) {
  FReady = false;
  if (classPlants.size() != classCounts.size())
    throw std::invalid_argument("TPopulation::Setup: one plant count per abundance class");
  assert(std::all_of(classPlants.begin(), classPlants.end(), [](std::int32_t plants) { return plants >= 0; }));

  // Totals are formed in 64 bits and checked, so that a large survey is refused
  // rather than run on a wrapped total.
  std::int64_t meshes = 0;
  std::int64_t living = 0;
  std::int64_t plants = 0;
  for (std::size_t c = 0; c < classCounts.size(); ++c) {
    const std::int64_t count = std::max<std::int32_t>(classCounts[c], 0);
    meshes += count;
    living += classPlants[c] > 0 ? count : 0;
    plants += count * classPlants[c];
  }
  if (meshes > PlantCountMax) throw std::length_error("メッシュ数の合計が大きすぎます");
  if (plants > PlantCountMax) throw std::length_error("個体数の合計が大きすぎます");

  try {
    FMeshes.resize(static_cast<std::size_t>(meshes));
  } catch (const std::bad_alloc&) {
    throw std::length_error("メッシュ数が多すぎてメモリが足りません");
  }

  // Meshes with plants first, in class order; those of a class without plants
  // after them, as a Step would leave them.
  auto next = FMeshes.begin();
  for (const bool withPlants : {true, false})
    for (std::size_t c = 0; c < classCounts.size(); ++c)
      if ((classPlants[c] > 0) == withPlants)
        next = std::fill_n(next, std::max<std::int32_t>(classCounts[c], 0), classPlants[c]);
  FTotalPlants = static_cast<std::int32_t>(plants);
  FLiveMeshes = static_cast<std::int32_t>(living);
  FReady = FTotalPlants > 0;
}

void TPopulation::Step(TTransition& transition) {
  const std::size_t before = static_cast<std::size_t>(FLiveMeshes);
  std::size_t living = 0;
  std::int64_t total = 0;
#ifdef VANTERRA_VECTOR_STEP
  if (!StepMeshesWhereWide(transition, std::span(FMeshes.data(), before), total, living))
#endif
  {
    // Block by block, so each block is still in the cache when its survivors
    // move forward behind those of the blocks before it.
    constexpr std::size_t Block = 4096;
    for (std::size_t base = 0; base < before; base += Block) {
      const std::span<std::int32_t> block(FMeshes.data() + base, std::min(Block, before - base));
      transition.ChangeCounts(block);
      for (const std::int32_t plants : block) {
        FMeshes[living] = plants;
        living += plants > 0;
        total += plants;
      }
    }
    // The meshes left behind the living ones are emptied (the wide step does so itself).
    std::fill(FMeshes.begin() + static_cast<std::ptrdiff_t>(living),
              FMeshes.begin() + static_cast<std::ptrdiff_t>(before), 0);
  }
  // Meshes never gain plants, so the total stays within the checked initial total.
  FLiveMeshes = static_cast<std::int32_t>(living);
  FTotalPlants = static_cast<std::int32_t>(total);
}
