#include <stdlib.h>

#include "platform/secret_env.h"
#include "platform/secret_env_system.h"

extern char** environ;

namespace vestrant::platform {

namespace secret_env_system {

bool SameName(std::string_view a, std::string_view b) { return a == b; }

bool Take(const std::string& name, std::string& value) {
  const char* found = ::getenv(name.c_str());
  if (found == nullptr) return false;
  value = found;
  ::unsetenv(name.c_str());
  return true;
}

}  // namespace secret_env_system

std::vector<std::string> ChildEnvironment() {
  SealSecretVariables();
  std::vector<std::string> entries;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (IsSecretVariable(entry.substr(0, entry.find('=')))) continue;
    entries.emplace_back(entry);
  }
  return entries;
}

}  // namespace vestrant::platform
