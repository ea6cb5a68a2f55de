/*
 * Lists a folder tree, writes it as a ZIP archive with several threads, and reads archives back to
 * check, list or unpack them. CollectFolder fixes the order of the items; WriteZip hands them to a
 * ZipWriter, whose threads compress side by side but write one after the other in that order. The
 * entries recorded on the way are what CheckZip later expects, position by position. CheckZip and
 * ReadZip share one parser of the central directory and one check per entry, while ListZip needs
 * the directory alone. On the reading side an empty string means success; the writer reports
 * through ZipResult.
 */
#include "tasks/world_archive.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/fs.h"
#include "platform/thread_priority.h"

namespace vestrant {

namespace {

// Size of each thread's input and output buffer, and the most handed to zlib in one call, so the
// casts to uInt below lose nothing.
constexpr std::size_t kChunk = 256 * 1024;
// Past this size an entry gets ZIP64 fields from the start; a file that
// grows past 4 GiB without them cannot be written.
constexpr std::uint64_t kZip64From = 0xF0000000u;
// An entry opened without ZIP64 must stay below this, the value that marks a 32-bit size field as
// moved to the ZIP64 extra. Starting ZIP64 at 0xF0000000 leaves a file 268,435,455 bytes to grow
// while it is read.
constexpr std::uint64_t kNoZip64Limit = 0xFFFFFFFFu;

// --- minizip's file functions over the platform's files -------------------

struct Sink {
  platform::OutputFile file;
  std::uint64_t end = 0;  // the furthest byte written
};

// WriteZip passes the address of its Sink where minizip expects a file name, so the "name" comes
// back as the stream and nothing is opened here.
voidpf ZCALLBACK SinkOpen(voidpf, const void* filename, int) { return const_cast<void*>(filename); }
// Creating an archive from nothing reads nothing back.
uLong ZCALLBACK SinkRead(voidpf, voidpf, void*, uLong) { return 0; }
uLong ZCALLBACK SinkWrite(voidpf, voidpf stream, const void* buf, uLong size) {
  auto* s = static_cast<Sink*>(stream);
  // A count below `size` is how minizip learns that a write failed.
  if (!s->file.Write(buf, size)) return 0;
  // minizip goes back to fill in sizes in a local header; the maximum keeps such a write from
  // pulling the end backwards.
  s->end = std::max(s->end, s->file.Position());
  return size;
}
ZPOS64_T ZCALLBACK SinkTell(voidpf, voidpf stream) { return static_cast<Sink*>(stream)->file.Position(); }
long ZCALLBACK SinkSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<Sink*>(stream);
  std::uint64_t to = offset;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) to = s->file.Position() + offset;
  if (origin == ZLIB_FILEFUNC_SEEK_END) to = s->end + offset;
  return s->file.Seek(to) ? 0 : -1;
}
int ZCALLBACK SinkClose(voidpf, voidpf) { return 0; }  // closed after the sync, by its owner
int ZCALLBACK SinkError(voidpf, voidpf stream) {
  return static_cast<Sink*>(stream)->file.LastError() == platform::FileError::kNone ? 0 : 1;
}

zlib_filefunc64_def SinkFunctions() {
  zlib_filefunc64_def f{};
  f.zopen64_file = SinkOpen;
  f.zread_file = SinkRead;
  f.zwrite_file = SinkWrite;
  f.ztell64_file = SinkTell;
  f.zseek64_file = SinkSeek;
  f.zclose_file = SinkClose;
  f.zerror_file = SinkError;
  return f;
}

// --- entries ----------------------------------------------------------------

zip_fileinfo EntryInfo(const ArchiveItem& item) {
  zip_fileinfo info{};
  platform::CalendarTime t = platform::LocalCalendarTime(item.mtime);
  // A ZIP date keeps the year in 7 bits counted from 1980, so 2107 is the last, and seconds in
  // steps of two, so 58 is the last.
  if (t.year < 1980) t = {1980, 1, 1, 0, 0, 0};  // the earliest a ZIP date holds
  if (t.year > 2107) t = {2107, 12, 31, 23, 59, 58};
  info.tmz_date.tm_sec = static_cast<uInt>(t.second);
  info.tmz_date.tm_min = static_cast<uInt>(t.minute);
  info.tmz_date.tm_hour = static_cast<uInt>(t.hour);
  info.tmz_date.tm_mday = static_cast<uInt>(t.day);
  // minizip counts months from 0 but takes the full year and subtracts 1980 itself.
  info.tmz_date.tm_mon = static_cast<uInt>(t.month - 1);
  info.tmz_date.tm_year = static_cast<uInt>(t.year);
  info.external_fa = item.directory ? 0x10 : 0x20;  // the MS-DOS folder / archive bits
  return info;
}

