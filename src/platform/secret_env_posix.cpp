#include "platform/secret_env.h"

#include <stdlib.h>

#include <algorithm>
#include <map>
#include <mutex>

extern char** environ;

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

// Before main, while this is the only thread: nothing started later, by any
// part of the program, finds the secrets in the environment.
[[maybe_unused]] const bool g_sealed_at_start = (SealSecretVariables(), true);

}  // namespace

bool IsSecretVariable(std::string_view name) {
  return std::find(std::begin(kSecrets), std::end(kSecrets), name) != std::end(kSecrets);
}

void SealSecretVariables() {
  Store& store = Secrets();
  std::lock_guard<std::mutex> lock(store.mutex);
  for (std::string_view name : kSecrets) {
    const std::string key(name);
    const char* value = ::getenv(key.c_str());
    if (value == nullptr) continue;
    std::string& held = store.values[key];
    Wipe(held);
    held = value;
    ::unsetenv(key.c_str());
  }
}

std::string SecretVariable(std::string_view name) {
  SealSecretVariables();
  Store& store = Secrets();
  std::lock_guard<std::mutex> lock(store.mutex);
  auto it = store.values.find(name);
  return it == store.values.end() ? std::string() : it->second;
}

void ForgetSecretVariable(std::string_view name) {
  SealSecretVariables();
  Store& store = Secrets();
  std::lock_guard<std::mutex> lock(store.mutex);
  auto it = store.values.find(name);
  if (it == store.values.end()) return;
  Wipe(it->second);
  store.values.erase(it);
}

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
