#pragma once
// The archive of a world: which files go in, and the ZIP file itself, deflated
// on several threads at once and written entry after entry, with memory that
// stays the same for any world size (ZIP64 where sizes or offsets need it).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vestrant {

struct ArchiveItem {
  std::string path;  // on disk
  std::string name;  // in the archive: "/" between parts; a folder ends with "/"
  bool directory = false;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;  // seconds since 1970 UTC
};

struct SkippedFile {
  std::string name;  // as it would be named in the archive
  // kChanged: in the archive, but its size or time changed while it was read.
  enum class Why { kLock, kUnreadable, kLink, kNotAFile, kChanged } why = Why::kUnreadable;
};

struct ArchiveList {
  std::vector<ArchiveItem> items;
  std::vector<SkippedFile> skipped;
  std::uint64_t total_bytes = 0;
};

// Adds the folder `root_path` and everything under it, named `root_name/...`
// in the archive, in name order. "session.lock" (the server holds it),
// entries that are neither files nor folders and every link (symbolic links
// to files or folders; junctions and other reparse points on Windows) are
// skipped and listed, never followed; so is the folder `exclude` (where the
// archive is being written, should it lie inside the world). The caller makes
// sure `root_path` itself is no link. False when the folder itself cannot be
// read.
bool CollectFolder(const std::string& root_path, const std::string& root_name, ArchiveList& list,
                   const std::string& exclude = {});

struct ZipWriteOptions {
  int workers = 1;
  int level = 6;
  // Deflated bytes a file may hold in memory while an earlier one is still
  // being written; past that it waits for its turn.
  std::size_t spool_limit = std::size_t{8} << 20;
  // Bytes of file content read so far; called from the workers, never from
  // two at once.
  std::function<void(std::uint64_t done)> progress;
  // Set from another thread: the archive stops at the next chunk (kCancelled).
  const std::atomic<bool>* cancel = nullptr;
};

struct WrittenEntry {
  std::string name;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  bool directory = false;
};

struct ZipResult {
  enum class Status { kOk, kDiskFull, kWriteFailed, kReadFailed, kChanged, kCancelled };
  Status status = Status::kOk;
  std::string detail;                   // the file concerned, where there is one
  std::vector<SkippedFile> unreadable;  // could not be read: not in the archive
  // Read while they changed (Why::kChanged): in the archive, maybe half-written.
  std::vector<SkippedFile> changed;
  std::vector<WrittenEntry> entries;  // in archive order
  std::uint64_t archive_bytes = 0;
  bool ok() const { return status == Status::kOk; }
};

// Writes the items into a new ZIP file at `path`, synced to the disk before it
// returns. On failure the file is left for the caller to remove.
ZipResult WriteZip(const std::string& path, const std::vector<ArchiveItem>& items, const ZipWriteOptions& options);

// Reads the archive back: the central directory must list exactly `expected`
// (names, sizes, CRCs, in order), every local header must agree, and every
// entry must inflate to its size and CRC. Empty when sound, else what is wrong.
std::string CheckZip(const std::string& path, const std::vector<WrittenEntry>& expected, int workers);

struct ZipEntryInfo {
  std::string name;        // as stored: "/" between parts
  bool utf8 = false;       // the name is UTF-8 (flag bit 11); else the writer's code page
  bool directory = false;  // the name ends with "/"
  bool link = false;       // a symbolic link (a Unix mode in the attributes)
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};
// The central directory of any ZIP file (ours or another tool's), in order.
// Empty when it could be read, else what is wrong.
std::string ListZip(const std::string& path, std::vector<ZipEntryInfo>& out);

// For entry `index` (of ListZip's order), where its bytes go; an empty
// function fails the read.
using ZipEntrySink = std::function<std::function<bool(const unsigned char*, std::size_t)>(std::size_t index)>;
// Reads every entry, checking it against its headers, size and CRC, and
// hands its bytes to `sink` (none: a check only). Never gives more bytes than
// an entry's header says. Empty when all was sound.
std::string ReadZip(const std::string& path, const ZipEntrySink& sink);

}  // namespace vestrant