bool IsAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Names are the system's narrow bytes; on a UTF-8 system the archive says so.
uLong NameFlags(const std::string& name) { return !IsAscii(name) && platform::NarrowIsUtf8() ? 0x800 : 0; }

// File entries are opened raw: the bytes arrive already deflated, and minizip passes them through
// and takes size and CRC at the close. A folder is stored, not raw, and closes with no data. The
// negative window bits mean deflate data without a zlib header, as ZIP requires.
bool OpenEntry(zipFile zf, const ArchiveItem& item, bool zip64, int level) {
  zip_fileinfo info = EntryInfo(item);
  const int method = item.directory ? 0 : Z_DEFLATED;
  return zipOpenNewFileInZip4_64(zf, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                 item.directory ? 0 : level, item.directory ? 0 : 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                 nullptr, 0, 0, NameFlags(item.name), zip64 ? 1 : 0) == ZIP_OK;
}

// --- the writer -------------------------------------------------------------

class ZipWriter {
 public:
  // Keeps references to the sink, the items and the options, so they must outlive the writer.
  ZipWriter(zipFile zf, Sink& sink, const std::vector<ArchiveItem>& items, const ZipWriteOptions& options)
      : zf_(zf), sink_(sink), items_(items), options_(options) {}

  void Run() {
    // The calling thread is one of the workers: 4 workers start three threads, and 0 or less still
    // leaves one.
    const int workers = std::max(1, options_.workers);
    std::vector<std::thread> threads;
    for (int i = 1; i < workers; ++i) {
      threads.emplace_back([this] {
        platform::LowerThisThreadPriority();
        Work();
      });
    }
    Work();
    for (std::thread& t : threads) t.join();
  }

