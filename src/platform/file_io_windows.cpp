/*
 * Reads, writes, lists, renames and dates files through the narrow-character Win32 calls. A file
 * object stores its handle as an integer, counts the offset itself as reads, writes and seeks
 * succeed, and keeps the latest failure translated from GetLastError. Path lookups and the folder
 * listing share one translation from file attributes. To replace a file durably, a caller writes a
 * new one, calls Sync and Close, and then RenameOver; the Close has to come first, since the
 * output handle does not share deletion and the rename would be refused while it is open.
 */
#include <windows.h>

#include <ctime>

#include "platform/file_io.h"

namespace vestrant::platform {

namespace {

HANDLE H(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
std::intptr_t Id(HANDLE h) { return reinterpret_cast<std::intptr_t>(h); }
// CreateFile reports failure with this value and not with null, so 0 would be the wrong mark for
// "nothing open".
const std::intptr_t kNoHandle = Id(INVALID_HANDLE_VALUE);

// A file that another program holds locked or unshared counts as denied access, and a name Windows
// cannot accept as not found.
FileError ErrorFromLast(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return FileError::kNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return FileError::kAccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case 1295:  // ERROR_DISK_QUOTA_EXCEEDED, which mingw's headers lack
      return FileError::kDiskFull;
    default:
      return FileError::kOther;
  }
}

std::int64_t UnixFromFileTime(const FILETIME& ft) {
  ULARGE_INTEGER u;
  u.LowPart = ft.dwLowDateTime;
  u.HighPart = ft.dwHighDateTime;
  // 100 ns steps since 1601-01-01.
  return static_cast<std::int64_t>(u.QuadPart / 10000000ULL) - 11644473600LL;
}

FileInfo InfoFromAttributes(DWORD attrs, DWORD size_high, DWORD size_low, const FILETIME& written) {
  FileInfo info;
  info.link = (attrs & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // Tested first, so a link to a folder, which carries this bit as well, is a kDirectory with
  // `link` set.
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) {
    info.kind = FileInfo::Kind::kDirectory;
  } else if (attrs & FILE_ATTRIBUTE_DEVICE) {
    info.kind = FileInfo::Kind::kOther;
  } else {
    info.kind = FileInfo::Kind::kFile;
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined. A high half of
    // 1 and a low half of 0 make 4 GiB.
    info.size = (static_cast<std::uint64_t>(size_high) << 32) | size_low;
  }
  info.mtime = UnixFromFileTime(written);
  return info;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool SeekTo(std::intptr_t handle, std::uint64_t offset, FileError& error) {
  LARGE_INTEGER to;
  // The move counts from the start of the file, so an offset of 2^63 or more turns negative here
  // and is refused by the system.
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (::SetFilePointerEx(H(handle), to, nullptr, FILE_BEGIN)) return true;
  error = ErrorFromLast(::GetLastError());
  return false;
}

}  // namespace

FileInfo InfoOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return {};
  FileInfo info =
      InfoFromAttributes(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
  info.link = false;
  return info;
}

FileInfo LinkInfoOf(const std::string& path) {
  // The attributes of a reparse point are its own: nothing is followed.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return {};
  return InfoFromAttributes(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
}

bool ReadDirectoryEntries(const std::string& dir, std::vector<DirectoryEntry>& out) {
  out.clear();
  std::string pattern = dir;
  // "C:\w" becomes "C:\w\*", "C:\w\" gets no second separator, and an empty `dir` searches "*",
  // the current folder.
  if (!pattern.empty() && !IsSeparator(pattern.back())) pattern.push_back('\\');
  pattern.push_back('*');
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA(pattern.c_str(), &data);
  // The root of an empty drive has no "." or ".." and answers "file not found": that is a readable
  // folder without entries. A missing folder answers "path not found" and gives false.
  if (find == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    std::string name = data.cFileName;
    // In a do-while loop, continue goes to the condition, so FindNextFile still moves on to the
    // next entry.
    if (name == "." || name == "..") continue;
    DirectoryEntry entry;
    entry.name = std::move(name);
    // The search result already carries the attributes, so no entry is opened or looked up again.
    entry.info = InfoFromAttributes(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
    out.push_back(std::move(entry));
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
  return true;
}

InputFile::InputFile() : handle_(kNoHandle) {}
InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& path) {
  Close();
  // Without FILE_SHARE_WRITE this open would fail while another program has the file open for
  // writing. FILE_SHARE_DELETE lets others rename or delete it during the read.
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error_ = ErrorFromLast(::GetLastError());
    return false;
  }
  // A file on a disk only: a pipe or a device under the name is refused.
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    error_ = FileError::kOther;
    return false;
  }
  handle_ = Id(h);
  position_ = 0;
  error_ = FileError::kNone;
  return true;
}

bool InputFile::OpenNoLinks(const std::string& path) {
  Close();
  // FILE_FLAG_OPEN_REPARSE_POINT opens a symbolic link or junction itself,
  // which the check below then refuses.
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error_ = ErrorFromLast(::GetLastError());
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  FileError refused = FileError::kNone;
  // Asked of the open handle, not the path, so what is checked is what will be read. The reparse
  // bit is tested before the folder bit: an entry with both is reported as kLink.
  if (!::GetFileInformationByHandle(h, &info) || ::GetFileType(h) != FILE_TYPE_DISK) {
    refused = FileError::kNotAFile;
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    refused = FileError::kLink;
  } else if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
    refused = FileError::kNotAFile;
  }
  if (refused != FileError::kNone) {
    ::CloseHandle(h);
    error_ = refused;
    return false;
  }
  handle_ = Id(h);
  position_ = 0;
  error_ = FileError::kNone;
  return true;
}

std::int64_t InputFile::Read(void* buffer, std::size_t size) {
  if (handle_ == kNoHandle) return -1;
  // ReadFile counts in 32 bits. Without the cap, a size of exactly 4 GiB would be cast to 0 and
  // look like the end of the file. One call returns 1 GiB at most, so callers must go on until 0.
  DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!::ReadFile(H(handle_), buffer, want, &got, nullptr)) {
    error_ = ErrorFromLast(::GetLastError());
    return -1;
  }
  position_ += got;
  return got;
}

