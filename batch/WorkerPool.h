#pragma once
// Work spread over threads: each of `count` items taken by the next worker
// free, so that a long item holds up only its own worker.

#include <cstddef>
#include <functional>
#include <string>

// Calls work(i) once for every i < count, on min(jobs, count) threads, this
// one among them; returns when every call has returned. Where the system lets
// fewer threads start (a process limit), fewer work, and `warn` (where given)
// is told so, on this thread, before any work is done.
// REQUIRES: jobs >= 1; work(i) throws nothing and may run beside work(j).
void ForEachOnWorkers(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work,
                      const std::function<void(const std::string&)>& warn = {});
