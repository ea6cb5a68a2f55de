#include "app/application.h"

namespace vestrant {

Application::Application(RunDir run_dir, Ui& ui, Poster& poster, Clock& clock)
    : run_dir_(std::move(run_dir)),
      ui_(ui),
      poster_(poster),
      clock_(clock),
      settings_(run_dir_),
      shell_(ui_, clock_, [this](std::string_view text) { SendConsoleCommand(console_, text); }) {}

Application::~Application() = default;

void Application::OnCreated() {
  shell_.BeginCreated();
  settings_.LoadLaunchConfig();
  shell_.StartFadeIn();
}

std::vector<TickTimer*> Application::Timers() { return {&shell_.FadeTimer()}; }

}  // namespace vestrant
