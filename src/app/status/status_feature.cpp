/*
 * Asks the running server for its status on worker threads and brings the answer to the status
 * label, the hang watchdog and the player list. OnLaunched starts both timers; Ask, called by its
 * timer, the console page or the connection window, spawns a query whose result returns through
 * guarded_ to OnResult. The launch number travels with the query so that a late answer can be told
 * from a fresh one, and asking_ keeps it to one query at a time.
 */
#include "app/status/status_feature.h"

#include <string>

#include "app/console/console_feature.h"
#include "app/frame/pages.h"
#include "app/players/players_feature.h"
#include "app/tools/tools_feature.h"
#include "app/watchdogs/watchdogs_feature.h"
#include "config/settings_controls.h"
#include "server/console_page.h"
#include "tools/connection_info.h"

namespace vestrant {

namespace {
// The watchdogs' guard group of the settings page, where the box goes.
constexpr ControlId kGuardGroup{"守护机制组"};
constexpr ControlId kHangHint{"卡死判定说明"};
constexpr std::string_view kHangHintText = "服务器持续无响应达到该分钟数即视为卡死（0为不检测）";
constexpr std::string_view kHangBadText = "请输入0到1440之间的整数，未保存。";
}  // namespace

// The hooks hold app and watchdogs by reference, so both must outlive hang_. hang_ also takes
// hang_timer_, which is therefore declared before it.
StatusFeature::StatusFeature(AppServices& app, PlayersFeature& players, WatchdogsFeature& watchdogs,
                             ToolsFeature& tools)
    : app_(app),
      players_(players),
      ask_timer_(app.Timers(), "状态查询时钟", kPeriodMs),
      hang_timer_(app.Timers(), "卡死检测时钟", HangWatchdog::kPeriodMs),
      hang_(hang_timer_,
            HangWatchdog::Hooks{.is_running = [&app] { return app.Server().Running(); },
                                .stop_pending = [&app] { return app.Server().Control().StopPending(); },
                                .send = [&app](std::string_view t) { app.Server().Send(t); },
                                // Our own child only, with the processes it started.
                                .end_own_server =
                                    [&app] {
                                      // Fetched once, so that the check and Terminate act on the
                                      // same child even if another is launched meanwhile. No
                                      // child, or one that has ended, gives false.
                                      auto child = app.Server().Process().Current();
                                      return child && child->IsRunning() && child->Terminate();
                                    },
                                .automatic_launch = [&watchdogs] { return watchdogs.Guard().AutomaticLaunch(); },
                                .restart_enabled = [&app] { return app.GetSettings().Guard().crash_restart; },
                                .append_console = [&app](std::string_view t) { app.Server().Append(t); },
                                .notice = [&app](std::string_view t) { app.GetUi().ShowNotice(std::string(t)); },
                                .now_ms = [&app] { return app.GetClock().NowMs(); }}),
      guarded_(app.GetPoster()) {
  // It stops, kills and launches by itself.
  app.ServerActing().Add(hang_timer_);
  ask_timer_.SetHandler([this] { Ask(); });
  // A stored value that does not parse leaves hang_ at the minutes it was built with.
  if (auto m = ParseHangMinutes(app.GetSettings().Read(setting::kHangMinutes))) hang_.SetMinutes(*m);
  app.Server().OnLaunched([this] { OnLaunched(); });
  players.List().OnAnswered([this] { hang_.Answered(); });
  app.Pages().OnShow([this](int page) {
    if (page == console_page::kPageIndex) Ask();
  });
  tools.ConnectionDialog().OnOpened([this] { Ask(); });
}

// Members go in reverse order, so guarded_ would be destroyed before workers_ while a query may
// still post through it. Hence the explicit join here, after the poster is revoked.
StatusFeature::~StatusFeature() {
  guarded_.Revoke();
  workers_.JoinAll();
}

// Copes with being called again for a launch already seen: the watchdog's run and the shown status
// are then kept, and just the timers are started.
void StatusFeature::OnLaunched() {
  ConsoleFeature& server = app_.Server();
  if (!server.Running()) return;
  if (server.Control().LaunchNumber() != run_) {
    run_ = server.Control().LaunchNumber();
    hang_.NewRun();
    app_.GetUi().SetText(console_page::kServerStatus, "");
  }
  ask_timer_.Start();
  hang_timer_.Start();
}

void StatusFeature::Ask() {
  ConsoleFeature& server = app_.Server();
  if (!server.Running()) {
    ask_timer_.Stop();
    app_.GetUi().SetText(console_page::kServerStatus, "");
    return;
  }
  if (asking_) return;
  asking_ = true;
  // Read here and not in the worker, so that it names the launch that was asked.
  const unsigned launch = server.Control().LaunchNumber();
  workers_.Spawn([this, launch, &clock = app_.GetClock(), &dir = app_.Dir()] {
    // The file is read here too: the run directory may be slow.
    const std::string port = connection::ServerPort(dir);
    StatusResult result = QueryServerStatus(std::stoi(port), clock);
    guarded_.Post([this, launch, result = std::move(result)] { OnResult(launch, result); });
  });
}

void StatusFeature::OnResult(unsigned launch, const StatusResult& result) {
  // Cleared before the checks: a stale answer must free the way too, or Ask would return early
  // from then on.
  asking_ = false;
  // An answer for an earlier run, or for a server gone meanwhile.
  if (launch != app_.Server().Control().LaunchNumber() || !app_.Server().Running()) return;
  app_.GetUi().SetText(console_page::kServerStatus, StatusLineText(result));
  if (!result.answered) return;
  hang_.Answered();
  players_.List().OnServerStatus(result.status);
}

// Text that does not parse changes just the hint; the watchdog and the stored setting keep their
// former minutes.
void StatusFeature::OnMinutesEdited(const std::string& text) {
  const std::optional<int> minutes = ParseHangMinutes(text);
  if (!minutes) {
    app_.GetUi().SetText(kHangHint, std::string(kHangBadText));
    return;
  }
  app_.GetUi().SetText(kHangHint, std::string(kHangHintText));
  hang_.SetMinutes(*minutes);
  app_.GetSettings().Write(setting::kHangMinutes, std::to_string(*minutes));
}

void StatusFeature::Describe(DescriptionBuilder& b, StatusFeature* self) {
  using K = ControlKind;
  b.In(kConsolePage);
  b.Add(K::kLabel, console_page::kServerStatus, kConsolePage, {392, 426, 396, 16});

  b.In(kSettingsPage);
  b.Caption(kGuardGroup, {12, 158, 200, 24}, "卡死判定(分钟)：");
  // The event captures self and follows it when fired, so the description can be built with a null
  // self.
  b.Add(K::kEdit, settings_ui::kHangMinutes, kGuardGroup, {220, 156, 90, 26},
        std::string(setting::kHangMinutes.fallback))
      .on.edited = [self](const std::string& text) { self->OnMinutesEdited(text); };
  ControlSpec& hint = b.Add(K::kLabel, kHangHint, kGuardGroup, {320, 158, 450, 24}, std::string(kHangHintText));
  hint.role = StyleRole::kHint;
}

}  // namespace vestrant
