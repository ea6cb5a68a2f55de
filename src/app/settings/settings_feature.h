#pragma once
// The settings: the launch group of "系统设置", the custom-argument page, the
// home page's display and "运行" tile, and the start-up sequence that reads
// the settings when the window is created.
#include <memory>

#include "app/app_services.h"
#include "app/description_builder.h"
#include "config/settings_page.h"
#include "config/startup.h"

namespace vestrant {

class PlayersFeature;
class TasksFeature;

class SettingsFeature {
 public:
  // The start-up shows the player panel and makes the task file.
  SettingsFeature(AppServices& app, PlayersFeature& players, TasksFeature& tasks);
  SettingsFeature(const SettingsFeature&) = delete;
  SettingsFeature& operator=(const SettingsFeature&) = delete;

  // With `self` null the events are bound to nothing that can run.
  static void Describe(DescriptionBuilder& b, SettingsFeature* self);

  // The last step of the window's "created" event: ends with the auto-start
  // or the fade-in.
  void OnCreated() { startup_->OnMainWindowCreated(); }

  SettingsPage& Page() { return page_; }
  StartupSequence& Startup() { return *startup_; }

 private:
  SettingsPage page_;
  // Its worker threads end before the features it posts to go.
  std::unique_ptr<StartupSequence> startup_;
};

}  // namespace vestrant
