#pragma once
// The population of one run: one plant count per occupied mesh of the survey grid.
//
// Setup places every mesh of an abundance class at that class's representative
// plant count, class by class; Step advances every mesh with plants by one
// period, in mesh order, so the mesh order fixes which draws each mesh receives.
// Meshes that have died out are moved behind the living ones, which keep their
// order, so that a period costs only as much as the meshes it changes.
//
// REQUIRES: Setup before Step. Step draws from the transition as its
// ChangeCount does, mesh by mesh; empty meshes take no draw.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "model/Classes.h"

class TTransition;

class TPopulation {
 public:
  TPopulation() = default;

  // Rebuilds all meshes: classCounts[c] meshes of classPlants[c] plants each,
  // in class order. A negative count adds no meshes. Ready when the total is
  // above 0. Throws std::length_error, with a message for the user, when the
  // meshes or plants in all do not fit in a plant count or the meshes cannot
  // be held in memory; the population then keeps its meshes, not ready.
  // REQUIRES: classPlants non-negative, one per class count.
  void Setup(std::span<const std::int32_t> classPlants, std::span<const std::int32_t> classCounts);

  void Step(TTransition& transition);

  std::int32_t TotalPlants() const { return FTotalPlants; }
  // True when no mesh has plants, also when there are no meshes.
  bool IsExtinct() const { return FLiveMeshes == 0; }
  // Meshes with plants: the number of changes the next Step makes.
  std::int32_t LiveMeshes() const { return FLiveMeshes; }
  bool IsReady() const { return FReady; }
  void ClearReady() { FReady = false; }

  std::span<const std::int32_t> Meshes() const { return FMeshes; }

 private:
  std::vector<std::int32_t> FMeshes;
  bool FReady = false;
  std::int32_t FTotalPlants = 0;
  std::int32_t FLiveMeshes = 0;
};
