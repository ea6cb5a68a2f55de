#include "app/downloads/downloads_feature.h"

#include <string>
#include <utility>

#include "app/console/console_feature.h"
#include "app/frame/pages.h"
#include "app/settings/settings_feature.h"
#include "config/java_version.h"

namespace vestrant {

DownloadsFeature::DownloadsFeature(AppServices& app, SettingsFeature& settings) : app_(app), settings_(settings) {
  window_ = std::make_unique<DownloadWindow>(
      app.GetSettings(), app.Dir().Path(), app.GetUi(), app.GetPoster(),
      DownloadWindow::Hooks{.java_in_use = [this] { return JavaInUseNow(); },
                            .append_console = [this](std::string_view t) { app_.Server().Append(t); }});
}

JavaInUse DownloadsFeature::JavaInUseNow() const {
  // The path the launch would use; its version only when it is the runtime
  // the start-up found, so that opening the window runs no Java.
  JavaInUse java;
  java.path = app_.GetSettings().Read(setting::kJava);
  const JavaRuntimeInfo& found = settings_.Startup().DetectedJava();
  if (!java.path.empty() && java.path == found.binDir + std::string(JavaLauncherName())) {
    java.feature = JavaFeatureVersion(found.version);
  }
  return java;
}

void DownloadsFeature::Describe(DescriptionBuilder& b, DownloadsFeature* self) {
  b.In(kResourcesPage);
  b.Add(ControlKind::kButton, download_window::kOpenButton, kResourcesPage, {632, 26, 150, 34},
        std::string(download_window::kTitle))
      .on.click = [self] { self->window_->Open(); };
  b.In(download_window::kWindow);
  DescribeDownloadWindow(
      [&b](ControlKind kind, ControlId id, ControlId parent, Rect rect, std::string caption) -> ControlSpec& {
        return b.Add(kind, id, parent, rect, std::move(caption));
      },
      [self]() -> DownloadWindow* { return self ? self->window_.get() : nullptr; });
}

}  // namespace vestrant
