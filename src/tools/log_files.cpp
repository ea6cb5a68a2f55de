#include "tools/log_files.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "base/bytes.h"
#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/fs.h"

#ifdef VESTRANT_HAVE_ZLIB
#include <zlib.h>
#endif

namespace vestrant {

namespace {

bool IsLogName(std::string_view name, bool& compressed) {
  if (EndsWith(name, ".log.gz") && name.size() > 7) {
    compressed = true;
    return true;
  }
  compressed = false;
  return EndsWith(name, ".log") && name.size() > 4;
}

std::string SizeText(long long bytes) {
  if (bytes < 1024) return std::to_string(bytes) + "B";
  if (bytes < 1024 * 1024) return std::to_string((bytes + 512) / 1024) + "KB";
  const long long tenths = (bytes * 10 + 524288) / 1048576;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "MB";
}

// Where the raw bytes of a log come from.
class Source {
 public:
  virtual ~Source() = default;
  // Up to `size` bytes of the log's text; 0 at the end, -1 on failure.
  virtual long long Next(char* buffer, std::size_t size) = 0;
  // Share of the file consumed, 0..100.
  virtual int Percent() const = 0;
  // What went wrong, after Next gave -1.
  virtual std::string Error() const = 0;
};

int Share(long long done, long long total) {
  if (total <= 0) return 100;
  return static_cast<int>(std::min<long long>(100, done * 100 / total));
}

class PlainSource : public Source {
 public:
  PlainSource(platform::InputFile& file, const LogFileEntry& entry, long long start)
      : file_(file), entry_(entry), done_(start) {}
  long long Next(char* buffer, std::size_t size) override {
    long long n = file_.Read(buffer, size);
    if (n > 0) done_ += n;
    return n;
  }
  int Percent() const override { return Share(done_, file_.Size()); }
  std::string Error() const override { return std::string(logview::kReadFailed) + entry_.path; }

 private:
  platform::InputFile& file_;
  const LogFileEntry& entry_;
  long long done_;
};

#ifdef VESTRANT_HAVE_ZLIB
class GzipSource : public Source {
 public:
  GzipSource(platform::InputFile& file, const LogFileEntry& entry, std::size_t read_bytes)
      : file_(file), entry_(entry), in_(read_bytes) {
    // 32 + 15: a gzip (or zlib) header, found by itself.
    ok_ = inflateInit2(&z_, 32 + 15) == Z_OK;
    failed_ = !ok_;
  }
  ~GzipSource() override {
    if (ok_) inflateEnd(&z_);
  }
  long long Next(char* buffer, std::size_t size) override {
    if (!ok_ || failed_) return -1;
    if (ended_) return 0;
    z_.next_out = reinterpret_cast<Bytef*>(buffer);
    z_.avail_out = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    for (;;) {
      if (z_.avail_in == 0) {
        long long n = file_.Read(reinterpret_cast<char*>(in_.data()), in_.size());
        if (n < 0) return Fail(true, buffer);
        if (n == 0) {
          // The file ends: fine between two members, damage inside one.
          if (in_member_) return Fail(false, buffer);
          ended_ = true;
          return Produced(buffer);
        }
        done_ += n;
        z_.next_in = in_.data();
        z_.avail_in = static_cast<uInt>(n);
      }
      in_member_ = true;
      const int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        // Members may follow one another (gzip -c a b > c): each is read.
        in_member_ = false;
        if (inflateReset(&z_) != Z_OK) return Fail(false, buffer);
      } else if (rc == Z_BUF_ERROR) {
        // No progress: only right when all input was taken (more is read next).
        if (z_.avail_in != 0 && z_.avail_out != 0) return Fail(false, buffer);
      } else if (rc != Z_OK) {
        return Fail(false, buffer);
      }
      if (Produced(buffer) > 0) return Produced(buffer);
    }
  }
  int Percent() const override { return Share(done_, file_.Size()); }
  std::string Error() const override {
    return std::string(read_error_ ? logview::kReadFailed : logview::kDamaged) + entry_.path;
  }

