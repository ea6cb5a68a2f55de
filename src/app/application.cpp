#include "app/application.h"

#include "players/plugin_archive.h"

namespace vestrant {

Application::Application(RunDir run_dir, Ui& ui, Poster& poster, Clock& clock)
    : run_dir_(std::move(run_dir)),
      ui_(ui),
      poster_(poster),
      clock_(clock),
      settings_(run_dir_),
      shell_(ui_, clock_, [this](std::string_view text) { SendConsoleCommand(console_, text); }),
      console_text_(ui_, poster_) {
  server_ = std::make_unique<ServerControl>(run_dir_, settings_, console_, console_text_, ui_, poster_, clock_,
                                            ServerControl::Timers{player_list_timer_, crash_watchdog_timer_},
                                            players::CompanionPluginArchive());
  restart_once_.SetHandler([this] {
    if (console_.IsRunning()) return;
    LaunchServer();
    restart_once_.SetInterval(0);
  });
}

Application::~Application() = default;

void Application::OnCreated() {
  shell_.BeginCreated();
  settings_.LoadLaunchConfig();
  shell_.StartFadeIn();
}

void Application::LaunchServer() { server_->Launch(); }

std::vector<TickTimer*> Application::Timers() {
  return {&shell_.FadeTimer(),    &restart_once_,        &player_list_timer_,
          &crash_watchdog_timer_, &memory_alarm_timer_, &console_text_.RefreshTimer()};
}

}  // namespace vestrant
