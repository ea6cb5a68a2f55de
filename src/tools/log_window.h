#pragma once
// The server-log window ("服务器日志" on the resources page): the log files,
// newest first, the chosen one read on a worker thread into a text box, and
// a search that selects each match in turn.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/tick_timer.h"
#include "base/ui.h"
#include "tools/log_files.h"

namespace vestrant {

namespace logview {
inline constexpr ControlId kWindow{"服务器日志窗口"};
inline constexpr ControlId kFileList{"日志文件列表"};
inline constexpr ControlId kContent{"日志内容"};
inline constexpr ControlId kStatus{"日志状态"};
inline constexpr ControlId kSearchBox{"日志查找框"};
inline constexpr ControlId kFindNextButton{"下一个"};
inline constexpr ControlId kCloseButton{"关闭日志"};
// On the resources page.
inline constexpr ControlId kOpenButton{"服务器日志"};

inline constexpr std::string_view kNoLogs = "没有找到日志文件（logs 文件夹与 server.log）。";
inline constexpr std::string_view kReading = "正在读取：";
inline constexpr std::string_view kNoSearchText = "请输入要查找的文字。";
inline constexpr std::string_view kNotFound = "找不到：";
inline constexpr std::string_view kFoundAtLine = "找到：第 ";
inline constexpr std::string_view kLineSuffix = " 行";
inline constexpr std::string_view kWrappedSuffix = "（已从头开始查找）";

// The text reaches the box a piece per tick, so that a large log never holds
// the window up for longer than one piece takes to show.
inline constexpr int kFeedTickMs = 10;
inline constexpr std::size_t kFeedBytes = 256 * 1024;
}  // namespace logview

// Where a byte of a text lies: its line ("\r\n", "\n" and a lone "\r" each
// end one) and its byte column in that line.
struct TextPlace {
  std::size_t line = 0;
  std::size_t column = 0;
  friend bool operator==(const TextPlace&, const TextPlace&) = default;
};

// The starts of a text's lines, kept as the text grows at its end, so that a
// place is found by a binary search rather than a scan of the whole text.
class LineIndex {
 public:
  void Clear();
  // `text` has been added at the end of the text, which held `offset` bytes before.
  void Append(std::size_t offset, std::string_view text);
  TextPlace PlaceOf(std::size_t offset) const;
  std::size_t Lines() const { return starts_.size() + 1; }

 private:
  std::vector<std::size_t> starts_;  // of every line after the first
  bool after_cr_ = false;            // the text ends in "\r": a "\n" next belongs to it
};

class LogWindow {
 public:
  // Takes over `feed_timer`: it runs while read text waits to be shown.
  LogWindow(LogViewer& viewer, Ui& ui, TickTimer& feed_timer);
  ~LogWindow();
  LogWindow(const LogWindow&) = delete;
  LogWindow& operator=(const LogWindow&) = delete;

  // "服务器日志": shows the window modally; once it is closed the reading
  // stops and the text is let go.
  void Open();
  // The window's controls exist: lists the files and opens the newest.
  void OnShown();
  // A row of the file list clicked.
  void OnFileChosen(int row);
  // "下一个", and Enter in the search box.
  void FindNext();
  void Close();
  // One piece of the text read into the box.
  void Feed();

  const std::vector<LogFileEntry>& Files() const { return files_; }
  // Bytes of the text the box shows.
  std::size_t Shown() const { return shown_; }
  const LineIndex& Lines() const { return lines_; }

 private:
  void OnAppended(std::string_view text);
  void OnFinished(const std::string& error);
  // Into the box up to `end` (a line's end, or the end of the text).
  void ShowUpTo(std::size_t end);

  LogViewer& viewer_;
  Ui& ui_;
  TickTimer& feed_timer_;
  bool open_ = false;
  std::size_t shown_ = 0;
  // The status once the box has caught up with the reading.
  std::string done_status_;
  std::vector<LogFileEntry> files_;
  int current_ = -1;
  LineIndex lines_;
  // The search goes on after the last match.
  std::size_t search_from_ = 0;
};

}  // namespace vestrant
