#pragma once
// The server-log window ("服务器日志" on the resources page): the log files,
// newest first, the chosen one indexed on a worker thread and shown a screen
// at a time, and a search on a worker thread that selects each match in turn.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_source.h"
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
inline constexpr ControlId kFindPreviousButton{"上一个"};
inline constexpr ControlId kStopSearchButton{"停止查找"};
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
inline constexpr std::string_view kWrappedBackSuffix = "（已从末尾开始查找）";
inline constexpr std::string_view kSearching = "正在查找：";
inline constexpr std::string_view kSearchStopped = "已停止查找。";

// While a file is read, the view learns of its new lines this often.
inline constexpr int kFeedTickMs = 10;
}  // namespace logview

class LogWindow : public LineSource {
 public:
  // Takes over `feed_timer`: it runs while the file is read, bringing the
  // view's lines and the status up to date.
  LogWindow(LogViewer& viewer, Ui& ui, TickTimer& feed_timer);
  ~LogWindow() override;
  LogWindow(const LogWindow&) = delete;
  LogWindow& operator=(const LogWindow&) = delete;

  // "服务器日志": shows the window modally; once it is closed the reading
  // stops and the file is let go.
  void Open();
  // The window's controls exist: lists the files and opens the newest.
  void OnShown();
  // A row of the file list clicked.
  void OnFileChosen(int row);
  // "下一个" (and Enter in the search box), "上一个".
  void FindNext() { Find(true); }
  void FindPrevious() { Find(false); }
  // "停止": the search running stops.
  void StopSearch();
  void Close();
  // One tick of the timer while the file is read.
  void Feed();

  const std::vector<LogFileEntry>& Files() const { return files_; }

  // The view's lines.
  std::size_t LineCount() const override { return viewer_.Lines(); }
  std::vector<ShownLine> Lines(std::size_t first, std::size_t count) const override;

 private:
  void Find(bool forward);
  void OnFound(const std::string& needle, bool forward, const LogViewer::SearchResult& result);
  void OnFinished(const std::string& error);
  void SearchEnded();

  LogViewer& viewer_;
  Ui& ui_;
  TickTimer& feed_timer_;
  bool open_ = false;
  std::size_t shown_lines_ = 0;
  std::string reading_;
  std::string done_status_;
  std::vector<LogFileEntry> files_;
  int current_ = -1;
  // The place a search goes on from: after the last match going forward,
  // its start going backward.
  std::size_t match_line_ = 0;
  std::size_t match_column_ = 0;
  std::size_t match_length_ = 0;
  bool have_match_ = false;
  // The search running, and the presses of its button since.
  std::string searching_for_;
  bool searching_forward_ = true;
  int pending_steps_ = 0;
};

}  // namespace vestrant
