#include "tasks/world_archive.h"

#include <minizip/unzip.h>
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

namespace vestrant {

namespace {

constexpr std::size_t kChunk = 256 * 1024;
// Past this size an entry gets ZIP64 fields from the start; a file that
// grows past 4 GiB without them cannot be written.
constexpr std::uint64_t kZip64From = 0xF0000000u;
constexpr std::uint64_t kNoZip64Limit = 0xFFFFFFFFu;

// --- minizip's file functions over the platform's files -------------------

struct Sink {
  platform::OutputFile file;
  std::uint64_t end = 0;  // the furthest byte written
};

voidpf ZCALLBACK SinkOpen(voidpf, const void* filename, int) { return const_cast<void*>(filename); }
uLong ZCALLBACK SinkRead(voidpf, voidpf, void*, uLong) { return 0; }
uLong ZCALLBACK SinkWrite(voidpf, voidpf stream, const void* buf, uLong size) {
  auto* s = static_cast<Sink*>(stream);
  if (!s->file.Write(buf, size)) return 0;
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

struct Source {
  platform::InputFile file;
  std::int64_t size = -1;
};

voidpf ZCALLBACK SourceOpen(voidpf, const void* filename, int) { return const_cast<void*>(filename); }
uLong ZCALLBACK SourceRead(voidpf, voidpf stream, void* buf, uLong size) {
  std::int64_t n = static_cast<Source*>(stream)->file.Read(buf, size);
  return n < 0 ? 0 : static_cast<uLong>(n);
}
uLong ZCALLBACK SourceWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK SourceTell(voidpf, voidpf stream) { return static_cast<Source*>(stream)->file.Position(); }
long ZCALLBACK SourceSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<Source*>(stream);
  std::uint64_t to = offset;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) to = s->file.Position() + offset;
  if (origin == ZLIB_FILEFUNC_SEEK_END) {
    if (s->size < 0) return -1;
    to = static_cast<std::uint64_t>(s->size) + offset;
  }
  return s->file.Seek(to) ? 0 : -1;
}
int ZCALLBACK SourceClose(voidpf, voidpf) { return 0; }
int ZCALLBACK SourceError(voidpf, voidpf stream) {
  return static_cast<Source*>(stream)->file.LastError() == platform::FileError::kNone ? 0 : 1;
}

zlib_filefunc64_def SourceFunctions() {
  zlib_filefunc64_def f{};
  f.zopen64_file = SourceOpen;
  f.zread_file = SourceRead;
  f.zwrite_file = SourceWrite;
  f.ztell64_file = SourceTell;
  f.zseek64_file = SourceSeek;
  f.zclose_file = SourceClose;
  f.zerror_file = SourceError;
  return f;
}

// --- entries ----------------------------------------------------------------

zip_fileinfo EntryInfo(const ArchiveItem& item) {
  zip_fileinfo info{};
  platform::CalendarTime t = platform::LocalCalendarTime(item.mtime);
  if (t.year < 1980) t = {1980, 1, 1, 0, 0, 0};  // the earliest a ZIP date holds
  if (t.year > 2107) t = {2107, 12, 31, 23, 59, 58};
  info.tmz_date.tm_sec = static_cast<uInt>(t.second);
  info.tmz_date.tm_min = static_cast<uInt>(t.minute);
  info.tmz_date.tm_hour = static_cast<uInt>(t.hour);
  info.tmz_date.tm_mday = static_cast<uInt>(t.day);
  info.tmz_date.tm_mon = static_cast<uInt>(t.month - 1);
  info.tmz_date.tm_year = static_cast<uInt>(t.year);
  info.external_fa = item.directory ? 0x10 : 0x20;  // the MS-DOS folder / archive bits
  return info;
}

bool IsAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Names are the system's narrow bytes; on a UTF-8 system the archive says so.
uLong NameFlags(const std::string& name) {
  return !IsAscii(name) && platform::NarrowIsUtf8() ? 0x800 : 0;
}

bool OpenEntry(zipFile zf, const ArchiveItem& item, bool zip64, int level) {
  zip_fileinfo info = EntryInfo(item);
  const int method = item.directory ? 0 : Z_DEFLATED;
  return zipOpenNewFileInZip4_64(zf, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                 item.directory ? 0 : level, item.directory ? 0 : 1, -MAX_WBITS, 8,
                                 Z_DEFAULT_STRATEGY, nullptr, 0, 0, NameFlags(item.name), zip64 ? 1 : 0) == ZIP_OK;
}

// --- the writer -------------------------------------------------------------

class ZipWriter {
 public:
  ZipWriter(zipFile zf, Sink& sink, const std::vector<ArchiveItem>& items, const ZipWriteOptions& options)
      : zf_(zf), sink_(sink), items_(items), options_(options) {}

