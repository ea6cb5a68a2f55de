#pragma once
// What the secret store needs of each system's environment.
#include <string>
#include <string_view>

namespace vestrant::platform::secret_env_system {

// Whether two variable names are the same to the system (without case on Windows).
bool SameName(std::string_view a, std::string_view b);

// Takes a variable out of the process environment (and any copy the C
// runtime keeps); false when it was not there.
bool Take(const std::string& name, std::string& value);

}  // namespace vestrant::platform::secret_env_system
