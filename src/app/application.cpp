#include "app/application.h"

namespace vestrant {

Application::Application(RunDir run_dir, Ui& ui, Poster& poster, Clock& clock)
    : run_dir_(std::move(run_dir)),
      ui_(ui),
      poster_(poster),
      clock_(clock),
      settings_(run_dir_),
      shell_(ui_, clock_, [this](std::string_view text) { SendConsoleCommand(console_, text); }) {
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

void Application::LaunchServer() {
  // The launch routine arrives with the server-control work.
}

std::vector<TickTimer*> Application::Timers() { return {&shell_.FadeTimer(), &restart_once_}; }

}  // namespace vestrant
