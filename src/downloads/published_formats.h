#pragma once
// The published files a server download is found from: the vanilla version
// manifest and a version's own JSON, and the Paper project's version list
// and builds. Each parse takes the whole document and gives what the window
// needs, or a message saying what is wrong with the document.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hash.h"

namespace vestrant::downloads {

struct ManifestEntry {
  std::string id;
  std::string type;
  std::string url;   // of the version's own JSON
  std::string sha1;  // of that JSON
};

struct Manifest {
  std::vector<ManifestEntry> versions;  // in manifest order
  std::string error;                    // empty when it was read
};
Manifest ParseVanillaManifest(std::string_view json);
// The release versions, in manifest order (snapshots and old alphas and betas left out).
std::vector<std::string> ReleaseIds(const Manifest& manifest);
const ManifestEntry* FindVersion(const Manifest& manifest, std::string_view id);

// A file as its publisher describes it.
struct PublishedFile {
  std::string url;
  std::string name;  // the file name in the run directory
  platform::HashKind hash = platform::HashKind::kSha1;
  std::string digest;  // lower-case hex
  std::uint64_t size = 0;
};

struct VersionDetails {
  std::optional<PublishedFile> server;  // "downloads.server"; none: no server download
  int java_major = 0;                   // "javaVersion.majorVersion"; 0 when not given
  std::string error;
};
VersionDetails ParseVersionJson(std::string_view json, std::string_view id);

// Paper's versions, newest first, release names only ("-pre", "-rc" and
// snapshot names left out).
struct PaperVersions {
  std::vector<std::string> versions;
  std::string error;
};
PaperVersions ParsePaperProject(std::string_view json);

struct PaperBuild {
  std::optional<PublishedFile> file;  // of the newest STABLE or RECOMMENDED build
  long long id = 0;
  std::string error;  // also when there is no such build
};
PaperBuild ChooseStableBuild(std::string_view json, std::string_view version);

// A file name a publisher may give: a plain name ending in ".jar", no folder,
// no leading dot.
bool IsSafeJarName(std::string_view name);
// A version id that may become part of a file name.
bool IsSafeVersionId(std::string_view id);
// "minecraft_server.<id>.jar".
std::string VanillaJarName(std::string_view id);

}  // namespace vestrant::downloads