  void Run() {
    const int workers = std::max(1, options_.workers);
    std::vector<std::thread> threads;
    for (int i = 1; i < workers; ++i) threads.emplace_back([this] { Work(); });
    Work();
    for (std::thread& t : threads) t.join();
  }

  ZipResult& Result() { return result_; }
  bool Failed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
  }

 private:
  struct Deflater {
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
      const std::size_t i = next_.fetch_add(1);
      if (i >= items_.size() || Failed()) return;
      if (!Archive(i, deflater.z, in.get(), out.get(), spool)) return;
    }
  }

  // Waits until item `i` may write; false when the archive has failed.
  bool WaitTurn(std::size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    turn_changed_.wait(lock, [&] { return head_ == i || failed_; });
    return !failed_;
  }
  void PassTurn() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++head_;
    turn_changed_.notify_all();
  }
  void Fail(ZipResult::Status status, const std::string& detail) {
    std::lock_guard<std::mutex> lock(mutex_);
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
  void Progress(std::uint64_t n) {
    if (!options_.progress) return;
    std::lock_guard<std::mutex> lock(progress_mutex_);
    done_ += n;
    options_.progress(done_);
  }

  // Only the item whose turn it is writes into the archive.
  bool Archive(std::size_t i, z_stream& z, unsigned char* in, unsigned char* out, std::string& spool) {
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
    if (!file.Open(item.path)) {
      if (!WaitTurn(i)) return false;
      result_.unreadable.push_back({item.name, SkippedFile::Why::kUnreadable});
      PassTurn();
      Progress(item.size);
      return true;
    }
    deflateReset(&z);
    spool.clear();
    spool.reserve(std::min<std::size_t>(options_.spool_limit, item.size + 1024) + kChunk);
    bool writing = false;  // the entry is open and deflated bytes go straight in
    bool zip64 = item.size >= kZip64From;
    std::uint64_t total = 0;
    uLong crc = crc32(0, nullptr, 0);

    auto begin_writing = [&]() {
      if (!WaitTurn(i)) return false;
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
      return spool.size() < options_.spool_limit || begin_writing();
    };
    auto deflate_all = [&](int flush) {
      for (;;) {
        z.next_out = out;
        z.avail_out = static_cast<uInt>(kChunk);
        int rc = deflate(&z, flush);
        if (rc == Z_STREAM_ERROR) {
          Fail(ZipResult::Status::kWriteFailed, item.name);
          return false;
        }
        const std::size_t produced = kChunk - z.avail_out;
        if (produced > 0 && !emit(out, produced)) return false;
        if (flush == Z_FINISH ? rc == Z_STREAM_END : z.avail_out != 0) return true;
      }
    };

    for (;;) {
      std::int64_t n = file.Read(in, kChunk);
      if (n < 0) {
        if (writing) {
          // Part of it is in the archive already: the archive cannot be whole.
          Fail(ZipResult::Status::kReadFailed, item.name);
          return false;
        }
        if (!WaitTurn(i)) return false;
        result_.unreadable.push_back({item.name, SkippedFile::Why::kUnreadable});
        PassTurn();
        if (item.size > total) Progress(item.size - total);
        return true;
      }
      if (n == 0) break;
      crc = crc32(crc, in, static_cast<uInt>(n));
      total += static_cast<std::uint64_t>(n);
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
    if (!writing && !begin_writing()) return false;
    if (zipCloseFileInZipRaw64(zf_, total, crc) != ZIP_OK) {
      FailWrite(item.name);
      return false;
    }
    result_.entries.push_back({item.name, static_cast<std::uint32_t>(crc), total, false});
    PassTurn();
    return true;
  }

  zipFile zf_;
  Sink& sink_;
  const std::vector<ArchiveItem>& items_;
  const ZipWriteOptions& options_;
  std::atomic<std::size_t> next_{0};
  std::mutex mutex_;
  std::condition_variable turn_changed_;
  std::size_t head_ = 0;
  bool failed_ = false;
  ZipResult result_;
  std::mutex progress_mutex_;
  std::uint64_t done_ = 0;
};

bool IsLockFile(const std::string& name) { return name == "session.lock"; }

}  // namespace

