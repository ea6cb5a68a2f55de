/*
 * Implements the same file helpers on the narrow-character Win32 calls. Queries read attributes by
 * path, while ReadFileChecked opens the file first and judges the handle. WriteFileAtomic fills
 * and flushes a temporary sibling, closes it, and only then moves it over the target, retrying for
 * a while if another process holds the file. Helpers report failure through return values, and
 * several read GetLastError straight after the failing call, before another call can change it.
 */
#include "platform/fs.h"

#include <windows.h>

#include <atomic>

namespace vestrant::platform {

namespace {
DWORD Attributes(const std::string& path) { return ::GetFileAttributesA(path.c_str()); }

// Sole owner of a file handle, closed at the end of its scope. The empty state is
// INVALID_HANDLE_VALUE, which is what CreateFileA returns on failure; a null handle would count as
// valid.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return h_; }
  // Callable before the destructor, so that a writer can see whether closing succeeded. Clearing
  // the handle makes a second call a harmless true instead of a double close.
  bool Close() {
    if (!Valid()) return true;
    bool ok = ::CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

bool WriteAll(HANDLE h, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // WriteFile takes a 32-bit count, so larger data goes in pieces of at most 1 GiB: 2.5 GiB is
    // written as 1, 1 and 0.5.
    DWORD part = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD written = 0;
    // Zero bytes written without an error would otherwise repeat the loop forever.
    if (!::WriteFile(h, p, part, &written, nullptr) || written == 0) return false;
    p += written;
    left -= written;
  }
  return true;
}

// Windows accepts both separators, so the later of either kind counts.
std::size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

// An editor or a virus scanner that holds the file open for a moment: the
// rename is tried again for this long before the save counts as failed.
constexpr ULONGLONG kReplaceRetryMs = 2000;
// With this step the limit of 2000 ms allows about 40 tries.
constexpr DWORD kReplaceRetryStepMs = 50;

// Errors that may pass once another process lets go of the file. Access denied can also be
// permanent; then the retries simply run out.
bool HeldByAnother(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

bool ReplaceWithRetry(const std::string& tmp, const std::string& path) {
  const ULONGLONG deadline = ::GetTickCount64() + kReplaceRetryMs;
  for (;;) {
    if (::MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    // The deadline is looked at only after a failed move, so at least one attempt is made. An
    // error of another kind ends the loop at once.
    if (!HeldByAnother(::GetLastError()) || ::GetTickCount64() >= deadline) return false;
    ::Sleep(kReplaceRetryStepMs);
  }
}
}  // namespace

std::string_view PathSeparator() { return "\\"; }
std::string_view NativeLineEnd() { return "\r\n"; }

bool PathExists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsRegularFile(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool StatFile(const std::string& path, FileStatus& out) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return false;
  // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301. The widening has to
  // come before the shift, which would otherwise exceed the 32-bit type.
  out.size = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  ULARGE_INTEGER t;
  // Copied by halves because a FILETIME is not guaranteed the alignment of a 64-bit integer.
  t.LowPart = data.ftLastWriteTime.dwLowDateTime;
  t.HighPart = data.ftLastWriteTime.dwHighDateTime;
  // 100 ns steps since 1601 to seconds since 1970.
  out.modified = static_cast<std::int64_t>(t.QuadPart / 10000000ULL) - 11644473600LL;
  return true;
}

bool MakeDirectory(const std::string& path) {
  if (::CreateDirectoryA(path.c_str(), nullptr)) return true;
  // An already existing directory counts as success, a file of that name does not.
  return IsDirectory(path);
}

bool RemoveFile(const std::string& path) {
  if (::DeleteFileA(path.c_str())) return true;
  DWORD e = ::GetLastError();
  // The first code means the name is absent, the second that a directory on the way to it is;
  // either way there is nothing left to remove.
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
}

bool RemoveEmptyDirectory(const std::string& path) {
  if (::RemoveDirectoryA(path.c_str())) return true;
  DWORD e = ::GetLastError();
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
}

bool ReadFileChecked(const std::string& path, std::string& out, std::size_t limit, bool follow_links,
                     ReadFailure* why) {
  const auto fail = [&](ReadFailure f) {
    if (why) *why = f;
    return false;
  };
  // Others may keep the file open for writing (the server does with its
  // logs). Without following, the reparse point itself is opened, and refused.
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  Handle h(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, flags, nullptr));
  if (!h.Valid()) {
    const DWORD e = ::GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return fail(ReadFailure::kNotFound);
    return fail(ReadFailure::kOther);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h.Get(), &info)) return fail(ReadFailure::kOther);
  // Tested before the directory check, so that an unfollowed link to a directory is reported as a
  // link.
  if (!follow_links && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return fail(ReadFailure::kLink);
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || ::GetFileType(h.Get()) != FILE_TYPE_DISK) {
    return fail(ReadFailure::kNotRegular);
  }
  const unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // Refuses a large file before reading any of it; the loop below still counts, because the file
  // may grow meanwhile.
  if (size > limit) return fail(ReadFailure::kTooLarge);
  std::string data;
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(h.Get(), buf, sizeof buf, &n, nullptr)) return fail(ReadFailure::kOther);
    if (n == 0) break;
    if (data.size() + n > limit) return fail(ReadFailure::kTooLarge);
    data.append(buf, n);
  }
  if (why) *why = ReadFailure::kNone;
  // Reached only after a complete read, so a failure leaves the caller's string unchanged.
  out = std::move(data);
  return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
  if (!detail::WriteFailureSeamAllows(path)) return false;
  static std::atomic<unsigned> counter{0};
  // Process id and counter keep parallel writers, in this process or others, off each other's
  // temporary file.
  const std::string tmp = path + ".tmp-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++);
  // A read-only or hidden file keeps those attributes; the new one gets them too.
  DWORD old = Attributes(path);
  DWORD attrs = FILE_ATTRIBUTE_NORMAL;
  if (old != INVALID_FILE_ATTRIBUTES) {
    if (old & FILE_ATTRIBUTE_DIRECTORY) return false;
    if (old & FILE_ATTRIBUTE_READONLY) return false;  // the user protected it
    // Only these three bits carry over: a hidden system file yields just the hidden bit. If none
    // is left, FILE_ATTRIBUTE_NORMAL stands in, as it is valid only alone.
    attrs = old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (attrs == 0) attrs = FILE_ATTRIBUTE_NORMAL;
  }
  bool ok;
  {
    // Opened without sharing, so nobody else can open the half-written file. The enclosing block
    // ends the handle's life before the move, which this open handle would block.
    Handle h(::CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attrs, nullptr));
    if (!h.Valid()) return false;
    // Flushed before the move, so that the target name does not come to stand for data still in
    // the cache.
    ok = WriteAll(h.Get(), bytes) && ::FlushFileBuffers(h.Get());
    if (!h.Close()) ok = false;
  }
  if (ok) ok = ReplaceWithRetry(tmp, path);
  if (!ok) {
    ::DeleteFileA(tmp.c_str());
    return false;
  }
  return true;
}

std::vector<std::string> ListDirectory(const std::string& dir) {
  std::vector<std::string> names;
  std::string pattern = dir;
  // "C:\a" becomes "C:\a\*" and "C:\a\" gets no second backslash. An empty name gives "*", which
  // lists the current directory.
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern.push_back('\\');
  pattern.push_back('*');
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = data.cFileName;
    // In a do-while loop, continue jumps to the condition, so the next entry is still fetched.
    if (name == "." || name == "..") continue;
    names.push_back(std::move(name));
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
  return names;
}

std::string ExecutableDirectory() {
  std::string buf(MAX_PATH, '\0');
  for (;;) {
    DWORD n = ::GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return ".";
    // When the name fits, the result is its length without the terminator and so below the buffer
    // size; a result equal to the size means it was cut.
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);  // the name was cut short
  }
  std::size_t sep = LastSeparator(buf);
  if (sep == std::string::npos) return ".";
  return buf.substr(0, sep);
}

}  // namespace vestrant::platform
