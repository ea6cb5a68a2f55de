#pragma once
// The server's own status: asked on the loopback port of server.properties
// every kPeriodMs while the server runs (and when the console page or the
// connection window opens), shown on the console page, given to the player
// panel, and watched by the hang watchdog with its box on the settings page.
#include <atomic>
#include <cstdint>

#include "app/app_services.h"
#include "app/description_builder.h"
#include "base/guarded_poster.h"
#include "base/tick_timer.h"
#include "base/worker_set.h"
#include "players/server_status.h"
#include "server/hang_watchdog.h"

namespace vestrant {

class PlayersFeature;
class ToolsFeature;
class WatchdogsFeature;

class StatusFeature {
 public:
  StatusFeature(AppServices& app, PlayersFeature& players, WatchdogsFeature& watchdogs, ToolsFeature& tools);
  ~StatusFeature();
  StatusFeature(const StatusFeature&) = delete;
  StatusFeature& operator=(const StatusFeature&) = delete;

  // With `self` null the events are bound to nothing that can run.
  static void Describe(DescriptionBuilder& b, StatusFeature* self);

  // One query now, unless one is on its way or the server does not run.
  void Ask();
  // The answer of a query of launch `launch` (GUI thread).
  void OnResult(unsigned launch, const StatusResult& result);
  // "卡死判定分钟" edited.
  void OnMinutesEdited(const std::string& text);

  HangWatchdog& Hang() { return hang_; }
  TickTimer& AskTimer() { return ask_timer_; }
  // Waits for the query on its way (tests).
  void JoinWorkers() { workers_.JoinAll(); }

  static constexpr int kPeriodMs = 10000;

 private:
  void OnLaunched();

  AppServices& app_;
  PlayersFeature& players_;
  TickTimer ask_timer_;
  TickTimer hang_timer_;
  HangWatchdog hang_;
  bool asking_ = false;
  unsigned run_ = 0;  // the launch the watchdog's run is
  WorkerSet workers_;
  GuardedPoster guarded_;
};

}  // namespace vestrant
