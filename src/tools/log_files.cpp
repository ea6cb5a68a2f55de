/*
 * Lists the server's logs, searches text with regard to its coding, and runs the viewer that
 * indexes one log at a time. The free functions search a text held in memory: Candidate finds byte
 * matches fast, and Search then checks them against character borders. LogViewer leaves indexing
 * and searching to workers that hold their own reference to the index and a cancel flag, and takes
 * the outcome back through the poster. The counters behind current_ and current_search_ decide
 * whether a posted outcome still counts, so they must move on whenever a file or search is
 * replaced.
 */
#include "tools/log_files.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>

#include "base/bytes.h"
#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/fs.h"
#include "tools/log_index.h"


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

// Rounds to the nearest unit in integers: 1536 bytes give (1536 + 512) / 1024 = 2KB, and 1572864
// bytes give 16252928 / 1048576 = 15 tenths, shown as 1.5MB.
std::string SizeText(long long bytes) {
  if (bytes < 1024) return std::to_string(bytes) + "B";
  if (bytes < 1024 * 1024) return std::to_string((bytes + 512) / 1024) + "KB";
  const long long tenths = (bytes * 10 + 524288) / 1048576;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "MB";
}

bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Eight bytes at a time: a word with a byte equal to `b` after "| 0x20".
inline bool HasFolded(std::uint64_t word, std::uint64_t pattern) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  const std::uint64_t x = (word | (kOnes * 0x20)) ^ pattern;
  // A byte of x is 0 where the folded byte equals the pattern's, and the subtraction then sets its
  // top bit. A borrow can also mark the byte above such a 0, so the result tells that a match
  // exists, not where. The pattern must repeat a lower-case letter, since every byte compared has
  // 0x20 set.
  return ((x - kOnes) & ~x & (kOnes * 0x80)) != 0;
}

// Finds the next candidate at or after `pos` whose bytes match, letters
// folded unless `match_case`; npos when none starts before `limit`.
std::size_t Candidate(std::string_view text, std::string_view needle, std::size_t pos, std::size_t limit,
                      bool match_case) {
  // Needs a needle that is neither empty nor longer than the text, which FindInText and FindNext
  // check. `limit` bounds where a match starts, not where it ends: with 10 bytes of text and a
  // needle of 3, the last start is 7.
  const std::size_t last_start = text.size() - needle.size();
  limit = std::min(limit, last_start + 1);
  if (match_case || !((needle[0] | 0x20) >= 'a' && (needle[0] | 0x20) <= 'z')) {
    const char first = needle[0];
    for (std::size_t i = pos; i < limit;) {
      const void* hit = std::memchr(text.data() + i, first, limit - i);
      if (!hit) return std::string_view::npos;
      i = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
      std::size_t k = 1;
      if (match_case) {
        if (text.compare(i, needle.size(), needle) == 0) return i;
      } else {
        while (k < needle.size() && Fold(text[i + k]) == Fold(needle[k])) ++k;
        if (k == needle.size()) return i;
      }
      ++i;
    }
    return std::string_view::npos;
  }
  const char first = Fold(needle[0]);
  const std::uint64_t pattern = 0x0101010101010101ULL * static_cast<unsigned char>(first);
  for (std::size_t i = pos; i < limit; ++i) {
    // Whole words without a candidate are passed over.
    while (i + 8 <= limit) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      if (HasFolded(word, pattern)) break;
      i += 8;
    }
    if (i >= limit) break;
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
    // `pos` lies inside a double-byte character. `i` stays on its first byte, so `known` remains a
    // character start for the next call. With the bytes 0xB0 0x61, a search for "a" hits position
    // 1, the walk stops at 0, and the hit is refused.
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
      // The bytes 0xC4 0x41 and 0xC4 0x61 pass Candidate's folding as "A" and "a", but they are
      // two different characters and are refused here.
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
    // In UTF-8 a well-formed needle cannot match from the middle of a character, so the byte match
    // stands. In other codings a refused candidate moves the search one byte on, with `known` kept
    // so that the walk does not start over.
    if (utf8 || (StartsCharacter(text, at, known) && (match_case || MatchesCharacters(text, at, needle)))) {
      return at;
    }
    pos = at;
  }
}

}  // namespace

