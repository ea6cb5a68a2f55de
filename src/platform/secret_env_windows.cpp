#include "platform/secret_env.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "base/bytes.h"

namespace vestrant::platform {

namespace {

constexpr std::string_view kSecrets[] = {kSmtpPasswordVariable};

struct Store {
  std::mutex mutex;
  std::map<std::string, std::string, std::less<>> values;
};

// Reached from a static initialiser: built on first use, never destroyed
// before it.
Store& Secrets() {
  static Store store;
  return store;
}

void Wipe(std::string& s) {
  std::fill(s.begin(), s.end(), '\0');
  s.clear();
}

// The process environment's value, or the C runtime's copy of it.
bool ReadVariable(const std::string& name, std::string& value) {
  DWORD n = ::GetEnvironmentVariableA(name.c_str(), nullptr, 0);
  if (n > 0) {
    std::string buf(n, '\0');
    n = ::GetEnvironmentVariableA(name.c_str(), buf.data(), n);
    if (n < buf.size()) {
      buf.resize(n);
      value = std::move(buf);
      return true;
    }
  }
  if (const char* crt = std::getenv(name.c_str())) {
    value = crt;
    return true;
  }
  return false;
}

// Before main, while this is the only thread: nothing started later, by any
// part of the program, finds the secrets in the environment. ShellExecute
// (the editor, the browser) takes no environment of its own, so this is what
// keeps them from those.
[[maybe_unused]] const bool g_sealed_at_start = (SealSecretVariables(), true);

}  // namespace

bool IsSecretVariable(std::string_view name) {
  return std::any_of(std::begin(kSecrets), std::end(kSecrets),
                     [name](std::string_view s) { return EqualsIgnoreCaseAscii(s, name); });
}

void SealSecretVariables() {
  Store& store = Secrets();
  std::lock_guard<std::mutex> lock(store.mutex);
  for (std::string_view name : kSecrets) {
    const std::string key(name);
    std::string value;
    if (!ReadVariable(key, value)) continue;
    std::string& held = store.values[key];
    Wipe(held);
    held = std::move(value);
    // The C runtime keeps a copy of its own; both go.
    ::_putenv_s(key.c_str(), "");
    ::SetEnvironmentVariableA(key.c_str(), nullptr);
  }
}

std::string SecretVariable(std::string_view name) {
  SealSecretVariables();
  Store& store = Secrets();
  std::lock_guard<std::mutex> lock(store.mutex);
  for (auto& [key, value] : store.values) {
    if (EqualsIgnoreCaseAscii(key, name)) return value;
  }
  return {};
}

void ForgetSecretVariable(std::string_view name) {
  SealSecretVariables();
  Store& store = Secrets();
  std::lock_guard<std::mutex> lock(store.mutex);
  for (auto it = store.values.begin(); it != store.values.end(); ++it) {
    if (!EqualsIgnoreCaseAscii(it->first, name)) continue;
    Wipe(it->second);
    store.values.erase(it);
    return;
  }
}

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
