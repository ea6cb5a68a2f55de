#include "platform/process_tree_windows.h"

#include <tlhelp32.h>

#include <utility>

namespace vestrant::platform {

std::uint64_t CreationTime(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// Every process started, directly or further down, by `root`. A parent id
// may belong to an earlier process that had the same id: a process created
// before its supposed parent is not its child.
std::vector<DWORD> Descendants(DWORD root, std::uint64_t root_created) {
  std::vector<DWORD> found;
  HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return found;
  std::vector<PROCESSENTRY32> all;
  PROCESSENTRY32 e;
  e.dwSize = sizeof e;
  for (BOOL more = ::Process32First(snap, &e); more; more = ::Process32Next(snap, &e)) all.push_back(e);
  ::CloseHandle(snap);

  std::vector<std::pair<DWORD, std::uint64_t>> parents = {{root, root_created}};
  for (std::size_t i = 0; i < parents.size(); ++i) {
    for (const PROCESSENTRY32& p : all) {
      if (p.th32ParentProcessID != parents[i].first || p.th32ProcessID == parents[i].first) continue;
      HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, p.th32ProcessID);
      if (!h) continue;
      std::uint64_t created = CreationTime(h);
      ::CloseHandle(h);
      if (created < parents[i].second) continue;
      bool seen = false;
      for (DWORD d : found) seen = seen || d == p.th32ProcessID;
      if (seen) continue;
      found.push_back(p.th32ProcessID);
      parents.push_back({p.th32ProcessID, created});
    }
  }
  return found;
}

}  // namespace vestrant::platform
