#pragma once
// Ending a program by its executable's name, for a server that no longer
// answers and was not started by this manager run.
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

}  // namespace vestrant::platform
