#pragma once
// A server from nothing: the window "下载服务端", opened from the resources
// page, downloads a vanilla or Paper server with its published checksum into
// the run directory and makes it the server jar.
#include <memory>

#include "app/app_services.h"
#include "app/description_builder.h"
#include "downloads/download_window.h"

namespace vestrant {

class SettingsFeature;

class DownloadsFeature {
 public:
  // The settings feature's start-up knows the Java it found.
  DownloadsFeature(AppServices& app, SettingsFeature& settings);
  DownloadsFeature(const DownloadsFeature&) = delete;
  DownloadsFeature& operator=(const DownloadsFeature&) = delete;

  // With `self` null the events are bound to nothing that can run.
  static void Describe(DescriptionBuilder& b, DownloadsFeature* self);

  DownloadWindow& Window() { return *window_; }

 private:
  JavaInUse JavaInUseNow() const;

  AppServices& app_;
  SettingsFeature& settings_;
  std::unique_ptr<DownloadWindow> window_;
};

}  // namespace vestrant