bool InputFile::Seek(std::uint64_t offset) {
  if (handle_ == kNoHandle || !SeekTo(handle_, offset, error_)) return false;
  position_ = offset;
  return true;
}

std::int64_t InputFile::Size() const {
  LARGE_INTEGER size;
  if (handle_ == kNoHandle || !::GetFileSizeEx(H(handle_), &size)) return -1;
  return size.QuadPart;
}

void InputFile::Close() {
  if (handle_ != kNoHandle) ::CloseHandle(H(handle_));
  handle_ = kNoHandle;
}

OutputFile::OutputFile() : handle_(kNoHandle) {}
OutputFile::~OutputFile() {
  if (handle_ != kNoHandle) ::CloseHandle(H(handle_));
}

bool OutputFile::Create(const std::string& path) {
  if (handle_ != kNoHandle) Close();
  // While this handle is open, others may read the file but not write, rename or delete it.
  // CREATE_ALWAYS empties a file that is already there.
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error_ = ErrorFromLast(::GetLastError());
    return false;
  }
  handle_ = Id(h);
  path_ = path;
  position_ = 0;
  error_ = FileError::kNone;
  return true;
}

bool OutputFile::CreatePrivate(const std::string& path) {
  if (handle_ != kNoHandle) Close();
  // DeleteFile takes a symbolic link away, not its target; CREATE_NEW then
  // refuses whatever appears under the name in between. No security
  // attributes: the file gets the folder's permissions.
  if (!::DeleteFileA(path.c_str())) {
    const DWORD e = ::GetLastError();
    // Nothing to delete is the usual case. Any other reason, such as a file in use, stops here
    // before anything is created.
    if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND) {
      error_ = ErrorFromLast(e);
      return false;
    }
  }
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error_ = ErrorFromLast(::GetLastError());
    return false;
  }
  handle_ = Id(h);
  path_ = path;
  position_ = 0;
  error_ = FileError::kNone;
  return true;
}

