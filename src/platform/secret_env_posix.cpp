#include <stdlib.h>
#include <string.h>

#include <cstring>
#include <vector>

#include "platform/secret_env.h"
#include "platform/secret_env_system.h"

extern char** environ;

namespace vestrant::platform {

namespace {
// A store the compiler may not drop as dead.
void ExplicitZero(char* p, std::size_t n) {
  volatile char* v = p;
  for (std::size_t i = 0; i < n; ++i) v[i] = '\0';
}
}  // namespace

namespace secret_env_system {

bool SameName(std::string_view a, std::string_view b) { return a == b; }

bool Take(const std::string& name, std::string& value) {
  const char* found = ::getenv(name.c_str());
  if (found == nullptr) return false;
  value = found;
  // unsetenv only drops the pointer: the bytes stay where they are, and the
  // kernel shows the start-up block (the stack area environ pointed into) in
  // /proc/<pid>/environ to anyone who may read it. So every entry of that
  // name, a duplicate included, is overwritten in place first.
  std::vector<char*> entries;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=') entries.push_back(*e);
  }
  for (char* entry : entries) {
    // The value only, while the name still lets unsetenv find the entry.
    char* v = entry + name.size() + 1;
    ExplicitZero(v, std::strlen(v));
  }
  ::unsetenv(name.c_str());
  // Out of the array now; glibc never frees an environment string, so the
  // name's bytes are still ours to clear.
  for (char* entry : entries) ExplicitZero(entry, name.size() + 1);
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