 private:
  // The text before the fault is handed on first; the fault on the next call.
  long long Fail(bool read_error, const char* buffer) {
    read_error_ = read_error;
    failed_ = true;
    return Produced(buffer) > 0 ? Produced(buffer) : -1;
  }
  long long Produced(const char* buffer) const {
    return static_cast<long long>(reinterpret_cast<const char*>(z_.next_out) - buffer);
  }
  platform::InputFile& file_;
  const LogFileEntry& entry_;
  std::vector<Bytef> in_;
  z_stream z_{};
  bool ok_ = false;
  bool ended_ = false;
  bool in_member_ = false;
  bool read_error_ = false;
  bool failed_ = false;
  long long done_ = 0;
};

// The size of the text a gzip file holds, from its trailer (modulo 4 GB,
// of the last member); -1 when there is none to read.
long long GzipTextSize(platform::InputFile& file) {
  const long long size = file.Size();
  unsigned char tail[4];
  if (size < 18 || !file.Seek(size - 4) || file.Read(reinterpret_cast<char*>(tail), 4) != 4) return -1;
  if (!file.Seek(0)) return -1;
  return static_cast<long long>(tail[0]) | static_cast<long long>(tail[1]) << 8 |
         static_cast<long long>(tail[2]) << 16 | static_cast<long long>(tail[3]) << 24;
}
#endif

// Cuts the raw bytes into lines, converts them and hands the text on in pieces.
class LineSink {
 public:
  LineSink(const LineConverter& convert, const std::function<void(std::string&&, int)>& text,
           const LogReadOptions& options)
      : convert_(convert), text_(text), options_(options) {}

  // Drops everything up to and including the first line end still to come.
  void SkipPartialLine() { skipping_ = true; }
  // A line put before the first line of text (none when no text comes).
  void NoteBefore(std::string_view note) { note_.assign(note).append("\n"); }
  void Note(std::string_view note) { out_.append(note).append("\n"); }

  void Feed(std::string_view raw, int percent) {
    percent_ = percent;
    if (skipping_) {
      std::size_t nl = raw.find('\n');
      if (nl == std::string_view::npos) return;
      raw.remove_prefix(nl + 1);
      skipping_ = false;
    }
    // Only what ends in a line end is taken now; the rest waits for more.
    std::size_t last = raw.rfind('\n');
    if (last == std::string_view::npos) {
      carry_.append(raw);
      // A line without end longer than a few pieces is handed on as it is.
      if (carry_.size() >= options_.chunk_bytes * 4) {
        Line(carry_, "");
        carry_.clear();
      }
      Flush(false);
      return;
    }
    std::string_view whole = raw.substr(0, last + 1);
    if (!carry_.empty()) {
      const std::size_t nl = whole.find('\n');
      carry_.append(whole.substr(0, nl + 1));
      Lines(carry_);
      carry_.clear();
      whole.remove_prefix(nl + 1);
    }
    Lines(whole);
    carry_.assign(raw.substr(last + 1));
    Flush(false);
  }

  // Ends the text early: a line still incomplete is dropped, then the note.
  void CutOff(std::string_view note) {
    carry_.clear();
    Note(note);
    Flush(true);
  }

  void Finish(int percent) {
    percent_ = percent;
    if (!carry_.empty() && !skipping_) Line(carry_, "");
    carry_.clear();
    Flush(true);
  }

  long long Delivered() const { return delivered_ + static_cast<long long>(out_.size()); }

 private:
  // Whole lines, each ending in "\n".
  void Lines(std::string_view lines) {
    TakeNote();
    if (!convert_) {
      out_.append(lines);
      return;
    }
    while (!lines.empty()) {
      std::size_t nl = lines.find('\n');
      std::size_t end = nl;
      if (end > 0 && lines[end - 1] == '\r') --end;
      Line(lines.substr(0, end), lines.substr(end, nl + 1 - end));
      lines.remove_prefix(nl + 1);
    }
  }
  void TakeNote() {
    if (note_.empty()) return;
    out_ += note_;
    note_.clear();
  }
  void Line(std::string_view line, std::string_view ending) {
    TakeNote();
    std::string_view body = line;
    std::string_view end = ending;
    if (end.empty() && EndsWith(body, "\r")) {
      body.remove_suffix(1);
      end = "\r";
    }
    if (convert_) {
      out_ += convert_(body);
    } else {
      out_.append(body);
    }
    out_.append(end);
  }
  void Flush(bool last) {
    if (out_.empty()) return;
    if (!last && out_.size() < options_.chunk_bytes) return;
    delivered_ += static_cast<long long>(out_.size());
    std::string piece;
    piece.swap(out_);
    text_(std::move(piece), percent_);
  }