bool CollectFolder(const std::string& root_path, const std::string& root_name, ArchiveList& list) {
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
    std::sort(entries.begin(), entries.end(),
              [](const platform::DirectoryEntry& a, const platform::DirectoryEntry& b) { return a.name < b.name; });
    std::vector<Pending> subfolders;
    for (platform::DirectoryEntry& e : entries) {
      const std::string path = dir.path + sep + e.name;
      const std::string name = dir.name + "/" + e.name;
      using Kind = platform::FileInfo::Kind;
      if (e.info.kind == Kind::kDirectory) {
        if (e.info.link) {
          list.skipped.push_back({name + "/", SkippedFile::Why::kLink});
        } else {
          subfolders.push_back({path, name});
        }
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

ZipResult WriteZip(const std::string& path, const std::vector<ArchiveItem>& items, const ZipWriteOptions& options) {
  ZipResult result;
  Sink sink;
  if (!sink.file.Create(path)) {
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
  const bool closed = zipClose(zf, nullptr) == ZIP_OK;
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

struct OpenedZip {
  Source source;
  unzFile uf = nullptr;
  ~OpenedZip() {
    if (uf) unzClose(uf);
  }
  bool Open(const std::string& path) {
    if (!source.file.Open(path)) return false;
    source.size = source.file.Size();
    zlib_filefunc64_def functions = SourceFunctions();
    uf = unzOpen2_64(&source, &functions);
    return uf != nullptr;
  }
};

std::string CheckPart(const std::string& path, const std::vector<WrittenEntry>& expected, int part, int parts) {
  OpenedZip zip;
  if (!zip.Open(path)) return "cannot open the archive";
  unz_global_info64 global;
  if (unzGetGlobalInfo64(zip.uf, &global) != UNZ_OK) return "no central directory";
  std::unique_ptr<unsigned char[]> buf(new unsigned char[kChunk]);
  std::string name(65536, '\0');
  std::size_t index = 0;
  int rc = expected.empty() ? UNZ_END_OF_LIST_OF_FILE : unzGoToFirstFile(zip.uf);
  for (; rc == UNZ_OK; rc = unzGoToNextFile(zip.uf), ++index) {
    if (index >= expected.size()) return "more entries than written";
    const WrittenEntry& want = expected[index];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip.uf, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr,
                                0) != UNZ_OK) {
      return "unreadable entry " + want.name;
    }
    if (std::string(name.c_str()) != want.name || info.crc != want.crc || info.uncompressed_size != want.size) {
      return "entry differs: " + want.name;
    }
    if (static_cast<int>(index % static_cast<std::size_t>(parts)) != part) continue;
    if (unzOpenCurrentFile(zip.uf) != UNZ_OK) return "bad local header: " + want.name;
    std::uint64_t total = 0;
    for (;;) {
      int n = unzReadCurrentFile(zip.uf, buf.get(), static_cast<unsigned>(kChunk));
      if (n < 0) {
        unzCloseCurrentFile(zip.uf);
        return "cannot inflate " + want.name;
      }
      if (n == 0) break;
      total += static_cast<std::uint64_t>(n);
    }
    if (unzCloseCurrentFile(zip.uf) != UNZ_OK || total != want.size) return "CRC or size wrong: " + want.name;
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE) return "damaged central directory";
  if (index != expected.size()) return "fewer entries than written";
  return {};
}

}  // namespace

std::string CheckZip(const std::string& path, const std::vector<WrittenEntry>& expected, int workers) {
  const int parts = std::max(1, workers);
  std::vector<std::string> problems(static_cast<std::size_t>(parts));
  std::vector<std::thread> threads;
  for (int p = 1; p < parts; ++p) {
    threads.emplace_back([&, p] { problems[static_cast<std::size_t>(p)] = CheckPart(path, expected, p, parts); });
  }
  problems[0] = CheckPart(path, expected, 0, parts);
  for (std::thread& t : threads) t.join();
  for (const std::string& p : problems) {
    if (!p.empty()) return p;
  }
  return {};
}

}  // namespace vestrant