std::size_t FindInText(std::string_view text, std::string_view needle, std::size_t begin, std::size_t limit,
                       bool match_case, bool utf8) {
  // The lengths are compared before the subtraction, which would otherwise wrap round for a needle
  // longer than the text.
  if (needle.empty() || needle.size() > text.size() || begin > text.size() - needle.size()) {
    return std::string_view::npos;
  }
  return Search(text, needle, begin, limit, match_case, utf8);
}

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

SearchHit FindNext(std::string_view text, std::string_view needle, std::size_t from, bool match_case, bool utf8) {
  SearchHit hit;
  if (needle.empty() || needle.size() > text.size()) return hit;
  from = std::min(from, text.size());
  std::size_t at = Search(text, needle, from, text.size(), match_case, utf8);
  if (at == std::string_view::npos && from > 0) {
    // What remains are starts in [0, from). In "abcab" with `from` 4, "ab" no longer fits at 4 or
    // later, so the match at 0 is found and marked as wrapped.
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

LogViewer::LogViewer(const RunDir& run_dir, Poster& poster, LineConverter convert, std::uint64_t gzip_limit)
    : run_dir_(run_dir),
      poster_(poster),
      convert_(std::move(convert)),
      gzip_limit_(gzip_limit),
      current_(std::make_shared<std::uint64_t>(0)),
      current_search_(std::make_shared<std::uint64_t>(0)) {}

// Cancelling first keeps the wait short. StopCurrent still uses the search counter, so the resets
// come after it, and the join comes last because the workers use this object.
LogViewer::~LogViewer() {
  StopCurrent();
  current_.reset();
  current_search_.reset();
  workers_.JoinAll();
}

void LogViewer::StopSearch() {
  if (search_cancel_) search_cancel_->store(true);
  search_cancel_.reset();
  searching_ = false;
  // Voids a result that was posted but has not run yet, which the flag can no longer stop.
  ++*current_search_;
}

// Leaves current_ alone, so the caller must give it a new number or drop it; otherwise a
// `finished` event already posted would still arrive.
void LogViewer::StopCurrent() {
  StopSearch();
  if (cancel_) cancel_->store(true);
  cancel_.reset();
  loading_ = false;
}

void LogViewer::Close() {
  StopCurrent();
  *current_ = ++generation_;
  index_.reset();
  percent_.reset();
  workers_.ReapFinished();
}

std::size_t LogViewer::Lines() const { return index_ ? static_cast<std::size_t>(index_->Lines()) : 0; }

std::vector<std::string> LogViewer::Read(std::size_t first, std::size_t count) const {
  std::vector<std::string> out;
  if (!index_) return out;
  for (LogIndex::Line& line : index_->Read(first, count)) {
    std::string text = convert_ ? convert_(line.text) : std::move(line.text);
    if (line.cut) text += logview::kCutMark;
    out.push_back(std::move(text));
  }
  return out;
}

void LogViewer::Open(const LogFileEntry& entry, Events events) {
  StopCurrent();
  const std::uint64_t gen = ++generation_;
  *current_ = gen;
  LogIndex::Options options;
  options.gzip_limit = gzip_limit_;
  // Index, progress and cancel flag are made new for each file, so a worker of the previous one
  // that has not ended yet cannot touch the new state.
  index_ = std::make_shared<LogIndex>(entry, options);
  percent_ = std::make_shared<std::atomic<int>>(0);
  loading_ = true;
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  if (events.cleared) events.cleared();

  auto finished = std::make_shared<std::function<void(const std::string&)>>(std::move(events.finished));
  std::weak_ptr<std::uint64_t> current = current_;
  workers_.Spawn([this, index = index_, percent = percent_, cancel = cancel_, finished, current, gen] {
    std::string error = index->Build(*cancel, [&percent](int p) { percent->store(p); });
    if (cancel->load()) return;
    // Reached on failure too, as `error` is not looked at: 100 says that reading ended, not that
    // it went well.
    percent->store(100);
    // Closures of a stopped read (or of a viewer that is gone) do nothing.
    poster_.Post([this, finished, current, gen, error] {
      // This test comes before any use of `this`, because the viewer may already be gone when the
      // closure runs.
      auto c = current.lock();
      if (!c || *c != gen) return;
      loading_ = false;
      if (*finished) (*finished)(error);
    });
  });
}

void LogViewer::Search(const std::string& needle, std::size_t line, std::size_t column, bool forward,
                       std::function<void(const SearchResult&)> done) {
  StopSearch();
  // Without an open file `done` is not called.
  if (!index_) return;
  searching_ = true;
  const std::uint64_t gen = ++*current_search_;
  search_cancel_ = std::make_shared<std::atomic<bool>>(false);
  std::weak_ptr<std::uint64_t> current = current_search_;
  auto shared_done = std::make_shared<std::function<void(const SearchResult&)>>(std::move(done));
  workers_.Spawn([this, index = index_, cancel = search_cancel_, needle, line, column, forward, shared_done, current,
                  gen] {
    const bool utf8 = platform::NarrowIsUtf8();
    LogIndex::Hit hit = index->Search(needle, line, column, forward, false, utf8, *cancel);
    std::size_t found_size = needle.size();
    // A log in UTF-8 on a system of another code page (a Java 18 server on a
    // Chinese Windows): the needle is looked for in both codings, the nearer wins.
    if (!utf8 && !cancel->load()) {
      const std::string other = platform::CodePage::System().ToUtf8(needle);
      // Plain ASCII is the same in both codings and needs no second search.
      if (other != needle) {
        const LogIndex::Hit alt = index->Search(other, line, column, forward, false, true, *cancel);
        const auto before = [forward](const LogIndex::Hit& a, const LogIndex::Hit& b) {
          if (!b.found) return a.found;
          if (!a.found || a.wrapped != b.wrapped) return a.found && !a.wrapped;
          const bool earlier = a.line != b.line ? a.line < b.line : a.column < b.column;
          // Forward (or round from the top) the first; backward (or round from the end) the last.
          return forward ? earlier : !earlier;
        };
        if (before(alt, hit)) {
          hit = alt;
          found_size = other.size();
        }
      }
    }
    if (cancel->load()) return;
    SearchResult result{hit.found, static_cast<std::size_t>(hit.line), hit.column, found_size, hit.column,
                        found_size, hit.wrapped};
    // The file's bytes were searched: the match's place in the line as shown.
    if (hit.found && convert_) {
      const std::vector<LogIndex::Line> raw = index->Read(hit.line, 1);
      if (!raw.empty() && hit.column + found_size <= raw[0].text.size()) {
        const std::string_view text = raw[0].text;
        // Converting the line up to the match and up to its end gives both places as shown. If
        // convert_ turns 2-byte characters into 3 bytes, a match of 4 bytes at column 2 gets
        // column 3 and length 9 - 3 = 6. raw_column and raw_length keep the file's bytes. convert_
        // runs on the worker here while Read may be calling it as well, so it has to bear calls
        // from two threads.
        result.column = convert_(text.substr(0, hit.column)).size();
        result.length = convert_(text.substr(0, hit.column + found_size)).size() - result.column;
      }
    }
    poster_.Post([this, shared_done, current, gen, result] {
      auto c = current.lock();
      if (!c || *c != gen) return;
      searching_ = false;
      search_cancel_.reset();
      if (*shared_done) (*shared_done)(result);
    });
  });
}

}  // namespace vestrant
