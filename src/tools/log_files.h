#pragma once
// The server-log viewer: the server's log files, newest first, one of them
// read on a worker thread in pieces (a .gz through zlib), and a search.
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
inline constexpr std::string_view kTailOnly = "（文件太大，只显示最后一部分）";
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

struct LogReadOptions {
  // Text is handed on in pieces of about this size, always whole lines.
  std::size_t chunk_bytes = 1 << 20;
  // Of a longer file only the last this many bytes (uncompressed) are read,
  // so a huge log neither fills the memory nor takes minutes.
  long long max_bytes = 128LL << 20;
  // The size of one read of the file.
  std::size_t read_bytes = 256 * 1024;
};

// Reads a log file on the calling thread: every line through `convert`
// (identity when empty), keeping its line end, handed to `text` in pieces
// with the share of the file read so far (0..100). Stops early when `cancel`
// becomes true. Returns "" when the whole file (or its allowed tail) was
// read, else the message for the user; what was read before an error has
// been handed on. `expected` learns the size of the text to come (before the
// converter) ahead of the first piece.
std::string ReadLogFile(const LogFileEntry& entry, const LineConverter& convert,
                        const std::function<void(std::string&& text, int percent)>& text,
                        const std::atomic<bool>* cancel = nullptr, const LogReadOptions& options = {},
                        const std::function<void(long long bytes)>& expected = {});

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

// The 0-based line that holds the byte at `offset`.
std::size_t LineOfOffset(std::string_view text, std::size_t offset);

class LogViewer {
 public:
  struct Events {
    // A new file is being read: empty the view.
    std::function<void()> cleared;
    // Text added at the end of Text().
    std::function<void(std::string_view text)> appended;
    std::function<void(int percent)> progress;
    // Reading ended; "" when all was read, else the message for the user.
    std::function<void(const std::string& error)> finished;
  };

  LogViewer(const RunDir& run_dir, Poster& poster, LineConverter convert = {}, LogReadOptions options = {});
  // Stops a read in progress and waits for it.
  ~LogViewer();
  LogViewer(const LogViewer&) = delete;
  LogViewer& operator=(const LogViewer&) = delete;

  std::vector<LogFileEntry> Files() const { return ListLogFiles(run_dir_); }

  // GUI thread. Starts reading the file on a worker thread; a read still in
  // progress is stopped and its text dropped. Events arrive on the GUI thread.
  void Open(const LogFileEntry& entry, Events events);
  // GUI thread. Stops reading and empties the text.
  void Close();

  // GUI thread: the text read so far (system code page).
  const std::string& Text() const { return text_; }
  bool Loading() const { return loading_; }
  // FindNext in Text(), for the system's code page.
  SearchHit FindNext(std::string_view needle, std::size_t from, bool match_case = false) const;

 private:
  void StopCurrent();

  const RunDir& run_dir_;
  Poster& poster_;
  LineConverter convert_;
  LogReadOptions options_;

  // GUI thread only.
  std::string text_;
  bool loading_ = false;
  std::uint64_t generation_ = 0;
  std::shared_ptr<std::atomic<bool>> cancel_;
  // The liveness of posted closures, and the generation they belong to.
  std::shared_ptr<std::uint64_t> current_;
  WorkerSet workers_;
};

}  // namespace vestrant
