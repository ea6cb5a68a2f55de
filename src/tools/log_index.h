#pragma once
// A log of any size, seen through an index of its lines: the file is read
// once, in blocks, on a worker thread, keeping only where every few KB of
// lines start; a line is read from the file when it is asked for. A .gz is
// decoded once the same way, keeping points the decoder can start again
// from, and later reads decode a block from the nearest point into a small
// cache. The memory follows neither the number of lines nor the text's size.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tools/log_files.h"

namespace vestrant {

namespace logview {
// A longer line is shown cut, with this mark after it.
inline constexpr std::size_t kLongLine = 64 * 1024;
inline constexpr std::string_view kCutMark = " …（此行太长，后面的部分没有显示）";
// Default of the decoded-size limit of a compressed log.
inline constexpr std::uint64_t kDefaultGzipLimit = 1ULL << 30;
}  // namespace logview

class LogBytes;

struct LogIndexOptions {
  // A compressed log is shown up to this many decoded bytes.
  std::uint64_t gzip_limit = logview::kDefaultGzipLimit;
  // The size of one read of the file while indexing or searching.
  std::size_t block_bytes = 1 << 20;
};

class LogIndex {
 public:
  using Options = LogIndexOptions;

  explicit LogIndex(LogFileEntry entry, Options options = {});
  ~LogIndex();
  LogIndex(const LogIndex&) = delete;
  LogIndex& operator=(const LogIndex&) = delete;

  // Worker thread, once: reads the whole file, making the index as it goes;
  // `progress` hears the share read (0..100) after every block. Returns ""
  // when all was read (or `cancel` stopped it), else the message for the
  // user; the lines indexed before an error stay readable.
  std::string Build(const std::atomic<bool>& cancel, const std::function<void(int percent)>& progress = {});

  // Any thread. The lines known so far: while Build runs, only whole lines.
  std::uint64_t Lines() const;
  bool Complete() const { return complete_.load(); }
  // The compressed text went past the limit: its last line is the note.
  bool LimitReached() const { return limit_reached_.load(); }

  struct Line {
    std::string text;  // without its line end; at most kLongLine bytes
    bool cut = false;  // the line goes on beyond text
  };
  // Any thread. Lines [first, first + count) that exist; empty on a read error.
  std::vector<Line> Read(std::uint64_t first, std::size_t count) const;

  struct Hit {
    bool found = false;
    std::uint64_t line = 0;
    std::size_t column = 0;  // byte column in the line
    bool wrapped = false;    // found only after going round the end
  };
  // Any thread (a worker). The next match of `needle` after the place
  // (line, column) going forward (at or after it), or the last one before
  // it going backward, going round the end once; the rules of FindNext.
  // Returns nothing found when `cancel` is set.
  Hit Search(std::string_view needle, std::uint64_t line, std::size_t column, bool forward, bool match_case, bool utf8,
             const std::atomic<bool>& cancel) const;

 private:
  struct Checkpoint {
    std::uint64_t line;
    std::uint64_t offset;
  };
  // Where line `line` starts; false beyond the lines known.
  bool LineStart(std::uint64_t line, std::uint64_t& offset) const;
  // The line holding the byte at `offset`, counted from a checkpoint.
  std::uint64_t LineOf(std::uint64_t offset, LogBytes& bytes) const;
  // The last byte of the text the lines cover.
  std::uint64_t TextEnd() const;
  std::uint64_t FindForward(std::string_view needle, std::uint64_t from, std::uint64_t to, bool match_case, bool utf8,
                            const std::atomic<bool>& cancel, LogBytes& bytes) const;
  std::uint64_t FindBackward(std::string_view needle, std::uint64_t from, std::uint64_t to, bool match_case, bool utf8,
                             const std::atomic<bool>& cancel, LogBytes& bytes) const;

  LogFileEntry entry_;
  Options options_;
  std::unique_ptr<LogBytes> bytes_;  // the reader for Read (under read_mutex_)
  mutable std::mutex read_mutex_;
  mutable std::mutex mutex_;
  std::vector<Checkpoint> checkpoints_;  // sorted; the first is line 0 at 0
  std::atomic<std::uint64_t> lines_{0};
  std::atomic<std::uint64_t> text_end_{0};  // the end of the last line known
  std::atomic<bool> complete_{false};
  std::atomic<bool> limit_reached_{false};
  std::atomic<bool> open_failed_{false};
};

}  // namespace vestrant