  // Takes no lock: meant for after Run, when the threads have been joined.
  ZipResult& Result() { return result_; }
  bool Failed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
  }

 private:
  struct Deflater {
    // The settings must match those given in OpenEntry, since the stream made here becomes the
    // entry's data unchanged. One stream serves a thread for all its files.
    Deflater(int level) { ok = deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Deflater() {
      if (ok) deflateEnd(&z);
    }
    z_stream z{};
    bool ok = false;
  };

  void Work() {
    Deflater deflater(options_.level);
    std::unique_ptr<unsigned char[]> in(new unsigned char[kChunk]);
    std::unique_ptr<unsigned char[]> out(new unsigned char[kChunk]);
    std::string spool;
    if (!deflater.ok) {
      Fail(ZipResult::Status::kWriteFailed, {});
      return;
    }
    for (;;) {
      // Indexes are claimed in list order, so the item whose turn it is has always been taken by
      // some thread, and those waiting behind it cannot block each other.
      const std::size_t i = next_.fetch_add(1);
      if (i >= items_.size() || Failed()) return;
      if (Cancelled()) {
        Fail(ZipResult::Status::kCancelled, {});
        return;
      }
      if (!Archive(i, deflater.z, in.get(), out.get(), spool)) return;
    }
  }

  // Waits until item `i` may write; false when the archive has failed.
  bool WaitTurn(std::size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Failure also ends the wait, otherwise threads behind a broken item would sleep for good. The
    // lock is released on return; from then on the turn itself, not the mutex, keeps other threads
    // off the archive and the result's lists.
    turn_changed_.wait(lock, [&] { return head_ == i || failed_; });
    return !failed_;
  }
  void PassTurn() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++head_;
    // Wakes every waiter, because a single wake-up could reach a thread whose item is not next.
    turn_changed_.notify_all();
  }
  void Fail(ZipResult::Status status, const std::string& detail) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The first failure is kept; later ones are often just its consequences.
    if (!failed_) {
      failed_ = true;
      result_.status = status;
      result_.detail = detail;
    }
    turn_changed_.notify_all();
  }
  void FailWrite(const std::string& name) {
    Fail(sink_.file.LastError() == platform::FileError::kDiskFull ? ZipResult::Status::kDiskFull
                                                                  : ZipResult::Status::kWriteFailed,
         name);
  }
  bool Cancelled() const { return options_.cancel && options_.cancel->load(); }
  void Progress(std::uint64_t n) {
    if (!options_.progress) return;
    // A mutex of its own, so a slow callback does not hold up the passing of turns. Holding it
    // during the call also keeps the reported totals in rising order.
    std::lock_guard<std::mutex> lock(progress_mutex_);
    done_ += n;
    options_.progress(done_);
  }

  // Only the item whose turn it is writes into the archive.
  bool Archive(std::size_t i, z_stream& z, unsigned char* in, unsigned char* out, std::string& spool) {
    // A file is deflated into `spool` without waiting. When the spool reaches its limit, or the
    // file ends, the thread waits for its turn, opens the entry, pours the spool in and sends
    // further output straight to the archive. Each path that returns true passes the turn exactly
    // once; each that returns false has seen or recorded a failure.
    const ArchiveItem& item = items_[i];
    if (item.directory) {
      if (!WaitTurn(i)) return false;
      if (!OpenEntry(zf_, item, false, 0) || zipCloseFileInZip(zf_) != ZIP_OK) {
        FailWrite(item.name);
        return false;
      }
      result_.entries.push_back({item.name, 0, 0, true});
      PassTurn();
      return true;
    }

    platform::InputFile file;
    // Opened without following a link: one put in place since the folder was
    // listed is skipped as the listing would have skipped it.
    if (!file.OpenNoLinks(item.path)) {
      // A skipped item waits as well: the list of unreadable files belongs to the turn's holder,
      // and later items could not start if this one did not pass it on.
      if (!WaitTurn(i)) return false;
      const platform::FileError error = file.LastError();
      result_.unreadable.push_back({item.name, error == platform::FileError::kLink ? SkippedFile::Why::kLink
                                               : error == platform::FileError::kNotAFile
                                                   ? SkippedFile::Why::kNotAFile
                                                   : SkippedFile::Why::kUnreadable});
      PassTurn();
      // Counted as if read, so progress can still reach the listed total.
      Progress(item.size);
      return true;
    }
    deflateReset(&z);
    spool.clear();
    // The limit is tested after a piece is appended, so the spool can pass it by up to one chunk.
    spool.reserve(std::min<std::size_t>(options_.spool_limit, item.size + 1024) + kChunk);
    bool writing = false;  // the entry is open and deflated bytes go straight in
    bool zip64 = item.size >= kZip64From;
    std::uint64_t total = 0;
    uLong crc = crc32(0, nullptr, 0);

    auto begin_writing = [&]() {
      if (!WaitTurn(i)) return false;
      // `item.size` is from the listing; a file that grew past the mark while it was spooled is
      // caught here, before the entry's header is written.
      if (total >= kZip64From) zip64 = true;
      if (!OpenEntry(zf_, item, zip64, options_.level)) {
        FailWrite(item.name);
        return false;
      }
      writing = true;
      if (!spool.empty() && zipWriteInFileInZip(zf_, spool.data(), static_cast<unsigned>(spool.size())) != ZIP_OK) {
        FailWrite(item.name);
        return false;
      }
      spool.clear();
      return true;
    };
    auto emit = [&](const unsigned char* data, std::size_t n) {
      if (writing) {
        if (zipWriteInFileInZip(zf_, data, static_cast<unsigned>(n)) != ZIP_OK) {
          FailWrite(item.name);
          return false;
        }
        return true;
      }
      spool.append(reinterpret_cast<const char*>(data), n);
      // Below the limit there is nothing more to do; at the limit the entry is opened and the
      // spool emptied into it.
      return spool.size() < options_.spool_limit || begin_writing();
    };
    auto deflate_all = [&](int flush) {
      for (;;) {
        z.next_out = out;
        z.avail_out = static_cast<uInt>(kChunk);
        int rc = deflate(&z, flush);
        // Z_BUF_ERROR is let through on purpose: it comes when the last round filled the buffer
        // exactly and deflate has nothing left to do.
        if (rc == Z_STREAM_ERROR) {
          Fail(ZipResult::Status::kWriteFailed, item.name);
          return false;
        }
        const std::size_t produced = kChunk - z.avail_out;
        if (produced > 0 && !emit(out, produced)) return false;
        // Without Z_FINISH, space left in the output buffer means the input is used up; with it,
        // the end of the stream is what counts.
        if (flush == Z_FINISH ? rc == Z_STREAM_END : z.avail_out != 0) return true;
      }
    };

    for (;;) {
      if (Cancelled()) {
        Fail(ZipResult::Status::kCancelled, item.name);
        return false;
      }
      std::int64_t n = file.Read(in, kChunk);
      if (n < 0) {
        if (writing) {
          // Part of it is in the archive already: the archive cannot be whole.
          Fail(ZipResult::Status::kReadFailed, item.name);
          return false;
        }
        // So far the data is in the spool alone, so the file can be left out and the archive stays
        // whole.
        if (!WaitTurn(i)) return false;
        result_.unreadable.push_back({item.name, SkippedFile::Why::kUnreadable});
        PassTurn();
        // The comparison guards the unsigned subtraction, as a file that grew may have given more
        // than its listed size.
        if (item.size > total) Progress(item.size - total);
        return true;
      }
      if (n == 0) break;
      crc = crc32(crc, in, static_cast<uInt>(n));
      total += static_cast<std::uint64_t>(n);
      // With its header written, the entry can no longer switch to ZIP64.
      if (writing && !zip64 && total >= kNoZip64Limit) {
        Fail(ZipResult::Status::kChanged, item.name);
        return false;
      }
      Progress(static_cast<std::uint64_t>(n));
      z.next_in = in;
      z.avail_in = static_cast<uInt>(n);
      if (!deflate_all(Z_NO_FLUSH)) return false;
    }
    if (!deflate_all(Z_FINISH)) return false;
    // The server wrote to it while it was read: what is in the archive may
    // be half of one state and half of another.
    const platform::FileInfo after = platform::LinkInfoOf(item.path);
    // Three signs: the bytes read, the size now and the time now, each against the listing. A
    // changed file stays in the archive and is only reported.
    const bool changed = total != item.size || after.size != item.size || after.mtime != item.mtime;
    // A file whose output stayed below the spool limit reaches the archive here, in one piece.
    if (!writing && !begin_writing()) return false;
    if (changed) result_.changed.push_back({item.name, SkippedFile::Why::kChanged});
    // minizip saw deflated bytes only, so the plain size and the CRC have to be supplied.
    if (zipCloseFileInZipRaw64(zf_, total, crc) != ZIP_OK) {
      FailWrite(item.name);
      return false;
    }
    // Added while holding the turn, so the order matches the central directory; CheckZip compares
    // the two by index.
    result_.entries.push_back({item.name, static_cast<std::uint32_t>(crc), total, false});
    PassTurn();
    return true;
  }

  zipFile zf_;
  Sink& sink_;
  const std::vector<ArchiveItem>& items_;
  const ZipWriteOptions& options_;
  // The next item to claim; runs past the end of the list once per thread as each finds no more
  // work.
  std::atomic<std::size_t> next_{0};
  std::mutex mutex_;
  std::condition_variable turn_changed_;
  // The item allowed to write. Guarded by `mutex_`, as is `failed_`.
  std::size_t head_ = 0;
  bool failed_ = false;
  ZipResult result_;
  std::mutex progress_mutex_;
  std::uint64_t done_ = 0;
};

