#pragma once
// Files and folders, as the manager needs them. Paths are byte strings in the
// system's narrow code page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vestrant::platform {

// The separator between a folder and a name: "\\" on Windows, "/" elsewhere.
std::string_view PathSeparator();
// The line end a new text file gets: "\r\n" on Windows, "\n" elsewhere.
std::string_view NativeLineEnd();

// Whether anything (file or folder) exists under that name.
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);
// Creates one folder level; true when it exists afterwards.
bool MakeDirectory(const std::string& path);
// Removes a file; true when it is gone afterwards.
bool RemoveFile(const std::string& path);
// Removes an empty folder; true when it is gone afterwards.
bool RemoveEmptyDirectory(const std::string& path);

struct FileStatus {
  long long size = 0;
  // Last change, in seconds since 1970-01-01 UTC.
  std::int64_t modified = 0;
};
// False when there is no regular file of that name.
bool StatFile(const std::string& path, FileStatus& out);

// Why a whole-file read failed.
enum class ReadFailure { kNone, kNotFound, kLink, kNotRegular, kTooLarge, kOther };
// What a read failure means, for the texts that report one.
std::string_view ReadFailureText(ReadFailure why);

// Every whole-file read: the file is opened without waiting (a FIFO or a
// device under the name cannot hold the caller up), must be a regular file
// and is read to at most `limit` bytes. With `follow_links` false a link
// under the name is refused (a reparse point on Windows). False, with `out`
// untouched and `why` set when given, on any failure.
bool ReadFileChecked(const std::string& path, std::string& out, std::size_t limit, bool follow_links,
                     ReadFailure* why = nullptr);

// A file the user chose (links followed), of at most kReadWholeLimit bytes.
inline constexpr std::size_t kReadWholeLimit = std::size_t{64} << 20;
bool ReadWholeFile(const std::string& path, std::string& out);
// The most a settings or text file of the run directory may hold.
inline constexpr std::size_t kTextFileLimit = std::size_t{16} << 20;
// A file of the run directory, which the server, its plugins and what was
// downloaded into the folder may have put there: a link is not followed.
bool ReadRunDirFile(const std::string& path, std::string& out, std::size_t limit, ReadFailure* why = nullptr);
// Replaces the file with exactly these bytes: written beside it, flushed to
// disk, then renamed over it, so the old content stays whole on any failure.
// On Windows a file another program holds open is tried again for up to 2 s.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

// The names of the entries of a folder (not "." or ".."), in the order the
// file system returns them.
std::vector<std::string> ListDirectory(const std::string& dir);

// The folder of the running executable, without a trailing separator.
std::string ExecutableDirectory();

// A test seam: when set, WriteFileAtomic fails for paths that contain the
// text, once that many writes to such paths have gone through.
void SetWriteFailureForTesting(std::string path_part, int writes_before = 0);

namespace detail {
// Whether the seam lets a write to `path` go through (counting it).
bool WriteFailureSeamAllows(const std::string& path);
}  // namespace detail

}  // namespace vestrant::platform
