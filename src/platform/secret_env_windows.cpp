#include <windows.h>
#include <winternl.h>

#include <cstdlib>
#include <cwchar>

#include "base/bytes.h"
#include "platform/secret_env.h"
#include "platform/secret_env_system.h"

namespace vestrant::platform {

namespace {

// RTL_USER_PROCESS_PARAMETERS up to the environment block's address, which
// winternl.h leaves out; the fields before it are the same on every Windows
// since NT.
struct ProcessParametersHead {
  BYTE reserved1[16];
  PVOID reserved2[10];
  UNICODE_STRING image_path_name;
  UNICODE_STRING command_line;
  PVOID environment;
};

// The environment block the PEB points to: other processes read it there.
// The PEB's address is asked of ntdll rather than read through the TEB's
// segment register, which GCC's bounds check takes for a null pointer.
wchar_t* PebEnvironment() {
  using QueryCall = LONG(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  auto query = ntdll ? reinterpret_cast<QueryCall>(
                           reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtQueryInformationProcess")))
                     : nullptr;
  PROCESS_BASIC_INFORMATION info{};
  if (query == nullptr || query(::GetCurrentProcess(), ProcessBasicInformation, &info, sizeof info, nullptr) != 0) {
    return nullptr;
  }
  const PEB* peb = info.PebBaseAddress;
  if (peb == nullptr || peb->ProcessParameters == nullptr) return nullptr;
  return static_cast<wchar_t*>(reinterpret_cast<const ProcessParametersHead*>(peb->ProcessParameters)->environment);
}

bool LowerEqual(wchar_t a, char b) {
  auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  return lower(static_cast<unsigned>(a)) == lower(static_cast<unsigned char>(b));
}

// Whether `entry` ("NAME=value") names `name`, as Windows compares names.
bool EntryNames(const wchar_t* entry, std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (entry[i] == L'\0' || !LowerEqual(entry[i], name[i])) return false;
  }
  return entry[name.size()] == L'=';
}

// The value of every `name` entry of the PEB's block, overwritten in place
// with as many filler characters: the block keeps its shape, and removing
// the entry afterwards (which moves what follows over it and leaves the old
// end behind) leaves none of the secret.
void FillInPebBlock(std::string_view name) {
  wchar_t* p = PebEnvironment();
  if (p == nullptr) return;
  // The lock the system's own environment calls take.
  using PebLockCall = void(NTAPI*)();
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const auto acquire =
      reinterpret_cast<PebLockCall>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlAcquirePebLock")));
  const auto release =
      reinterpret_cast<PebLockCall>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlReleasePebLock")));
  if (acquire && release) acquire();
  while (*p != L'\0') {
    const std::size_t length = std::wcslen(p);
    // "=C:=C:\dir" and the like: a name that starts with "=".
    if (p[0] != L'=' && EntryNames(p, name)) {
      for (volatile wchar_t* v = p + name.size() + 1; *v != L'\0'; ++v) *v = L'*';
    }
    p += length + 1;
  }
  if (acquire && release) release();
}

// The C runtime's copies ("NAME=value" strings of its own), cleared in place
// before it drops them: only the value, so that it still finds the entry.
void ClearRuntimeCopies(std::string_view name) {
  if (_environ != nullptr) {
    for (char** e = _environ; *e != nullptr; ++e) {
      if (!EqualsIgnoreCaseAscii(std::string_view(*e).substr(0, name.size()), name) || (*e)[name.size()] != '=') {
        continue;
      }
      for (volatile char* v = *e + name.size() + 1; *v != '\0'; ++v) *v = '\0';
    }
  }
  if (_wenviron != nullptr) {
    for (wchar_t** e = _wenviron; *e != nullptr; ++e) {
      if (!EntryNames(*e, name)) continue;
      for (volatile wchar_t* v = *e + name.size() + 1; *v != L'\0'; ++v) *v = L'\0';
    }
  }
}

}  // namespace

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
  // Removing a variable leaves its bytes behind, in the block the PEB points
  // to (any process that may read this one's memory reads the environment
  // there) and in the C runtime's strings: they are overwritten first.
  ClearRuntimeCopies(name);
  FillInPebBlock(name);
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
