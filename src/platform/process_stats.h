#pragma once
// What a running process costs: its CPU time so far and its resident memory.
#include <cstdint>

namespace vestrant::platform {

struct ProcessStats {
  // User plus system time of all its threads, in microseconds.
  std::int64_t cpu_time_us = 0;
  // Physical memory it holds now (resident set; the working set on Windows).
  std::int64_t resident_bytes = 0;
  // When it started, on a scale of the system's own; a process id given to
  // a later process has another value, so two readings of different
  // processes are never subtracted.
  std::int64_t start_mark = 0;
};

// False when there is no such process or the system does not tell.
bool QueryProcessStats(std::int64_t pid, ProcessStats& out);

// This process's id.
std::int64_t CurrentProcessId();

// Logical processors of the machine (at least 1).
int ProcessorCount();

}  // namespace vestrant::platform
