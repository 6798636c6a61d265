#pragma once
// Work spread over threads: each of `count` items taken by the next worker
// free, so that a long item holds up only its own worker.

#include <cstddef>
#include <functional>

// Calls work(i) once for every i < count, on min(jobs, count) threads, this
// one among them; returns when every call has returned.
// REQUIRES: jobs >= 1; work(i) throws nothing and may run beside work(j).
void ForEachOnWorkers(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work);
