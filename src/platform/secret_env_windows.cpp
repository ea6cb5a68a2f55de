#include <windows.h>

#include <cstdlib>

#include "base/bytes.h"
#include "platform/secret_env.h"
#include "platform/secret_env_system.h"

namespace vestrant::platform {

namespace secret_env_system {

bool SameName(std::string_view a, std::string_view b) { return EqualsIgnoreCaseAscii(a, b); }

// The process environment's value, or the C runtime's copy of it; both go.
bool Take(const std::string& name, std::string& value) {
  bool found = false;
  DWORD n = ::GetEnvironmentVariableA(name.c_str(), nullptr, 0);
  if (n > 0) {
    std::string buf(n, '\0');
    n = ::GetEnvironmentVariableA(name.c_str(), buf.data(), n);
    if (n < buf.size()) {
      buf.resize(n);
      value = std::move(buf);
      found = true;
    }
  }
  if (!found) {
    if (const char* crt = std::getenv(name.c_str())) {
      value = crt;
      found = true;
    }
  }
  if (!found) return false;
  ::_putenv_s(name.c_str(), "");
  ::SetEnvironmentVariableA(name.c_str(), nullptr);
  return true;
}

}  // namespace secret_env_system

std::vector<std::string> ChildEnvironment() {
  SealSecretVariables();
  std::vector<std::string> entries;
  char* block = ::GetEnvironmentStringsA();
  if (block == nullptr) return entries;
  for (const char* p = block; *p != '\0';) {
    const std::string_view entry(p);
    p += entry.size() + 1;
    // "=C:=C:\dir" and the like: the name starts after a leading "=".
    if (IsSecretVariable(entry.substr(0, entry.find('=', 1)))) continue;
    entries.emplace_back(entry);
  }
  ::FreeEnvironmentStringsA(block);
  return entries;
}

}  // namespace vestrant::platform