bool OutputFile::Write(const void* data, std::size_t size) {
  if (handle_ == kNoHandle) return false;
  // Judged for the full size before the first part goes out, so a refusal writes nothing.
  if (!detail::DiskFullSeamAllows(path_, size)) {
    error_ = FileError::kDiskFull;
    return false;
  }
  const char* p = static_cast<const char*>(data);
  std::size_t left = size;
  while (left > 0) {
    // WriteFile also counts in 32 bits: 2.5 GiB goes out as 1, 1 and 0.5 GiB. A success that wrote
    // 0 bytes is treated as a failure, since the loop would otherwise never end.
    DWORD part = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!::WriteFile(H(handle_), p, part, &written, nullptr) || written == 0) {
      error_ = ErrorFromLast(::GetLastError());
      if (error_ == FileError::kNone) error_ = FileError::kOther;
      return false;
    }
    p += written;
    left -= written;
    position_ += written;
  }
  return true;
}

bool OutputFile::Seek(std::uint64_t offset) {
  if (handle_ == kNoHandle || !SeekTo(handle_, offset, error_)) return false;
  position_ = offset;
  return true;
}

bool OutputFile::Sync() {
  if (handle_ == kNoHandle) return false;
  // FlushFileBuffers needs a handle with write access, which both creating methods ask for.
  if (!::FlushFileBuffers(H(handle_))) {
    error_ = ErrorFromLast(::GetLastError());
    return false;
  }
  return true;
}

bool OutputFile::Close() {
  if (handle_ == kNoHandle) return true;
  bool ok = ::CloseHandle(H(handle_)) != 0;
  handle_ = kNoHandle;
  if (!ok) error_ = ErrorFromLast(::GetLastError());
  return ok;
}

bool RenameOver(const std::string& from, const std::string& to) {
  // MOVEFILE_WRITE_THROUGH makes the call wait until the move is on the disk.
  // MOVEFILE_COPY_ALLOWED is left out, so a move to another volume fails instead of becoming a
  // copy, which would not be one step.
  return ::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// The new folders inherit their parent's permissions, owner_only or not.
bool MakeDirectories(const std::string& path, bool /*owner_only*/) {
  if (path.empty()) return false;
  // The root that cannot be created: "C:\" or "\\server\share\".
  std::size_t start = 0;
  // For "C:\a\b" the search starts behind the drive and tries "C:\a", then "C:\a\b".
  if (path.size() >= 2 && path[1] == ':') {
    start = 2;
  } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    std::size_t server = path.find_first_of("\\/", 2);
    std::size_t share = server == std::string::npos ? std::string::npos : path.find_first_of("\\/", server + 1);
    // With no separator after the share name there is nothing below the share to create, so the
    // path can only be checked.
    if (share == std::string::npos) return InfoOf(path).kind == FileInfo::Kind::kDirectory;
    start = share;
  }
  std::size_t pos = start;
  for (;;) {
    pos = path.find_first_of("\\/", pos + 1);
    const std::string part = path.substr(0, pos);
    // Doubled or trailing separators yield parts that end in one; these are skipped. An existing
    // folder may answer "access denied" instead of "already exists", so both pass here, and a
    // folder that is really missing shows up at the next level or in the final check.
    if (part.size() > start && !IsSeparator(part.back()) && !::CreateDirectoryA(part.c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_ACCESS_DENIED) {
      return false;
    }
    if (pos == std::string::npos) break;
  }
  return InfoOf(path).kind == FileInfo::Kind::kDirectory;
}

bool IsAbsolutePath(std::string_view path) {
  // "C:x" without the separator depends on the drive's current folder, so it is not absolute.
  if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) return true;
  return !path.empty() && IsSeparator(path[0]);
}

CalendarTime LocalCalendarTime(std::int64_t unix_seconds) {
  __time64_t t = static_cast<__time64_t>(unix_seconds);
  std::tm tm{};
  // On failure the defaults of CalendarTime come back: 1970-01-01, 00:00:00.
  if (::_localtime64_s(&tm, &t) != 0) return {};
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::int64_t UnixTimeNow() { return static_cast<std::int64_t>(::_time64(nullptr)); }

std::string NarrowFromUtf16(std::u16string_view text) {
  // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered before the
  // call.
  if (text.empty()) return {};
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.data());
  // This first call only measures. n counts bytes, which can exceed the number of UTF-16 units in
  // a multi-byte code page, and includes no terminator because the length is given.
  int n = ::WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string(text.size(), '?');
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace vestrant::platform
