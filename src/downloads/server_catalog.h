#pragma once
// What the download window asks of the published files, each question a
// blocking call for a worker thread: the versions to list, what a version
// needs of Java, and the file a version downloads as.
#include <atomic>
#include <string>
#include <vector>

#include "downloads/download_sources.h"
#include "downloads/published_formats.h"

namespace vestrant::downloads {

enum class Flavor { kVanilla, kPaper };

struct VersionListResult {
  std::vector<std::string> versions;  // newest first
  std::string error;
};
VersionListResult ListVersions(Flavor flavor, const DownloadConfig& config, const std::atomic<bool>* cancel);

struct JavaNeedResult {
  int java_major = 0;  // 0: the files do not say
  std::string error;
};
// A Paper version needs what the vanilla version of the same name needs.
JavaNeedResult LookUpJavaNeed(const std::string& id, const DownloadConfig& config, const std::atomic<bool>* cancel);

struct ResolveResult {
  PublishedFile file;
  int java_major = 0;
  std::string error;
};
ResolveResult ResolveDownload(Flavor flavor, const std::string& id, const DownloadConfig& config,
                              const std::atomic<bool>* cancel);

}  // namespace vestrant::downloads
