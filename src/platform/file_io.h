#pragma once
// Files read and written piece by piece, folder trees, durable renames and
// calendar times: what copying a whole world into an archive needs. Paths are
// byte strings in the system's narrow code page.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vestrant::platform {

enum class FileError { kNone, kNotFound, kAccessDenied, kDiskFull, kLink, kNotAFile, kOther };

struct FileInfo {
  enum class Kind { kMissing, kFile, kDirectory, kOther };
  Kind kind = Kind::kMissing;
  // The entry is a symbolic link (or another kind of reparse point).
  bool link = false;
  std::uint64_t size = 0;
  // Last change, seconds since 1970-01-01 UTC.
  std::int64_t mtime = 0;
};

// What the path names, links followed.
FileInfo InfoOf(const std::string& path);
// The entry itself: a symbolic link (a junction or another reparse point on
// Windows) is reported with `link` set, and `kind` is what it points to when
// that can be found (kOther when not).
FileInfo LinkInfoOf(const std::string& path);

struct DirectoryEntry {
  std::string name;
  // Of the entry itself: a link is reported as a link, not followed.
  FileInfo info;
};
// The entries of a folder (not "." or ".."); false when it cannot be read.
bool ReadDirectoryEntries(const std::string& dir, std::vector<DirectoryEntry>& out);

// A file opened for reading, shared with programs that keep it open for
// writing (a running server keeps its region files open).
class InputFile {
 public:
  InputFile();
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool Open(const std::string& path);
  // Opens only a regular file that is not a link itself (a junction or other
  // reparse point on Windows), and never waits for a FIFO's writer: LastError
  // is kLink or kNotAFile otherwise.
  bool OpenNoLinks(const std::string& path);
  // Bytes read; 0 at the end; -1 on failure (LastError says why).
  std::int64_t Read(void* buffer, std::size_t size);
  bool Seek(std::uint64_t offset);
  std::uint64_t Position() const { return position_; }
  // -1 when unknown.
  std::int64_t Size() const;
  void Close();
  FileError LastError() const { return error_; }

 private:
  std::intptr_t handle_;
  std::uint64_t position_ = 0;
  FileError error_ = FileError::kNone;
};

// A new file written piece by piece; one already under that name is replaced.
class OutputFile {
 public:
  OutputFile();
  ~OutputFile();  // closes without syncing
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool Create(const std::string& path);
  // Removes what is under that name (a link itself, never what it points
  // to), then creates a new file that only its owner may read and write
  // (0600 on POSIX; on Windows the folder's permissions, as for any new file).
  bool CreatePrivate(const std::string& path);
  // All bytes or false (LastError says why: kDiskFull for a full disk or quota).
  bool Write(const void* data, std::size_t size);
  bool Seek(std::uint64_t offset);
  std::uint64_t Position() const { return position_; }
  // Flushes the content to the disk.
  bool Sync();
  bool Close();
  FileError LastError() const { return error_; }

 private:
  std::intptr_t handle_;
  std::string path_;
  std::uint64_t position_ = 0;
  FileError error_ = FileError::kNone;
};

// Renames `from` to `to`, replacing a file there, in one step, and makes the
// rename durable.
bool RenameOver(const std::string& from, const std::string& to);
// Creates the folder and every missing folder above it; true when it is a
// folder afterwards. The folders it creates with `owner_only` are 0700 on
// POSIX (on Windows they take their parent's permissions either way).
bool MakeDirectories(const std::string& path, bool owner_only = false);
// "/x" on POSIX; "C:\x", "C:/x", "\\server\share" or "\x" on Windows.
bool IsAbsolutePath(std::string_view path);

struct CalendarTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
// The local calendar time of a moment given in seconds since 1970 UTC.
CalendarTime LocalCalendarTime(std::int64_t unix_seconds);
std::int64_t UnixTimeNow();

// UTF-16 text in the system's narrow code page; what the code page lacks becomes "?".
std::string NarrowFromUtf16(std::u16string_view text);

// A test seam: once `bytes` more bytes have been written to output files whose
// path contains `path_part`, their writes fail as on a full disk. An empty
// part turns it off.
void SetDiskFullAfterForTesting(std::string path_part, std::uint64_t bytes);

namespace detail {
// Whether the seam lets `size` more bytes go to `path`.
bool DiskFullSeamAllows(const std::string& path, std::size_t size);
}  // namespace detail

}  // namespace vestrant::platform