bool IsLockFile(const std::string& name) { return name == "session.lock"; }

}  // namespace

// Appends to `list`, each folder before its contents. False means the root itself could not be
// listed; an unreadable subfolder is noted and passed over. `exclude` is compared as text, so it
// must be spelled the way paths are built here: the root path, the separator, then the names.
bool CollectFolder(const std::string& root_path, const std::string& root_name, ArchiveList& list,
                   const std::string& exclude) {
  const std::string sep(platform::PathSeparator());
  struct Pending {
    std::string path, name;
  };
  std::vector<Pending> stack{{root_path, root_name}};
  bool first = true;
  while (!stack.empty()) {
    Pending dir = std::move(stack.back());
    stack.pop_back();
    std::vector<platform::DirectoryEntry> entries;
    if (!platform::ReadDirectoryEntries(dir.path, entries)) {
      if (first) return false;
      list.skipped.push_back({dir.name + "/", SkippedFile::Why::kUnreadable});
      continue;
    }
    ArchiveItem folder;
    folder.path = dir.path;
    folder.name = dir.name + "/";
    folder.directory = true;
    folder.mtime = platform::InfoOf(dir.path).mtime;
    list.items.push_back(std::move(folder));
    first = false;
    // Makes the order of the archive independent of the order in which the file system lists
    // names.
    std::sort(entries.begin(), entries.end(),
              [](const platform::DirectoryEntry& a, const platform::DirectoryEntry& b) { return a.name < b.name; });
    std::vector<Pending> subfolders;
    for (platform::DirectoryEntry& e : entries) {
      const std::string path = dir.path + sep + e.name;
      const std::string name = dir.name + "/" + e.name;
      using Kind = platform::FileInfo::Kind;
      if (e.info.link) {
        // Never followed, file or folder: a downloaded map may carry one to
        // a file of the user's that is not the world's.
        if (path == exclude) continue;
        list.skipped.push_back({e.info.kind == Kind::kDirectory ? name + "/" : name, SkippedFile::Why::kLink});
      } else if (e.info.kind == Kind::kDirectory) {
        // An excluded path is left out silently, unlike the other omissions, which are listed as
        // skipped.
        if (path == exclude) continue;
        subfolders.push_back({path, name});
      } else if (e.info.kind == Kind::kFile) {
        if (IsLockFile(e.name)) {
          list.skipped.push_back({name, SkippedFile::Why::kLock});
          continue;
        }
        list.items.push_back({path, name, false, e.info.size, e.info.mtime});
        list.total_bytes += e.info.size;
      } else {
        list.skipped.push_back({name, SkippedFile::Why::kNotAFile});
      }
    }
    // Depth first, in name order: the stack takes them in reverse.
    for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) stack.push_back(std::move(*it));
  }
  return true;
}

