#pragma once
// The console box "信息EX" as lines in the core: the newest few thousand of
// them, each coloured by its level, drawn by the front end's line view only
// where they are on screen. Any thread may add to it; the view is told of
// the change on the GUI thread, at most once a frame.
#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_source.h"
#include "base/poster.h"
#include "base/tick_timer.h"
#include "base/ui.h"
#include "server/console_colours.h"
#include "server/console_page.h"

namespace vestrant {

class ConsoleText : public LineSource {
 public:
  static constexpr int kRefreshMs = 16;
  static constexpr std::size_t kDefaultLines = 5000;

  ConsoleText(Ui& ui, Poster& poster, TimerRegistry& timers);

  // Safe from any thread. The manager's own text.
  void Append(std::string_view bytes);
  // The server's output, coloured by level.
  void AppendServer(std::string_view bytes);
  // Replaces everything with the manager's own text.
  void Set(std::string_view bytes);
  // How many lines are kept (at least 1); the oldest go first.
  void SetMaxLines(std::size_t lines);
  // The text kept, byte for byte as it came (line ends included).
  std::string Snapshot() const;
  std::size_t Size() const;

  // The view's lines (GUI thread): the last one only up to a whole character.
  std::size_t LineCount() const override;
  std::vector<ShownLine> Lines(std::size_t first, std::size_t count) const override;

  // The refresh timer; its tick brings the view up to date.
  TickTimer& RefreshTimer() { return refresh_timer_; }
  // Brings the view up to date now (GUI thread).
  void Refresh();

 private:
  struct Line {
    std::string bytes;  // with its line end, when it has one
    ConsoleLineKind kind = ConsoleLineKind::kPlain;
    bool own = false;
  };
  void Add(std::string_view bytes, bool own);
  bool Ended(const Line& line) const { return !line.bytes.empty() && line.bytes.back() == '\n'; }
  void Trim();
  void RequestRefresh();

  Ui& ui_;
  Poster& poster_;
  TickTimer refresh_timer_;
  mutable std::mutex mutex_;
  std::deque<Line> lines_;
  std::size_t bytes_ = 0;
  std::size_t max_lines_ = kDefaultLines;
  std::atomic<bool> refresh_requested_{false};
  bool attached_ = false;  // GUI thread: the view knows this source
};

}  // namespace vestrant
