#pragma once
// The console box "信息EX" as bytes in the core. Any thread may add to it;
// the box itself is refreshed on the GUI thread, at most once a frame, with
// only what is new.
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "base/poster.h"
#include "base/tick_timer.h"
#include "base/ui.h"
#include "server/console_page.h"

namespace vestrant {

class ConsoleText {
 public:
  static constexpr int kRefreshMs = 16;

  ConsoleText(Ui& ui, Poster& poster, TimerRegistry& timers);

  // Safe from any thread.
  void Append(std::string_view bytes);
  void Set(std::string_view bytes);
  // Clears the whole text once it holds `limit` bytes or more.
  void ClearIfFull(std::size_t limit);
  std::string Snapshot() const;
  std::size_t Size() const;

  // The refresh timer; its tick brings the box up to date.
  TickTimer& RefreshTimer() { return refresh_timer_; }
  // Brings the box up to date now (GUI thread).
  void Refresh();

 private:
  void RequestRefresh();

  Ui& ui_;
  Poster& poster_;
  TickTimer refresh_timer_;
  mutable std::mutex mutex_;
  std::string text_;
  unsigned generation_ = 0;  // changes whenever the text is replaced or cleared
  std::atomic<bool> refresh_requested_{false};
  // What the box shows (GUI thread only).
  unsigned shown_generation_ = ~0u;
  std::size_t shown_size_ = 0;
};

}  // namespace vestrant
