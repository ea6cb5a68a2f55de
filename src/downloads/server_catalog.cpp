#include "downloads/server_catalog.h"

#include "downloads/http_transfer.h"
#include "platform/hash.h"

namespace vestrant::downloads {

namespace {

struct ManifestResult {
  Manifest manifest;
  std::string error;
};

ManifestResult FetchManifest(const DownloadConfig& config, const std::atomic<bool>* cancel) {
  ManifestResult out;
  DocumentResult doc = FetchDocument(config.vanilla_manifest, config, cancel);
  if (!doc.ok) {
    out.error = doc.error;
    return out;
  }
  out.manifest = ParseVanillaManifest(doc.body);
  out.error = out.manifest.error;
  return out;
}

struct DetailsResult {
  VersionDetails details;
  std::string error;
};

// The version's own JSON, checked against the manifest's sha1 of it.
DetailsResult FetchVersionDetails(const std::string& id, const DownloadConfig& config,
                                  const std::atomic<bool>* cancel) {
  DetailsResult out;
  ManifestResult listed = FetchManifest(config, cancel);
  if (!listed.error.empty()) {
    out.error = listed.error;
    return out;
  }
  const ManifestEntry* entry = FindVersion(listed.manifest, id);
  if (!entry) {
    out.error = "版本列表中没有版本 " + id + "。";
    return out;
  }
  DocumentResult doc = FetchDocument(VanillaFileUrl(entry->url, config.source), config, cancel);
  if (!doc.ok) {
    out.error = doc.error;
    return out;
  }
  const std::string sha1 = platform::HexDigestOf(platform::HashKind::kSha1, doc.body.data(), doc.body.size());
  if (entry->sha1.empty() || sha1 != entry->sha1) {
    out.error = "版本 " + id + " 的信息文件校验失败（SHA-1 不符），请重试或换一个下载源。";
    return out;
  }
  out.details = ParseVersionJson(doc.body, id);
  out.error = out.details.error;
  return out;
}

}  // namespace

VersionListResult ListVersions(Flavor flavor, const DownloadConfig& config, const std::atomic<bool>* cancel) {
  VersionListResult out;
  if (flavor == Flavor::kVanilla) {
    ManifestResult listed = FetchManifest(config, cancel);
    out.error = listed.error;
    if (out.error.empty()) out.versions = ReleaseIds(listed.manifest);
  } else {
    DocumentResult doc = FetchDocument(config.paper_api, config, cancel);
    if (!doc.ok) {
      out.error = doc.error;
      return out;
    }
    PaperVersions paper = ParsePaperProject(doc.body);
    out.error = paper.error;
    out.versions = std::move(paper.versions);
  }
  if (out.error.empty() && out.versions.empty()) out.error = "版本列表中没有可下载的正式版本。";
  return out;
}

JavaNeedResult LookUpJavaNeed(const std::string& id, const DownloadConfig& config, const std::atomic<bool>* cancel) {
  JavaNeedResult out;
  DetailsResult got = FetchVersionDetails(id, config, cancel);
  out.error = got.error;
  out.java_major = got.details.java_major;
  return out;
}

ResolveResult ResolveDownload(Flavor flavor, const std::string& id, const DownloadConfig& config,
                              const std::atomic<bool>* cancel) {
  ResolveResult out;
  if (flavor == Flavor::kVanilla) {
    DetailsResult got = FetchVersionDetails(id, config, cancel);
    if (!got.error.empty()) {
      out.error = got.error;
      return out;
    }
    if (!got.details.server) {
      out.error = "版本 " + id + " 没有服务端下载。";
      return out;
    }
    out.file = *got.details.server;
    out.file.url = VanillaFileUrl(out.file.url, config.source);
    out.java_major = got.details.java_major;
    return out;
  }
  if (!IsSafeVersionId(id)) {
    out.error = "版本名不可用：" + id;
    return out;
  }
  DocumentResult doc = FetchDocument(config.paper_api + "/versions/" + id + "/builds", config, cancel);
  if (!doc.ok) {
    out.error = doc.error;
    return out;
  }
  PaperBuild build = ChooseStableBuild(doc.body, id);
  if (!build.file) {
    out.error = build.error;
    return out;
  }
  out.file = *build.file;
  // What the same vanilla version needs; not knowing it does not stop the download.
  out.java_major = LookUpJavaNeed(id, config, cancel).java_major;
  return out;
}

}  // namespace vestrant::downloads
