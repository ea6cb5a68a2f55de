#pragma once
// The watchdogs: the crash restart, the memory alarm and the restart-once
// timer, with the guard group of "系统设置".
#include "app/app_services.h"
#include "app/description_builder.h"
#include "server/watchdogs.h"

namespace vestrant {

class WatchdogsFeature {
 public:
  explicit WatchdogsFeature(AppServices& app);
  WatchdogsFeature(const WatchdogsFeature&) = delete;
  WatchdogsFeature& operator=(const WatchdogsFeature&) = delete;

  // With `self` null the events are bound to nothing that can run.
  static void Describe(DescriptionBuilder& b, WatchdogsFeature* self);

  Watchdogs& Guard() { return watchdogs_; }

 private:
  Watchdogs watchdogs_;
};

}  // namespace vestrant
