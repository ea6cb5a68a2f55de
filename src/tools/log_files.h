#pragma once
// The server-log viewer: the server's log files, newest first, one of them
// indexed on a worker thread (tools/log_index.h), and a search.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/poster.h"
#include "platform/run_dir.h"
#include "base/worker_set.h"

namespace vestrant {

namespace logview {
inline constexpr std::string_view kOpenFailed = "无法打开日志文件：";
inline constexpr std::string_view kReadFailed = "日志文件读取失败：";
inline constexpr std::string_view kDamaged = "压缩日志已损坏：";
inline constexpr std::string_view kNoGzip = "此版本不能读取压缩日志：";
inline constexpr std::string_view kCutOff = "（文件太大，后面的部分没有显示）";
}  // namespace logview

struct LogFileEntry {
  // The file's own name ("latest.log", "2024-05-01-1.log.gz", "server.log").
  std::string name;
  std::string path;
  long long size = 0;
  // Last change, seconds since 1970 UTC.
  std::int64_t modified = 0;
  bool compressed = false;
};

// logs/*.log and logs/*.log.gz, and the server.log older servers write into
// the run directory; newest first (by last change, then by name).
std::vector<LogFileEntry> ListLogFiles(const RunDir& run_dir);
// What the file list shows: "latest.log  2024-05-01 12:30  1.2MB" (local time).
std::string LogFileLabel(const LogFileEntry& entry);

// Whether this build reads .gz logs.
bool GzipSupported();

// Turns one line (without its line end) into the text shown.
using LineConverter = std::function<std::string(std::string_view line)>;

struct SearchHit {
  bool found = false;
  std::size_t offset = 0;  // byte offset in the text
  std::size_t length = 0;
  bool wrapped = false;  // found only by starting again at the top
};

// "下一个": the first occurrence of `needle` starting at `from` or later;
// when there is none, the first one from the top (wrapped). Without
// `match_case` ASCII letters match either case. `utf8` tells how the text is
// coded: in a double-byte code page (GBK) a match must start on a character
// and the second byte of a character is never taken for a letter.
SearchHit FindNext(std::string_view text, std::string_view needle, std::size_t from, bool match_case, bool utf8);

// The first match of FindNext's rules starting in [begin, limit); npos when none.
std::size_t FindInText(std::string_view text, std::string_view needle, std::size_t begin, std::size_t limit,
                       bool match_case, bool utf8);

// The 0-based line that holds the byte at `offset`.
std::size_t LineOfOffset(std::string_view text, std::size_t offset);

class LogIndex;

// The log files of a run directory and the one open: indexed on a worker
// thread, its lines read as they are shown, searched on a worker thread.
class LogViewer {
 public:
  struct Events {
    // A new file is being read: empty the view.
    std::function<void()> cleared;
    // Reading ended; "" when all was read, else the message for the user.
    std::function<void(const std::string& error)> finished;
  };
  struct SearchResult {
    bool found = false;
    std::size_t line = 0;
    std::size_t column = 0;  // of the line as shown, as is the length
    std::size_t length = 0;
    // In the file's bytes: where the next search goes on from.
    std::size_t raw_column = 0;
    std::size_t raw_length = 0;
    bool wrapped = false;
  };

  // `gzip_limit`: a compressed log is shown up to this many decoded bytes.
  LogViewer(const RunDir& run_dir, Poster& poster, LineConverter convert = {},
            std::uint64_t gzip_limit = 1ULL << 30);
  // Stops a read or search in progress and waits for it.
  ~LogViewer();
  LogViewer(const LogViewer&) = delete;
  LogViewer& operator=(const LogViewer&) = delete;

  std::vector<LogFileEntry> Files() const { return ListLogFiles(run_dir_); }
  void SetGzipLimit(std::uint64_t bytes) { gzip_limit_ = bytes; }

  // GUI thread. Starts indexing the file on a worker thread; a read still
  // in progress is stopped. Events arrive on the GUI thread.
  void Open(const LogFileEntry& entry, Events events);
  // GUI thread. Stops reading and searching and lets the file go.
  void Close();

  bool Loading() const { return loading_; }
  // The lines known so far, and the share of the file read (0..100).
  std::size_t Lines() const;
  int Percent() const { return percent_ ? percent_->load() : 0; }
  // Lines [first, first + count), converted; a cut one ends in kCutMark.
  std::vector<std::string> Read(std::size_t first, std::size_t count) const;

  // GUI thread. Looks for `needle` on a worker thread from the place
  // (line, byte column), forward or backward, going round the end once;
  // `done` hears the result on the GUI thread unless stopped first. A
  // search still running is stopped.
  void Search(const std::string& needle, std::size_t line, std::size_t column, bool forward,
              std::function<void(const SearchResult&)> done);
  void StopSearch();
  bool Searching() const { return searching_; }

 private:
  void StopCurrent();

  const RunDir& run_dir_;
  Poster& poster_;
  LineConverter convert_;
  std::uint64_t gzip_limit_;

  // GUI thread only.
  std::shared_ptr<LogIndex> index_;
  std::shared_ptr<std::atomic<int>> percent_;
  bool loading_ = false;
  bool searching_ = false;
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::shared_ptr<std::atomic<bool>> search_cancel_;
  // The liveness of posted closures: a new file or search makes the old ones void.
  std::shared_ptr<std::uint64_t> current_;
  std::shared_ptr<std::uint64_t> current_search_;
  std::uint64_t generation_ = 0;
  WorkerSet workers_;
};

}  // namespace vestrant
