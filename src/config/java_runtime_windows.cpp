// The Java runtime as the JavaSoft registry keys name it. On 64-bit Windows
// a 64-bit runtime registers itself only in the 64-bit view and a 32-bit one
// only in the 32-bit view; both builds read both views and take the newest
// 64-bit runtime.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "config/java_runtime.h"
#include "config/java_version.h"

namespace vestrant {

namespace {

constexpr const char* kJreKey = "SOFTWARE\\JavaSoft\\Java Runtime Environment";
// Where Java 9 and later register themselves instead.
constexpr const char* kJdkKey = "SOFTWARE\\JavaSoft\\JDK";
constexpr const char* kJre9Key = "SOFTWARE\\JavaSoft\\JRE";
constexpr DWORD kValueBufferSize = 1024;
// KEY_QUERY_VALUE | KEY_WOW64_64KEY.
constexpr REGSAM kQuery64 = 0x101;

// Functions that older Windows versions lack are looked up when needed, so
// that the program still starts there.
template <typename Fn>
Fn Lookup(HMODULE module, const char* name) {
  Fn fn = nullptr;
  if (!module) return fn;
  FARPROC proc = ::GetProcAddress(module, name);
  static_assert(sizeof fn == sizeof proc);
  std::memcpy(&fn, &proc, sizeof fn);
  return fn;
}

using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
using DisableRedirectionFn = BOOL(WINAPI*)(PVOID*);
using RevertRedirectionFn = BOOL(WINAPI*)(PVOID);
using ReflectionKeyFn = LONG(WINAPI*)(HKEY);

HKEY RootKey(std::string_view name) {
  const std::string upper = [&] {
    std::string s(TrimSpaces(name));
    for (char& c : s) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
  }();
  if (upper == "HKEY_CLASSES_ROOT") return HKEY_CLASSES_ROOT;
  if (upper == "HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
  if (upper == "HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
  if (upper == "HKEY_USERS") return HKEY_USERS;
  if (upper == "HKEY_CURRENT_CONFIG") return HKEY_CURRENT_CONFIG;
  return nullptr;
}

// The value as text up to its first NUL; empty when it cannot be read.
std::string QueryString(HKEY key, const std::string& value) {
  char buffer[kValueBufferSize + 1] = {};
  DWORD size = kValueBufferSize;
  if (::RegQueryValueExA(key, value.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  return std::string(buffer, ::strnlen(buffer, kValueBufferSize));
}

// A 64-bit manager's ordinary view is the 64-bit one; a 32-bit runtime is
// only in the 32-bit view.
std::string ReadRegistryStringWow32(std::string_view root, std::string_view key, std::string_view value) {
  HKEY root_key = RootKey(root);
  if (!root_key) return {};
  HKEY opened = nullptr;
  if (::RegOpenKeyExA(root_key, std::string(key).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &opened) !=
      ERROR_SUCCESS) {
    return {};
  }
  std::string result = QueryString(opened, std::string(value));
  ::RegCloseKey(opened);
  return result;
}

using Reader = std::string (*)(std::string_view, std::string_view, std::string_view);

// "CurrentVersion" of the key, then "JavaHome" of that version's subkey,
// both through one reader; false when the version is blank.
bool ReadRuntime(Reader read, const char* key, std::string& version, std::string& home) {
  version = read("HKEY_LOCAL_MACHINE", key, "CurrentVersion");
  if (TrimSpaces(version).empty()) return false;
  home = read("HKEY_LOCAL_MACHINE", std::string(key) + "\\" + version, "JavaHome");
  return true;
}

// The names of the key's subkeys (one per installed version) in one view of
// the registry (`view`: 0, KEY_WOW64_64KEY or KEY_WOW64_32KEY).
std::vector<std::string> Subkeys(REGSAM view, const char* key) {
  std::vector<std::string> names;
  HKEY opened = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ENUMERATE_SUB_KEYS | view, &opened) != ERROR_SUCCESS) {
    return names;
  }
  // Only so many: a registry that lists thousands holds no real runtimes.
  for (DWORD i = 0; i < 256; ++i) {
    char name[256] = {};
    DWORD size = sizeof name;
    if (::RegEnumKeyExA(opened, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  ::RegCloseKey(opened);
  return names;
}

std::string ValueInView(REGSAM view, const std::string& key, const char* value) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS) return {};
  std::string result = QueryString(opened, value);
  ::RegCloseKey(opened);
  return result;
}

HMODULE Kernel32() { return ::GetModuleHandleA("kernel32.dll"); }
HMODULE Advapi32() { return ::GetModuleHandleA("advapi32.dll"); }

}  // namespace

std::string_view JavaLauncherName() { return "javaw.exe"; }

bool IsWow64() {
  char system_dir[256] = {};
  const UINT length = ::GetSystemDirectoryA(system_dir, sizeof system_dir);
  HMODULE module = nullptr;
  if (length > 0 && length < sizeof system_dir) {
    module = ::LoadLibraryA((std::string(system_dir) + "\\kernel32.dll").c_str());
  }
  if (!module) module = ::LoadLibraryA("kernel32.dll");
  if (!module) return false;
  bool result = false;
  if (auto is_wow64_process = Lookup<IsWow64ProcessFn>(module, "IsWow64Process")) {
    BOOL flag = FALSE;
    result = is_wow64_process(::GetCurrentProcess(), &flag) && flag;
  }
  ::FreeLibrary(module);
  return result;
}

std::string ReadRegistryString64(std::string_view root, std::string_view key, std::string_view value) {
  HKEY root_key = RootKey(root);
  if (!root_key) return {};

  auto disable_redirection = Lookup<DisableRedirectionFn>(Kernel32(), "Wow64DisableWow64FsRedirection");
  auto revert_redirection = Lookup<RevertRedirectionFn>(Kernel32(), "Wow64RevertWow64FsRedirection");
  PVOID old_redirection = nullptr;
  if (!disable_redirection || !revert_redirection || !disable_redirection(&old_redirection)) return {};

  std::string result;
  HKEY opened = nullptr;
  if (::RegOpenKeyExA(root_key, std::string(key).c_str(), 0, kQuery64, &opened) == ERROR_SUCCESS) {
    auto disable_reflection = Lookup<ReflectionKeyFn>(Advapi32(), "RegDisableReflectionKey");
    auto enable_reflection = Lookup<ReflectionKeyFn>(Advapi32(), "RegEnableReflectionKey");
    if (disable_reflection) disable_reflection(opened);
    result = QueryString(opened, std::string(value));
    if (enable_reflection) enable_reflection(opened);
    ::RegCloseKey(opened);
  }
  revert_redirection(old_redirection);
  return result;
}

std::string ReadRegistryString32(std::string_view root, std::string_view key, std::string_view value) {
  HKEY root_key = RootKey(root);
  if (!root_key) return {};
  HKEY opened = nullptr;
  if (::RegOpenKeyExA(root_key, std::string(key).c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return {};
  std::string result = QueryString(opened, std::string(value));
  ::RegCloseKey(opened);
  return result;
}

JavaRuntimeInfo DetectJavaRuntime() {
  struct View {
    Reader read;
    bool is_64bit;
  };
  std::vector<View> views;
  if (sizeof(void*) == 8) {
    views = {{ReadRegistryString32, true}, {ReadRegistryStringWow32, false}};
  } else if (IsWow64()) {
    views = {{ReadRegistryString64, true}, {ReadRegistryString32, false}};
  } else {
    views = {{ReadRegistryString32, false}};
  }
  std::vector<JavaCandidate> candidates;
  for (const View& view : views) {
    for (const char* key : {kJreKey, kJdkKey, kJre9Key}) {
      JavaCandidate c;
      c.is_64bit = view.is_64bit;
      if (ReadRuntime(view.read, key, c.version, c.home)) candidates.push_back(std::move(c));
    }
  }
  const std::optional<std::size_t> chosen = ChooseJavaRuntime(candidates);
  if (!chosen) return {};
  JavaRuntimeInfo info;
  info.version = std::move(candidates[*chosen].version);
  info.binDir = candidates[*chosen].home + "\\bin\\";
  return info;
}

std::vector<JavaRuntimeInfo> DetectJavaRuntimes() {
  struct View {
    REGSAM flag;
    bool is_64bit;
  };
  std::vector<View> views;
  if (sizeof(void*) == 8 || IsWow64()) {
    views = {{KEY_WOW64_64KEY, true}, {KEY_WOW64_32KEY, false}};
  } else {
    views = {{0, false}};
  }
  struct Found {
    JavaRuntimeInfo info;
    bool is_64bit;
  };
  std::vector<Found> found;
  for (const View& view : views) {
    for (const char* key : {kJreKey, kJdkKey, kJre9Key}) {
      for (const std::string& version : Subkeys(view.flag, key)) {
        const std::string home = ValueInView(view.flag, std::string(key) + "\\" + version, "JavaHome");
        if (TrimSpaces(version).empty() || TrimSpaces(home).empty()) continue;
        const std::string bin = home + "\\bin\\";
        // "1.8" and "1.8.0_392" name the same home: the longer name is kept.
        bool known = false;
        for (Found& f : found) {
          if (f.info.binDir != bin) continue;
          known = true;
          if (version.size() > f.info.version.size()) f.info.version = version;
        }
        if (!known) found.push_back({{version, bin}, view.is_64bit});
      }
    }
  }
  std::vector<JavaRuntimeInfo> out;
  for (const Found& f : found) {
    bool has_64bit_twin = false;
    for (const Found& g : found) {
      has_64bit_twin = has_64bit_twin || (!f.is_64bit && g.is_64bit &&
                                          JavaFeatureVersion(g.info.version) == JavaFeatureVersion(f.info.version));
    }
    if (!has_64bit_twin) out.push_back(f.info);
  }
  return out;
}

}  // namespace vestrant
