#pragma once
// What the process tests ask the system about processes and open handles,
// answered per system so that the tests read the same everywhere.
#include <cstdint>

namespace vestrant::testing {

// Whether the process runs (a POSIX zombie has ended and does not run).
bool ProcessAlive(std::int64_t pid);

// Whether the process has ended and nothing of it waits for its parent: on
// POSIX no zombie is left, that is, it was reaped. On Windows an ended process
// stays only while handles to it are open, which the handle figure covers.
bool ProcessReaped(std::int64_t pid);

// How many descriptors (POSIX) or handles (Windows) this process holds open.
std::int64_t OpenHandleCount();
// How many threads this process has.
std::int64_t ThreadCount();
// How far the count may move without a leak: Windows and its runtime open
// handles of their own now and then; POSIX counts exactly.
extern const std::int64_t kOpenHandleSlack;

// Whether a child can count the descriptors it holds (POSIX, through /proc).
extern const bool kChildCountsItsDescriptors;
// Whether processes have windows that text can be typed into (Windows).
extern const bool kChildWindows;

}  // namespace vestrant::testing
