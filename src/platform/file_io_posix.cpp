/*
 * Reads, writes, lists, renames and dates files through POSIX calls. Opening a file hands its
 * descriptor to the object, which counts the offset itself as reads, writes and seeks succeed and
 * keeps the latest failure translated from errno. Opening again closes the old descriptor first,
 * and the destructors release what is left. To replace a file durably, a caller writes a new one,
 * calls Sync and Close, and then RenameOver: the rename flushes the folder, not the content. The
 * path queries and the folder listing share one translation from stat.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/file_io.h"

namespace vestrant::platform {

namespace {

// A path that runs through something other than a folder (ENOTDIR) counts as not found, a
// read-only file system as denied access, and a quota or file-size limit as a full disk.
FileError ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return FileError::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileError::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FileError::kDiskFull;
    default:
      return FileError::kOther;
  }
}

FileInfo InfoFromStat(const struct stat& st) {
  FileInfo info;
  if (S_ISREG(st.st_mode)) {
    info.kind = FileInfo::Kind::kFile;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = FileInfo::Kind::kDirectory;
  } else {
    info.kind = FileInfo::Kind::kOther;
  }
  // Only a regular file reports a size; what st_size holds for a folder is up to the file system.
  info.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  info.mtime = static_cast<std::int64_t>(st.st_mtime);
  return info;
}

int Fd(std::intptr_t h) { return static_cast<int>(h); }

// The callers move position_ only after this succeeds, so a failed seek leaves their count where
// it was.
bool SeekTo(std::intptr_t handle, std::uint64_t offset, FileError& error) {
  if (::lseek(Fd(handle), static_cast<off_t>(offset), SEEK_SET) >= 0) return true;
  error = ErrorFromErrno(errno);
  return false;
}

// "a/b" gives "a", "/x" gives "/" and a bare "x" gives ".": the folder whose entry a rename
// changes.
std::string ParentOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

FileInfo InfoOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  return InfoFromStat(st);
}

FileInfo LinkInfoOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return {};
  // Only for a link does a second stat, which follows it, supply the target's kind, size and time.
  // A dangling link keeps size and time at 0.
  if (!S_ISLNK(st.st_mode)) return InfoFromStat(st);
  FileInfo info;
  struct stat target;
  if (::stat(path.c_str(), &target) == 0) {
    info = InfoFromStat(target);
  } else {
    info.kind = FileInfo::Kind::kOther;
  }
  info.link = true;
  return info;
}

bool ReadDirectoryEntries(const std::string& dir, std::vector<DirectoryEntry>& out) {
  out.clear();
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  const int dfd = ::dirfd(d);
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    DirectoryEntry entry;
    entry.name = std::move(name);
    struct stat st;
    // Looked up relative to the open folder, so the lookup stays with that folder even if its path
    // is renamed meanwhile. An entry that vanished after readdir named it is still listed, as
    // kOther.
    if (::fstatat(dfd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(st.st_mode)) {
        entry.info.link = true;
        struct stat target;
        if (::fstatat(dfd, entry.name.c_str(), &target, 0) == 0) {
          entry.info = InfoFromStat(target);
          // The assignment above replaced the whole struct, the link flag with it, so the flag is
          // set again.
          entry.info.link = true;
        } else {
          entry.info.kind = FileInfo::Kind::kOther;
        }
      } else {
        entry.info = InfoFromStat(st);
      }
    } else {
      entry.info.kind = FileInfo::Kind::kOther;
    }
    out.push_back(std::move(entry));
  }
  ::closedir(d);
  return true;
}

InputFile::InputFile() : handle_(-1) {}
InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& path) {
  Close();
  // Without waiting: a FIFO put under the name must not hold the reader up.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error_ = ErrorFromErrno(errno);
    return false;
  }
  struct stat st;
  // Asked of the descriptor, not the path, so the file checked is the one that will be read. A
  // folder opens read-only without error and is turned away here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error_ = FileError::kOther;
    return false;
  }
  handle_ = fd;
  position_ = 0;
  error_ = FileError::kNone;
  return true;
}

bool InputFile::OpenNoLinks(const std::string& path) {
  Close();
  // O_NONBLOCK: a FIFO put in place of the file must not hold the reader.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int e = errno;
    // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a link; links among
    // the folders above it are still followed.
    error_ = e == ELOOP ? FileError::kLink : ErrorFromErrno(e);
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error_ = FileError::kNotAFile;
    return false;
  }
  // The flag was needed for the open alone, so later reads go back to ordinary blocking mode.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  handle_ = fd;
  position_ = 0;
  error_ = FileError::kNone;
  return true;
}

// May return fewer bytes than asked before the end, so only 0 means the end. With no open file it
// returns -1 and leaves LastError as it was.
std::int64_t InputFile::Read(void* buffer, std::size_t size) {
  if (handle_ < 0) return -1;
  for (;;) {
    ssize_t n = ::read(Fd(handle_), buffer, size);
    if (n >= 0) {
      position_ += static_cast<std::uint64_t>(n);
      return n;
    }
    // A signal that came before any byte was read is no failure: the read starts again.
    if (errno == EINTR) continue;
    error_ = ErrorFromErrno(errno);
    return -1;
  }
}

bool InputFile::Seek(std::uint64_t offset) {
  if (handle_ < 0 || !SeekTo(handle_, offset, error_)) return false;
  position_ = offset;
  return true;
}

// Asks the system on each call, so the answer can change while another program writes to the file.
std::int64_t InputFile::Size() const {
  struct stat st;
  if (handle_ < 0 || ::fstat(Fd(handle_), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

void InputFile::Close() {
  if (handle_ >= 0) ::close(Fd(handle_));
  handle_ = -1;
}

OutputFile::OutputFile() : handle_(-1) {}
OutputFile::~OutputFile() {
  if (handle_ >= 0) ::close(Fd(handle_));
}

bool OutputFile::Create(const std::string& path) {
  if (handle_ >= 0) Close();
  // O_TRUNC empties an existing file in place, which keeps its permissions, and a link under the
  // name is followed, unlike in CreatePrivate. The umask narrows 0666 for a new file.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error_ = ErrorFromErrno(errno);
    return false;
  }
  handle_ = fd;
  path_ = path;
  position_ = 0;
  error_ = FileError::kNone;
  return true;
}

bool OutputFile::CreatePrivate(const std::string& path) {
  if (handle_ >= 0) Close();
  // unlink takes a link away, not its target; O_EXCL | O_NOFOLLOW then
  // refuses anything that appears under the name in between.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    error_ = ErrorFromErrno(errno);
    return false;
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error_ = ErrorFromErrno(errno);
    return false;
  }
  // The mode was narrowed by the umask only; make it exactly the owner's.
  ::fchmod(fd, 0600);
  handle_ = fd;
  path_ = path;
  position_ = 0;
  error_ = FileError::kNone;
  return true;
}

bool OutputFile::Write(const void* data, std::size_t size) {
  if (handle_ < 0) return false;
  // The seam judges the full size before the first byte goes out, so a refused write leaves the
  // file and position_ unchanged.
  if (!detail::DiskFullSeamAllows(path_, size)) {
    error_ = FileError::kDiskFull;
    return false;
  }
  const char* p = static_cast<const char*>(data);
  std::size_t left = size;
  // write may take less than offered. Of 100 bytes with a first result of 60, p moves on by 60 and
  // 40 are offered next. After a failure midway, position_ still counts the bytes that got
  // through.
  while (left > 0) {
    ssize_t n = ::write(Fd(handle_), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = ErrorFromErrno(errno);
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
    position_ += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool OutputFile::Seek(std::uint64_t offset) {
  if (handle_ < 0 || !SeekTo(handle_, offset, error_)) return false;
  position_ = offset;
  return true;
}

bool OutputFile::Sync() {
  if (handle_ < 0) return false;
  if (::fsync(Fd(handle_)) != 0) {
    error_ = ErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool OutputFile::Close() {
  if (handle_ < 0) return true;
  int rc = ::close(Fd(handle_));
  // Forgotten even when close failed, because the number may already belong to another open file
  // and must not be closed twice. The result matters: some file systems report a delayed write
  // error only at this point.
  handle_ = -1;
  if (rc != 0) {
    error_ = ErrorFromErrno(errno);
    return false;
  }
  return true;
}

// rename works within one file system and fails across two. The new name lives in the folder's
// entry, so the folder is synced afterwards; the result tells of the rename alone.
bool RenameOver(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  int dfd = ::open(ParentOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool MakeDirectories(const std::string& path, bool owner_only) {
  if (path.empty()) return false;
  const mode_t mode = owner_only ? 0700 : 0777;
  std::size_t pos = 0;
  for (;;) {
    // Starting at pos + 1 steps over a leading slash: "/a/b" tries "/a", then, with pos at npos,
    // the whole "/a/b". Levels that exist answer EEXIST and keep their mode.
    pos = path.find('/', pos + 1);
    const std::string part = path.substr(0, pos);
    if (!part.empty() && ::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
    if (pos == std::string::npos) break;
  }
  // EEXIST also comes from a plain file under the name, so the last level has to prove it is a
  // folder.
  return InfoOf(path).kind == FileInfo::Kind::kDirectory;
}

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

CalendarTime LocalCalendarTime(std::int64_t unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  if (!::localtime_r(&t, &tm)) return {};
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::int64_t UnixTimeNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Writes UTF-8, which can hold every code point, so "?" appears only for a lone surrogate, besides
// question marks in the text itself.
std::string NarrowFromUtf16(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i skips the second
      // half.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out.push_back('?');  // a lone surrogate
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // U+00E9 becomes C3 A9: its top bits, 3, go into the first byte and the low six, 0x29, into
      // the second. Longer forms add more six-bit bytes.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace vestrant::platform
