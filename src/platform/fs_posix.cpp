/*
 * Implements the file helpers on POSIX calls: queries built on stat, removals that count an absent
 * target as success, a size-limited read and a write that replaces a file in one step.
 * ReadFileChecked judges the descriptor it has opened rather than the path, and fills the caller's
 * string only once the whole file is in. WriteFileAtomic writes and syncs a temporary sibling,
 * renames it over the target, then syncs the directory that holds it.
 */
#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>

namespace vestrant::platform {

namespace {
// write may take fewer bytes than asked, so the loop moves on by what was taken until nothing is
// left. Empty input succeeds without a call.
bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Cuts at the last slash: "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".", so the
// result can be opened as a directory in these cases too.
std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}
}  // namespace

std::string_view PathSeparator() { return "/"; }
std::string_view NativeLineEnd() { return "\n"; }

bool PathExists(const std::string& path) {
  struct stat st;
  // stat follows links, so a link whose target is gone counts as absent.
  return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool StatFile(const std::string& path, FileStatus& out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out.size = static_cast<long long>(st.st_size);
  out.modified = static_cast<std::int64_t>(st.st_mtime);
  return true;
}

bool MakeDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  // mkdir fails on an existing name; that is a success only if the name is a directory. Missing
  // parents are not created.
  return IsDirectory(path);
}

bool RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  return errno == ENOENT;
}

bool RemoveEmptyDirectory(const std::string& path) {
  if (::rmdir(path.c_str()) == 0) return true;
  return errno == ENOENT;
}

bool ReadFileChecked(const std::string& path, std::string& out, std::size_t limit, bool follow_links,
                     ReadFailure* why) {
  ReadFailure failure = ReadFailure::kNone;
  const auto fail = [&](ReadFailure f) {
    if (why) *why = f;
    return false;
  };
  // Non-blocking, so a FIFO's open does not wait for a writer.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow_links ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return fail(ReadFailure::kNotFound);
    // With O_NOFOLLOW this means the last path component is a link; links among the parent
    // directories are still followed.
    if (errno == ELOOP) return fail(ReadFailure::kLink);
    return fail(ReadFailure::kOther);
  }
  struct stat st;
  // Asking the descriptor ties type and size to the file being read, even if the path is renamed
  // meanwhile.
  if (::fstat(fd, &st) != 0) {
    failure = ReadFailure::kOther;
  } else if (!S_ISREG(st.st_mode)) {
    failure = ReadFailure::kNotRegular;
  } else if (static_cast<unsigned long long>(st.st_size) > limit) {
    failure = ReadFailure::kTooLarge;
  }
  std::string data;
  char buf[65536];
  // A failed check skips the loop instead of returning, so the descriptor is closed on that path
  // too.
  while (failure == ReadFailure::kNone) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = ReadFailure::kOther;
      break;
    }
    if (n == 0) break;
    // Growing while read (or a size the system does not tell, as /proc's).
    if (data.size() + static_cast<std::size_t>(n) > limit) {
      failure = ReadFailure::kTooLarge;
      break;
    }
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (failure != ReadFailure::kNone) return fail(failure);
  if (why) *why = ReadFailure::kNone;
  // Assigned last: after any failure the caller's string is as it was.
  out = std::move(data);
  return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
  if (!detail::WriteFailureSeamAllows(path)) return false;
  static std::atomic<unsigned> counter{0};
  // The process id separates processes and the counter separates calls within one, as in
  // "a.ini.tmp-412-0". Being in the same directory keeps the rename within one file system, which
  // rename requires.
  std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  // Keep the mode of a file that is already there.
  mode_t mode = 0666;
  struct stat st;
  bool existed = ::stat(path.c_str(), &st) == 0;
  if (existed) mode = st.st_mode & 07777;
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, existed ? mode : 0666);
  if (fd < 0) return false;
  // The umask may have cleared bits of the mode given to open, so the old mode is set again
  // explicitly.
  if (existed) ::fchmod(fd, mode);
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dfd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The file is already replaced here, so failing to open or sync the directory does not turn the
  // result into a failure.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::vector<std::string> ListDirectory(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    names.push_back(std::move(name));
  }
  ::closedir(d);
  return names;
}

std::string ExecutableDirectory() {
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return ".";
  // readlink writes no terminating zero; the length comes from its return value.
  std::string exe(buf, static_cast<std::size_t>(n));
  return DirectoryOf(exe);
}

}  // namespace vestrant::platform