// Creates the file, lets the workers fill it, then has zipClose write the central directory before
// the sync and the close. After a failure the partial file is not removed here.
ZipResult WriteZip(const std::string& path, const std::vector<ArchiveItem>& items, const ZipWriteOptions& options) {
  ZipResult result;
  Sink sink;
  if (!sink.file.CreatePrivate(path)) {
    result.status = sink.file.LastError() == platform::FileError::kDiskFull ? ZipResult::Status::kDiskFull
                                                                            : ZipResult::Status::kWriteFailed;
    result.detail = path;
    return result;
  }
  zlib_filefunc64_def functions = SinkFunctions();
  zipFile zf = zipOpen2_64(&sink, APPEND_STATUS_CREATE, nullptr, &functions);
  if (!zf) {
    result.status = ZipResult::Status::kWriteFailed;
    result.detail = path;
    return result;
  }
  ZipWriter writer(zf, sink, items, options);
  writer.Run();
  result = std::move(writer.Result());
  // Called even when the writer failed, because it also frees minizip's own state.
  const bool closed = zipClose(zf, nullptr) == ZIP_OK;
  // An earlier failure keeps its status; a sync is attempted only for an archive that is complete
  // so far.
  if (result.ok() && (!closed || !sink.file.Sync())) {
    result.status = sink.file.LastError() == platform::FileError::kDiskFull ? ZipResult::Status::kDiskFull
                                                                            : ZipResult::Status::kWriteFailed;
    result.detail = path;
  }
  if (!sink.file.Close() && result.ok()) {
    result.status = ZipResult::Status::kWriteFailed;
    result.detail = path;
  }
  result.archive_bytes = sink.end;
  return result;
}

