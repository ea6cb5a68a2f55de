/*
 * Runs catalog requests and the file transfer on worker threads and posts their answers back.
 * Workers get copies of their arguments and of the configuration, and share just the atomic stop
 * flags with the caller. stopping_ ends the catalog requests when the object goes, while cancel_
 * belongs to one download.
 */
#include "downloads/downloader.h"

namespace vestrant::downloads {

Downloader::Downloader(const Settings& settings, std::string dir, Poster& poster)
    : settings_(settings), dir_(std::move(dir)), poster_(poster) {}

Downloader::~Downloader() {
  // Revoking comes first so that answers still queued do not run. The flags then let the workers
  // end early, and the join comes last because they use poster_ and dir_.
  poster_.Revoke();
  stopping_->store(true);
  cancel_->store(true);
  workers_.JoinAll();
}

void Downloader::ListVersions(Flavor flavor, std::function<void(VersionListResult)> done) {
  // The configuration is read in the capture, on the calling thread, so the worker does not touch
  // settings_.
  workers_.Spawn([this, flavor, config = ReadDownloadConfig(settings_), done = std::move(done), stop = stopping_] {
    VersionListResult result = downloads::ListVersions(flavor, config, stop.get());
    poster_.Post([done, result = std::move(result)] { done(result); });
  });
}

void Downloader::LookUpJavaNeed(const std::string& id, std::function<void(JavaNeedResult)> done) {
  workers_.Spawn([this, id, config = ReadDownloadConfig(settings_), done = std::move(done), stop = stopping_] {
    JavaNeedResult result = downloads::LookUpJavaNeed(id, config, stop.get());
    poster_.Post([done, result = std::move(result)] { done(result); });
  });
}

void Downloader::Resolve(Flavor flavor, const std::string& id, std::function<void(ResolveResult)> done) {
  workers_.Spawn([this, flavor, id, config = ReadDownloadConfig(settings_), done = std::move(done), stop = stopping_] {
    ResolveResult result = ResolveDownload(flavor, id, config, stop.get());
    poster_.Post([done, result = std::move(result)] { done(result); });
  });
}

bool Downloader::Download(const PublishedFile& file, std::function<void(const TransferProgress&)> progress,
                          std::function<void(const TransferResult&)> done) {
  if (downloading_) return false;
  downloading_ = true;
  // A new flag for each download keeps an earlier cancel from stopping this one; the worker holds
  // its own reference to it.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  workers_.Spawn([this, file, config = ReadDownloadConfig(settings_), cancel = cancel_, progress = std::move(progress),
                  done = std::move(done)] {
    // The transfer reports at most every kProgressIntervalMs.
    auto report = [this, &progress](const TransferProgress& p) {
      // The posted call copies progress, as it may run after the worker's lambda has gone.
      if (progress) poster_.Post([progress, p] { progress(p); });
    };
    TransferResult result = DownloadFile(file, dir_, config, *cancel, report);
    poster_.Post([this, done, result = std::move(result)] {
      // Cleared before done runs, so done may start the next download.
      downloading_ = false;
      if (done) done(result);
    });
  });
  return true;
}

void Downloader::Cancel() { cancel_->store(true); }

}  // namespace vestrant::downloads
