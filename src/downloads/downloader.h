#pragma once
// The download window's questions and the download itself on worker
// threads; every answer comes back through the poster on the GUI thread,
// and is dropped there once the downloader is gone.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "base/guarded_poster.h"
#include "base/poster.h"
#include "base/worker_set.h"
#include "config/settings.h"
#include "downloads/http_transfer.h"
#include "downloads/server_catalog.h"

namespace vestrant::downloads {

class Downloader {
 public:
  // Files go to `dir` (the run directory); the settings are read at each call.
  Downloader(const Settings& settings, std::string dir, Poster& poster);
  // Stops what runs and waits for the workers; nothing is posted afterwards.
  ~Downloader();
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  void ListVersions(Flavor flavor, std::function<void(VersionListResult)> done);
  void LookUpJavaNeed(const std::string& id, std::function<void(JavaNeedResult)> done);
  void Resolve(Flavor flavor, const std::string& id, std::function<void(ResolveResult)> done);
  // One download at a time: a second while one runs is refused (false).
  bool Download(const PublishedFile& file, std::function<void(const TransferProgress&)> progress,
                std::function<void(const TransferResult&)> done);
  // The running download stops; its result says it was cancelled.
  void Cancel();
  bool Downloading() const { return downloading_; }
  const std::string& Directory() const { return dir_; }

 private:
  const Settings& settings_;
  std::string dir_;
  // Answers on the GUI thread, dropped once the downloader has gone.
  GuardedPoster poster_;
  bool downloading_ = false;  // GUI thread
  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
  // Set when the downloader goes: every request stops.
  std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
  WorkerSet workers_;  // last: joined before the rest goes
};

}  // namespace vestrant::downloads