  const LineConverter& convert_;
  const std::function<void(std::string&&, int)>& text_;
  const LogReadOptions& options_;
  std::string carry_;
  std::string out_;
  std::string note_;
  bool skipping_ = false;
  int percent_ = 0;
  long long delivered_ = 0;
};

bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Finds the next candidate at or after `pos` whose bytes match, letters
// folded unless `match_case`; npos when none starts before `limit`.
std::size_t Candidate(std::string_view text, std::string_view needle, std::size_t pos, std::size_t limit,
                      bool match_case) {
  const std::size_t last_start = text.size() - needle.size();
  limit = std::min(limit, last_start + 1);
  if (match_case) {
    std::size_t at = text.find(needle, pos);
    return at < limit ? at : std::string_view::npos;
  }
  const char first = Fold(needle[0]);
  for (std::size_t i = pos; i < limit; ++i) {
    if (Fold(text[i]) != first) continue;
    std::size_t k = 1;
    while (k < needle.size() && Fold(text[i + k]) == Fold(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// For a double-byte code page: whether `pos` starts a character, walking
// from `known` (a character start at or before it, carried between calls so
// a long line is walked once).
bool StartsCharacter(std::string_view text, std::size_t pos, std::size_t& known) {
  if (known > pos) known = 0;
  // A line end is never part of a character: the walk can start after the last one.
  std::size_t nl = text.substr(known, pos - known).rfind('\n');
  if (nl != std::string_view::npos) known += nl + 1;
  std::size_t i = known;
  while (i < pos) {
    std::size_t step = IsLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i + step > pos) break;
    i += step;
  }
  known = i;
  return i == pos;
}

// The candidate matches character by character: the second byte of a
// double-byte character is compared exactly, never folded.
bool MatchesCharacters(std::string_view text, std::size_t at, std::string_view needle) {
  std::size_t k = 0;
  while (k < needle.size()) {
    const char c = needle[k];
    if (IsLead(static_cast<unsigned char>(c)) && k + 1 < needle.size()) {
      if (text[at + k] != c || text[at + k + 1] != needle[k + 1]) return false;
      k += 2;
    } else {
      if (Fold(text[at + k]) != Fold(c)) return false;
      ++k;
    }
  }
  return true;
}

std::size_t Search(std::string_view text, std::string_view needle, std::size_t begin, std::size_t limit,
                   bool match_case, bool utf8) {
  std::size_t known = 0;
  for (std::size_t pos = begin;; ++pos) {
    std::size_t at = Candidate(text, needle, pos, limit, match_case);
    if (at == std::string_view::npos) return at;
    if (utf8 || (StartsCharacter(text, at, known) && (match_case || MatchesCharacters(text, at, needle)))) {
      return at;
    }
    pos = at;
  }
}

}  // namespace

std::vector<LogFileEntry> ListLogFiles(const RunDir& run_dir) {
  std::vector<LogFileEntry> out;
  const std::string logs = run_dir.File("logs");
  for (const std::string& name : platform::ListDirectory(logs)) {
    LogFileEntry e;
    if (!IsLogName(name, e.compressed)) continue;
    platform::FileStatus st;
    e.name = name;
    e.path = logs + std::string(platform::PathSeparator()) + name;
    if (!platform::StatFile(e.path, st)) continue;
    e.size = st.size;
    e.modified = st.modified;
    out.push_back(std::move(e));
  }
  platform::FileStatus st;
  const std::string old_log = run_dir.File("server.log");
  if (platform::StatFile(old_log, st)) out.push_back(LogFileEntry{"server.log", old_log, st.size, st.modified, false});
  std::stable_sort(out.begin(), out.end(), [](const LogFileEntry& a, const LogFileEntry& b) {
    if (a.modified != b.modified) return a.modified > b.modified;
    return a.name > b.name;
  });
  return out;
}

std::string LogFileLabel(const LogFileEntry& entry) {
  std::string when;
  std::time_t t = static_cast<std::time_t>(entry.modified);
  if (const std::tm* local = std::localtime(&t)) {
    char buf[32];
    if (std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", local) > 0) when = buf;
  }
  return entry.name + "  " + when + "  " + SizeText(entry.size);
}

bool GzipSupported() {
#ifdef VESTRANT_HAVE_ZLIB
  return true;
#else
  return false;
#endif
}

std::string ReadLogFile(const LogFileEntry& entry, const LineConverter& convert,
                        const std::function<void(std::string&& text, int percent)>& text,
                        const std::atomic<bool>* cancel, const LogReadOptions& options,
                        const std::function<void(long long bytes)>& expected) {
  platform::InputFile file;
  if (!file.Open(entry.path)) return std::string(logview::kOpenFailed) + entry.path;
  LineSink sink(convert, text, options);

  std::unique_ptr<Source> source;
  long long text_size = file.Size();
  if (entry.compressed) {
#ifdef VESTRANT_HAVE_ZLIB
    const std::size_t read_bytes = std::max<std::size_t>(options.read_bytes, 1);
    text_size = GzipTextSize(file);
    // The trailer is only a hint (it is garbage in a cut-off file): when it
    // says "too long", the text is measured by decoding it once.
    if (text_size > options.max_bytes) {
      text_size = 0;
      GzipSource count(file, entry, read_bytes);
      std::vector<char> scratch(read_bytes);
      for (long long n; (n = count.Next(scratch.data(), scratch.size())) > 0;) {
        if (cancel && cancel->load()) return {};
        text_size += n;
      }
      if (!file.Seek(0)) return std::string(logview::kReadFailed) + entry.path;
    }
    source = std::make_unique<GzipSource>(file, entry, read_bytes);
#else
    return std::string(logview::kNoGzip) + entry.path;
#endif
  }
  // Of a long log, its end: the newest lines.
  long long skip = text_size > options.max_bytes ? text_size - options.max_bytes : 0;
  if (skip > 0) {
    sink.NoteBefore(logview::kTailOnly);
    sink.SkipPartialLine();
  }
  if (expected && text_size > 0) expected(std::min(text_size, options.max_bytes));
  if (!source) {
    if (skip > 0 && !file.Seek(skip)) return std::string(logview::kReadFailed) + entry.path;
    source = std::make_unique<PlainSource>(file, entry, skip);
    skip = 0;
  }

  std::vector<char> buffer(std::max<std::size_t>(options.read_bytes, 1));
  for (;;) {
    if (cancel && cancel->load()) return {};
    long long n = source->Next(buffer.data(), buffer.size());
    if (n < 0) {
      sink.Finish(source->Percent());
      return source->Error();
    }
    if (n == 0) break;
    std::string_view piece(buffer.data(), static_cast<std::size_t>(n));
    // A compressed log is skipped through by reading it.
    if (skip > 0) {
      const long long dropped = std::min<long long>(skip, n);
      skip -= dropped;
      piece.remove_prefix(static_cast<std::size_t>(dropped));
      if (piece.empty()) continue;
    }
    sink.Feed(piece, source->Percent());
    // The trailer's size can be wrong (several members, 4 GB and more):
    // the limit holds all the same.
    if (sink.Delivered() > 2 * options.max_bytes) {
      sink.CutOff(logview::kCutOff);
      return {};
    }
  }
  sink.Finish(100);
  return {};
}

SearchHit FindNext(std::string_view text, std::string_view needle, std::size_t from, bool match_case, bool utf8) {
  SearchHit hit;
  if (needle.empty() || needle.size() > text.size()) return hit;
  from = std::min(from, text.size());
  std::size_t at = Search(text, needle, from, text.size(), match_case, utf8);
  if (at == std::string_view::npos && from > 0) {
    at = Search(text, needle, 0, from, match_case, utf8);
    hit.wrapped = at != std::string_view::npos;
  }
  if (at == std::string_view::npos) return hit;
  hit.found = true;
  hit.offset = at;
  hit.length = needle.size();
  return hit;
}

std::size_t LineOfOffset(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

LogViewer::LogViewer(const RunDir& run_dir, Poster& poster, LineConverter convert, LogReadOptions options)
    : run_dir_(run_dir),
      poster_(poster),
      convert_(std::move(convert)),
      options_(options),
      current_(std::make_shared<std::uint64_t>(0)) {}

LogViewer::~LogViewer() {
  StopCurrent();
  current_.reset();
  workers_.JoinAll();
}

void LogViewer::StopCurrent() {
  if (cancel_) cancel_->store(true);
  cancel_.reset();
  loading_ = false;
}

void LogViewer::Close() {
  StopCurrent();
  *current_ = ++generation_;
  text_.clear();
  text_.shrink_to_fit();
}

void LogViewer::Open(const LogFileEntry& entry, Events events) {
  StopCurrent();
  const std::uint64_t gen = ++generation_;
  *current_ = gen;
  text_.clear();
  text_.shrink_to_fit();
  loading_ = true;
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  if (events.cleared) events.cleared();

  auto shared_events = std::make_shared<Events>(std::move(events));
  std::weak_ptr<std::uint64_t> current = current_;
  // Closures of a stopped read (or of a viewer that is gone) do nothing.
  auto live = [current, gen] {
    auto c = current.lock();
    return c && *c == gen;
  };
  workers_.Spawn([this, entry, cancel = cancel_, shared_events, live] {
    auto on_text = [this, shared_events, live](std::string&& piece, int percent) {
      poster_.Post([this, shared_events, live, piece = std::move(piece), percent]() mutable {
        if (!live()) return;
        const std::size_t start = text_.size();
        text_ += piece;
        if (shared_events->appended) shared_events->appended(std::string_view(text_).substr(start));
        if (shared_events->progress) shared_events->progress(percent);
      });
    };
    // Room for the whole text at once, so it grows without being copied.
    auto reserve = [this, live](long long bytes) {
      poster_.Post([this, live, bytes] {
        if (live()) text_.reserve(static_cast<std::size_t>(bytes) + bytes / 8 + 4096);
      });
    };
    std::string error = ReadLogFile(entry, convert_, on_text, cancel.get(), options_, reserve);
    if (cancel->load()) return;
    poster_.Post([this, shared_events, live, error] {
      if (!live()) return;
      loading_ = false;
      if (shared_events->finished) shared_events->finished(error);
    });
  });
}

SearchHit LogViewer::FindNext(std::string_view needle, std::size_t from, bool match_case) const {
  return vestrant::FindNext(text_, needle, from, match_case, platform::NarrowIsUtf8());
}

}  // namespace vestrant
