#include "platform/secret_env.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/secret_env_system.h"

namespace vestrant::platform {

namespace {

constexpr std::string_view kSecrets[] = {kSmtpPasswordVariable};

struct Store {
  std::mutex mutex;
  std::map<std::string, std::string, std::less<>> values;

  // Under the lock.
  std::map<std::string, std::string, std::less<>>::iterator Find(std::string_view name) {
    return std::find_if(values.begin(), values.end(),
                        [name](const auto& entry) { return secret_env_system::SameName(entry.first, name); });
  }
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
// part of the program, finds the secrets in the environment. On Windows,
// ShellExecute (the editor, the browser) takes no environment of its own, so
// this is what keeps them from those.
[[maybe_unused]] const bool g_sealed_at_start = (SealSecretVariables(), true);

}  // namespace

bool IsSecretVariable(std::string_view name) {
  return std::any_of(std::begin(kSecrets), std::end(kSecrets),
                     [name](std::string_view s) { return secret_env_system::SameName(s, name); });
}

void SealSecretVariables() {
  Store& store = Secrets();
  std::lock_guard<std::mutex> lock(store.mutex);
  for (std::string_view name : kSecrets) {
    const std::string key(name);
    std::string value;
    if (!secret_env_system::Take(key, value)) continue;
    std::string& held = store.values[key];
    Wipe(held);
    held = std::move(value);
  }
}

std::string SecretVariable(std::string_view name) {
  SealSecretVariables();
  Store& store = Secrets();
  std::lock_guard<std::mutex> lock(store.mutex);
  auto it = store.Find(name);
  return it == store.values.end() ? std::string() : it->second;
}

void ForgetSecretVariable(std::string_view name) {
  SealSecretVariables();
  Store& store = Secrets();
  std::lock_guard<std::mutex> lock(store.mutex);
  auto it = store.Find(name);
  if (it == store.values.end()) return;
  Wipe(it->second);
  store.values.erase(it);
}

}  // namespace vestrant::platform
