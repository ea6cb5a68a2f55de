#pragma once
// Ending a program: by its process id, checked against the start time
// recorded when it was launched, or by its executable's name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vestrant::platform {

// The names a Java server process runs under: "javaw.exe" and "java.exe" on
// Windows, "java" elsewhere.
std::vector<std::string> JavaProcessNames();

// Ends the first process whose executable name equals `name` without regard
// to case (elsewhere than Windows, only processes of the same user). Whether
// one was ended.
bool KillProcessByName(std::string_view name);

// When the process with this id was started, on a scale of the system's own
// that is the same at every look; 0 when no such process runs.
std::uint64_t ProcessStartTime(std::int64_t pid);

// Ends the process at once, with every process it started (its process group
// elsewhere than Windows). Whether it was ended.
bool KillProcessTree(std::int64_t pid);

}  // namespace vestrant::platform
