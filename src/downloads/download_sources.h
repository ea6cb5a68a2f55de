#pragma once
// Where the server downloads come from: the "[VestrantDownload]" settings,
// the mirror's host rewriting and which addresses may be fetched at all.
#include <string>
#include <string_view>

#include "config/settings.h"

namespace vestrant::downloads {

namespace cfgkeys {
inline constexpr std::string_view kSection = "VestrantDownload";
// "official" or "bmclapi": where the vanilla files come from.
inline constexpr std::string_view kSource = "Source";
inline constexpr std::string_view kVanillaManifest = "VanillaManifest";
inline constexpr std::string_view kPaperApi = "PaperApi";
// Seconds without a byte before a transfer fails (30 when missing).
inline constexpr std::string_view kStallSeconds = "StallSeconds";
inline constexpr std::string_view kOfficial = "official";
inline constexpr std::string_view kBmclapi = "bmclapi";
}  // namespace cfgkeys

inline constexpr std::string_view kOfficialManifest = "https://piston-meta.mojang.com/mc/game/version_manifest_v2.json";
inline constexpr std::string_view kMirrorHost = "bmclapi2.bangbang93.com";
inline constexpr std::string_view kMirrorManifest = "https://bmclapi2.bangbang93.com/mc/game/version_manifest_v2.json";
inline constexpr std::string_view kOfficialPaperApi = "https://fill.papermc.io/v3/projects/paper";
inline constexpr int kDefaultStallSeconds = 30;

enum class VanillaSource { kOfficial, kMirror };

// The choices of "下载源", in order, with their setting values.
inline constexpr std::string_view kSourceNames[] = {"官方", "BMCLAPI 镜像"};
inline constexpr std::string_view kSourceValues[] = {cfgkeys::kOfficial, cfgkeys::kBmclapi};

struct DownloadConfig {
  VanillaSource source = VanillaSource::kOfficial;
  std::string vanilla_manifest;
  std::string paper_api;  // without a trailing "/"
  int stall_ms = kDefaultStallSeconds * 1000;
  // What every request says it is.
  std::string user_agent;
};

// The settings as they are in the file now; a missing or unknown value is the default.
DownloadConfig ReadDownloadConfig(const Settings& settings);
// "Source" saved; whether it was written.
bool SaveVanillaSource(const Settings& settings, VanillaSource source);

// "Vestrant/5.4 (+Vestrant desktop server manager)": the manager, its version and where it is from.
std::string UserAgent();

// A URL read from the vanilla files, as the source hands it out: for the
// mirror the hosts of the official services become the mirror's; the rest
// of the URL is kept.
std::string VanillaFileUrl(std::string_view url, VanillaSource source);

// Empty when `url` may be fetched: https anywhere, plain http only to a
// loopback address; otherwise why not.
std::string CheckFetchableUrl(std::string_view url);
// "host" or "host:port" of a URL, for messages.
std::string HostOf(std::string_view url);

}  // namespace vestrant::downloads
