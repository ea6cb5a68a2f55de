#pragma once
// The processes a process started, directly or further down (Windows only;
// used by the child runner and by ending a recorded server).
#include <windows.h>

#include <cstdint>
#include <vector>

namespace vestrant::platform {

// When the process was created (FILETIME as one number); 0 when unknown.
std::uint64_t CreationTime(HANDLE process);

// Every process started, directly or further down, by `root`, created at
// `root_created`.
std::vector<DWORD> Descendants(DWORD root, std::uint64_t root_created);

}  // namespace vestrant::platform
