#include <windows.h>

#include "platform/run_lock.h"

namespace vestrant::platform {

std::unique_ptr<RunDirLock> RunDirLock::TryTake(const std::string& path, Result& result) {
  result = Result::kFailed;
  // Not inherited (the server must not keep it); a reparse point is opened
  // itself, and refused.
  HANDLE h =
      ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      ::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    return nullptr;
  }
  OVERLAPPED at{};
  if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    if (::GetLastError() == ERROR_LOCK_VIOLATION) result = Result::kHeld;
    ::CloseHandle(h);
    return nullptr;
  }
  result = Result::kTaken;
  return std::unique_ptr<RunDirLock>(new RunDirLock(reinterpret_cast<std::intptr_t>(h)));
}

RunDirLock::~RunDirLock() { ::CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

}  // namespace vestrant::platform