namespace {

// The archive is read back by our own reader over zlib: minizip's unzip
// misreads ZIP64 sizes where a long has 64 bits.

std::uint64_t Le(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  // Starts from the last byte, the highest: 50 4B 05 06 reads as 0x06054b50.
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

bool ReadAt(platform::InputFile& file, std::uint64_t offset, unsigned char* out, std::size_t size) {
  if (!file.Seek(offset)) return false;
  std::size_t got = 0;
  // A read may return less than asked for, so it repeats; the end of the file before `size` bytes
  // is a failure.
  while (got < size) {
    std::int64_t n = file.Read(out + got, size - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

struct CentralEntry {
  std::string name;
  std::uint32_t crc = 0;
  std::uint64_t compressed = 0, size = 0, offset = 0;
  int method = 0;
  int flags = 0;
  int made_by = 0;
  std::uint32_t external = 0;
};

constexpr std::uint32_t k32 = 0xFFFFFFFFu;

std::string ReadCentralDirectory(platform::InputFile& file, std::vector<CentralEntry>& entries) {
  const std::int64_t size = file.Size();
  if (size < 22) return "too short for a ZIP file";
  // The end record has 22 fixed bytes and a comment of at most 65,535, so it must begin within
  // this tail.
  const std::size_t tail_size = static_cast<std::size_t>(std::min<std::int64_t>(size, 22 + 65535));
  std::vector<unsigned char> tail(tail_size);
  if (!ReadAt(file, static_cast<std::uint64_t>(size) - tail_size, tail.data(), tail_size)) return "unreadable end";
  std::size_t eocd = std::string::npos;
  // Searches backwards from the last place a whole record fits. The decrement happens in the test,
  // so the body sees tail_size - 22 first and 0 last.
  for (std::size_t i = tail_size - 22 + 1; i-- > 0;) {
    if (Le(&tail[i], 4) == 0x06054b50) {
      eocd = i;
      break;
    }
  }
  if (eocd == std::string::npos) return "no end of central directory";
  std::uint64_t cd_size = Le(&tail[eocd + 12], 4);
  std::uint64_t cd_offset = Le(&tail[eocd + 16], 4);
  const std::uint64_t eocd_at = static_cast<std::uint64_t>(size) - tail_size + eocd;
  // The 20-byte ZIP64 locator sits right before the end record, and its 8 bytes at offset 8 tell
  // where the ZIP64 end record is.
  if ((cd_size == k32 || cd_offset == k32) && eocd >= 20 && Le(&tail[eocd - 20], 4) == 0x07064b50) {
    unsigned char z64[56];
    if (!ReadAt(file, Le(&tail[eocd - 20 + 8], 8), z64, sizeof z64) || Le(z64, 4) != 0x06064b50) {
      return "bad ZIP64 end of central directory";
    }
    cd_size = Le(z64 + 40, 8);
    cd_offset = Le(z64 + 48, 8);
  }
  if (cd_offset + cd_size > eocd_at) return "central directory out of place";
  std::vector<unsigned char> cd(static_cast<std::size_t>(cd_size));
  if (cd_size > 0 && !ReadAt(file, cd_offset, cd.data(), cd.size())) return "unreadable central directory";
  for (std::size_t p = 0; p < cd.size();) {
    if (p + 46 > cd.size() || Le(&cd[p], 4) != 0x02014b50) return "damaged central directory";
    CentralEntry e;
    e.made_by = static_cast<int>(Le(&cd[p + 4], 2));
    e.flags = static_cast<int>(Le(&cd[p + 8], 2));
    e.method = static_cast<int>(Le(&cd[p + 10], 2));
    e.external = static_cast<std::uint32_t>(Le(&cd[p + 38], 4));
    e.crc = static_cast<std::uint32_t>(Le(&cd[p + 16], 4));
    e.compressed = Le(&cd[p + 20], 4);
    e.size = Le(&cd[p + 24], 4);
    // Lengths of the name, the extra field and the comment that follow the 46 fixed bytes; all
    // three are needed to find the next entry.
    const std::size_t n = Le(&cd[p + 28], 2), m = Le(&cd[p + 30], 2), k = Le(&cd[p + 32], 2);
    e.offset = Le(&cd[p + 42], 4);
    if (p + 46 + n + m + k > cd.size()) return "damaged central directory";
    e.name.assign(reinterpret_cast<const char*>(&cd[p + 46]), n);
    // The ZIP64 extra field holds, in this order, what did not fit.
    for (std::size_t x = p + 46 + n; x + 4 <= p + 46 + n + m;) {
      const std::size_t id = Le(&cd[x], 2), len = Le(&cd[x + 2], 2);
      std::size_t f = x + 4;
      if (id == 1) {
        for (std::uint64_t* v : {&e.size, &e.compressed, &e.offset}) {
          // A value is present in the extra field only if its 32-bit field holds the marker. With
          // a marked size and an ordinary compressed size, the first 8 bytes are the size and the
          // next belong to the offset, so `f` moves only when a value is taken.
          if (*v == k32 && f + 8 <= x + 4 + len) {
            *v = Le(&cd[f], 8);
            f += 8;
          }
        }
      }
      x += 4 + len;
    }
    entries.push_back(std::move(e));
    p += 46 + n + m + k;
  }
  return {};
}

// The local header agrees with the central one, and the data inflates to
// the size and CRC written. `write`, when given, gets the entry's bytes as
// they come; its false stops the read.
using EntryWrite = std::function<bool(const unsigned char*, std::size_t)>;
std::string CheckEntry(platform::InputFile& file, const CentralEntry& e, unsigned char* in, unsigned char* out,
                       const EntryWrite* write = nullptr) {
  if (e.method != 0 && e.method != Z_DEFLATED) return "unsupported compression: " + e.name;
  unsigned char local[30];
  if (!ReadAt(file, e.offset, local, sizeof local) || Le(local, 4) != 0x04034b50) return "bad local header: " + e.name;
  const std::size_t n = Le(local + 26, 2), m = Le(local + 28, 2);
  std::string name(n, '\0');
  // A local size may hold the ZIP64 marker instead of the value; the real size is then checked
  // against the data below.
  if (!ReadAt(file, e.offset + 30, reinterpret_cast<unsigned char*>(name.data()), n) || name != e.name ||
      Le(local + 8, 2) != static_cast<std::uint64_t>(e.method) || Le(local + 14, 4) != e.crc ||
      (Le(local + 18, 4) != k32 && Le(local + 18, 4) != e.compressed) ||
      (Le(local + 22, 4) != k32 && Le(local + 22, 4) != e.size)) {
    return "local header differs: " + e.name;
  }
  // Uses the local header's own extra length, which may differ from the one in the central
  // directory.
  if (!file.Seek(e.offset + 30 + n + m)) return "unreadable: " + e.name;
  z_stream z{};
  if (e.method == Z_DEFLATED && inflateInit2(&z, -MAX_WBITS) != Z_OK) return "no memory";
  std::uint64_t left = e.compressed, total = 0;
  uLong crc = crc32(0, nullptr, 0);
  int rc = Z_OK;
  std::string problem;
  // Deflated data ends where its stream says so, stored data when the counted bytes are used up.
  while (problem.empty() && (e.method == Z_DEFLATED ? rc != Z_STREAM_END : left > 0)) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
    std::int64_t got = want > 0 ? file.Read(in, want) : 0;
    if (got < 0 || (want > 0 && got == 0)) {
      problem = "cut short: " + e.name;
      break;
    }
    left -= static_cast<std::uint64_t>(got);
    if (e.method != Z_DEFLATED) {
      crc = crc32(crc, in, static_cast<uInt>(got));
      total += static_cast<std::uint64_t>(got);
      if (write && !(*write)(in, static_cast<std::size_t>(got))) problem = "cannot write " + e.name;
      continue;
    }
    z.next_in = in;
    z.avail_in = static_cast<uInt>(got);
    do {
      z.next_out = out;
      z.avail_out = static_cast<uInt>(kChunk);
      rc = inflate(&z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END) {
        problem = "cannot inflate " + e.name;
        break;
      }
      const std::size_t produced = kChunk - z.avail_out;
      crc = crc32(crc, out, static_cast<uInt>(produced));
      total += produced;
      // More than the header says is a fault (or a bomb): stop before writing it.
      if (total > e.size) {
        problem = "CRC or size wrong: " + e.name;
        break;
      }
      if (write && produced > 0 && !(*write)(out, produced)) {
        problem = "cannot write " + e.name;
        break;
      }
    } while (rc != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0));
    if (problem.empty() && rc != Z_STREAM_END && left == 0 && z.avail_in == 0) problem = "cut short: " + e.name;
  }
  // Input left in the buffer after the stream's end; bytes not even read yet show up in `left`.
  const bool trailing = e.method == Z_DEFLATED && z.avail_in > 0;
  if (e.method == Z_DEFLATED) inflateEnd(&z);
  if (!problem.empty()) return problem;
  if (trailing) return "data after the end: " + e.name;
  if (left != 0 || total != e.size || crc != e.crc) return "CRC or size wrong: " + e.name;
  return {};
}

}  // namespace

// Compares the directory with what was written first, which is cheap, and only then inflates the
// entries, shared among the threads.
std::string CheckZip(const std::string& path, const std::vector<WrittenEntry>& expected, int workers) {
  std::vector<CentralEntry> entries;
  {
    platform::InputFile file;
    if (!file.Open(path)) return "cannot open the archive";
    std::string problem = ReadCentralDirectory(file, entries);
    if (!problem.empty()) return problem;
  }
  if (entries.size() != expected.size()) {
    return std::to_string(entries.size()) + " entries instead of " + std::to_string(expected.size());
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const WrittenEntry& want = expected[i];
    if (entries[i].name != want.name || entries[i].crc != want.crc || entries[i].size != want.size) {
      return "entry differs: " + want.name;
    }
  }
  const int parts = std::max(1, workers);
  // One slot per thread, so no lock is needed.
  std::vector<std::string> problems(static_cast<std::size_t>(parts));
  auto check_part = [&](int part) {
    // Each thread opens the archive for itself, since seeking moves the position of the file it
    // reads.
    platform::InputFile file;
    if (!file.Open(path)) {
      problems[static_cast<std::size_t>(part)] = "cannot open the archive";
      return;
    }
    std::unique_ptr<unsigned char[]> in(new unsigned char[kChunk]);
    std::unique_ptr<unsigned char[]> out(new unsigned char[kChunk]);
    // With 3 parts, part 0 takes entries 0, 3, 6 and part 1 takes 1, 4, 7. A part stops at its
    // first problem while the others carry on.
    for (std::size_t i = static_cast<std::size_t>(part); i < entries.size(); i += static_cast<std::size_t>(parts)) {
      std::string problem = CheckEntry(file, entries[i], in.get(), out.get());
      if (!problem.empty()) {
        problems[static_cast<std::size_t>(part)] = problem;
        return;
      }
    }
  };
  std::vector<std::thread> threads;
  for (int p = 1; p < parts; ++p) {
    threads.emplace_back([&check_part, p] {
      platform::LowerThisThreadPriority();
      check_part(p);
    });
  }
  check_part(0);
  for (std::thread& t : threads) t.join();
  for (const std::string& p : problems) {
    if (!p.empty()) return p;
  }
  return {};
}

// Reads no entry data, so a good result says nothing about the contents. `out` is cleared first
// and stays empty on failure.
std::string ListZip(const std::string& path, std::vector<ZipEntryInfo>& out) {
  out.clear();
  std::vector<CentralEntry> entries;
  platform::InputFile file;
  if (!file.Open(path)) return "cannot open the archive";
  std::string problem = ReadCentralDirectory(file, entries);
  if (!problem.empty()) return problem;
  for (const CentralEntry& e : entries) {
    ZipEntryInfo info;
    info.name = e.name;
    info.utf8 = (e.flags & 0x800) != 0;
    info.directory = !e.name.empty() && e.name.back() == '/';
    // A Unix-made entry keeps its mode in the high half of the attributes.
    constexpr std::uint32_t kTypeMask = 0170000, kLink = 0120000;
    // Example: a mode of 0120777 masked with 0170000 leaves 0120000, a symbolic link.
    info.link = (e.made_by >> 8) == 3 && ((e.external >> 16) & kTypeMask) == kLink;
    info.size = e.size;
    info.crc = e.crc;
    out.push_back(std::move(info));
  }
  return {};
}

// `sink` is asked for a writer per entry, by its index in the directory, the same order ListZip
// gives; without a sink the entries are just checked. The CRC is known only after an entry's last
// byte, so what the writers received counts only once the result is empty.
std::string ReadZip(const std::string& path, const ZipEntrySink& sink) {
  std::vector<CentralEntry> entries;
  platform::InputFile file;
  if (!file.Open(path)) return "cannot open the archive";
  std::string problem = ReadCentralDirectory(file, entries);
  if (!problem.empty()) return problem;
  std::unique_ptr<unsigned char[]> in(new unsigned char[kChunk]);
  std::unique_ptr<unsigned char[]> out(new unsigned char[kChunk]);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EntryWrite write;
    if (sink) {
      write = sink(i);
      if (!write) return "cannot write " + entries[i].name;
    }
    problem = CheckEntry(file, entries[i], in.get(), out.get(), sink ? &write : nullptr);
    if (!problem.empty()) return problem;
  }
  return {};
}

}  // namespace vestrant
