#pragma once
// The period step in wide vectors, with no serial walk of the random state.
//
// The recurrence is affine, so the state any number of draws ahead is one
// multiply-add away: a vector of states comes straight from the seed, and
// the next one from it. Whether a draw falls in the died-out class depends on
// its position only; from those flags the positions where each mesh's draws
// begin follow 64 at a time (a mesh begins after a died-out draw and every
// second position within a run of other draws). The class draws of the
// meshes their class changes are packed in mesh order, and their new counts
// formed in double precision a vector at a time, their classes counted in
// 32-bit lanes, with the block path's guards (the rounding's taken for the
// largest count): where that precision cannot settle a result, the rules decide it.
//
// Chosen at run time for the processor (Google Highway's dispatch), or built
// for WebAssembly SIMD alone (the page: Highway's integer lanes, with the
// double lanes in uTransitionVectorWasm-inl.h); used by
// TTransition::ChangeCounts where the processor has 256-bit vectors or other
// instructions that make it faster than the block path. Only built with
// VANTERRA_VECTOR_STEP defined.
//
// REQUIRES, as for ChangeCounts: the transition is ready, every mesh has plants.

#include <cstdint>
#include <span>
#include <vector>

class TTransition;

// Every mesh becomes what ChangeCount would make of it, drawing the same
// numbers, on whichever instruction set the dispatch chooses.
void ChangeCountsInWideVectors(TTransition& transition, std::span<std::int32_t> meshes);

// A period of TPopulation::Step: every mesh becomes what ChangeCount would
// make of it, then those with plants move to the front in order and the
// others, behind them, are left with 0. Returns how
// many have plants, and adds the plants of all to `total`. REQUIRES: the
// plants of all meshes together fit a plant count, as a population's do.
std::size_t StepMeshesInWideVectors(TTransition& transition, std::span<std::int32_t> meshes, std::int64_t& total);

// True when the instruction set chosen now makes the wide step the faster one.
bool WideStepPreferred();

// ChangeCountsInWideVectors and StepMeshesInWideVectors where the wide step
// is preferred, asked and done in one call: true where they ran, false with
// nothing done elsewhere. The step sets `living` to what it returns.
bool ChangeCountsWhereWide(TTransition& transition, std::span<std::int32_t> meshes);
bool StepMeshesWhereWide(TTransition& transition, std::span<std::int32_t> meshes, std::int64_t& total,
                         std::size_t& living);

// The name of the instruction set the wide step runs on now ("AVX3", "AVX2", ...).
const char* WideStepTargetName();

// Every instruction set the wide step is built for and this processor runs.
std::vector<std::int64_t> WideStepTargets();

// Makes the dispatch choose `target` (one of WideStepTargets) until called
// with 0, which restores the processor's own choice. For tests and benchmarks.
void ForceWideStepTarget(std::int64_t target);

// Which path ChangeCounts and the period step take: the one the dispatch
// chooses, or held to the block path or to the wide step whatever it
// chooses (WideStepPreferred then says so); the ...InWideVectors calls run the
// wide step in any case. For tests and benchmarks, where a build for one
// instruction set (the page's) has no other target to choose a path by.
enum class TStepPath { AsChosen, Blocks, Wide };
void HoldStepTo(TStepPath path);
