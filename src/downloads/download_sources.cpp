/*
 * Turns the saved download settings into a complete configuration, and decides which URLs may be
 * fetched and from which host. Settings left empty get defaults, some of which depend on the
 * chosen source. The URL functions all rest on SplitUrl, which finds the scheme, authority and
 * host along with their positions in the text; the mirror swap uses those positions to replace the
 * host alone. Nothing here opens a connection: CheckFetchableUrl answers with a message, and an
 * empty one means the URL may be fetched.
 */
#include "downloads/download_sources.h"

#include <array>

#include "base/bytes.h"
#include "base/ui.h"

namespace vestrant::downloads {

DownloadConfig ReadDownloadConfig(const Settings& settings) {
  DownloadConfig config;
  const std::string source = settings.ReadSetting(cfgkeys::kSection, cfgkeys::kSource);
  // Letter case is ignored, and a missing or unknown word means the official source.
  config.source = ToLowerAscii(source) == cfgkeys::kBmclapi ? VanillaSource::kMirror : VanillaSource::kOfficial;
  config.vanilla_manifest = settings.ReadSetting(cfgkeys::kSection, cfgkeys::kVanillaManifest);
  // The source has to be settled first, as it picks the default; a manifest given in the file wins
  // with either source.
  if (config.vanilla_manifest.empty()) {
    config.vanilla_manifest =
        std::string(config.source == VanillaSource::kMirror ? kMirrorManifest : kOfficialManifest);
  }
  config.paper_api = settings.ReadSetting(cfgkeys::kSection, cfgkeys::kPaperApi, kOfficialPaperApi);
  // Covers a value that is present but empty. The loop that follows drops trailing slashes, so
  // "x//" and "x" configure the same address.
  if (config.paper_api.empty()) config.paper_api = std::string(kOfficialPaperApi);
  while (config.paper_api.ends_with('/')) config.paper_api.pop_back();
  const std::string stall = settings.ReadSetting(cfgkeys::kSection, cfgkeys::kStallSeconds);
  // At most four digits keep the product within an int: 9999 becomes 9999000 ms, and "30" becomes
  // 30000. Texts such as "0", "-5", "1.5" or "12345" leave the default in place.
  if (!stall.empty() && stall.size() <= 4 && stall.find_first_not_of("0123456789") == std::string::npos) {
    const long long seconds = ToInt(stall);
    if (seconds > 0) config.stall_ms = static_cast<int>(seconds * 1000);
  }
  config.user_agent = UserAgent();
  return config;
}

bool SaveVanillaSource(const Settings& settings, VanillaSource source) {
  // ReadDownloadConfig compares kBmclapi with lower-cased text, so that constant must itself stay
  // lower case.
  return settings.WriteSetting(cfgkeys::kSection, cfgkeys::kSource,
                               source == VanillaSource::kMirror ? cfgkeys::kBmclapi : cfgkeys::kOfficial);
}

std::string UserAgent() {
  // A service that refuses generic agents wants to know who asks and where
  // the program is from.
  return std::string(kProductName) + "/" VESTRANT_VERSION " (+" + std::string(kProductName) +
         " desktop server manager)";
}

namespace {

struct UrlParts {
  std::string scheme;     // lower case
  std::string authority;  // host[:port], user info dropped
  std::string host;       // lower case, brackets of an IPv6 literal kept off
  std::size_t authority_end = 0;
  // The range is half-open and includes the brackets of an IPv6 literal, although `host` does not.
  std::size_t host_begin = 0, host_end = 0;  // of the host within the URL
};

bool SplitUrl(std::string_view url, UrlParts& parts) {
  const std::size_t colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  parts.scheme = ToLowerAscii(std::string(url.substr(0, colon)));
  const std::size_t begin = colon + 3;
  // The authority ends at the first of these characters, so an "@" or ":" in the path or query is
  // not mistaken for part of it.
  std::size_t end = url.find_first_of("/?#", begin);
  if (end == std::string_view::npos) end = url.size();
  std::size_t host_begin = begin;
  const std::size_t at = url.substr(begin, end - begin).rfind('@');
  if (at != std::string_view::npos) host_begin = begin + at + 1;
  std::size_t host_end = end;
  // The colons inside a bracketed address are not port marks, so the closing bracket ends the host
  // instead.
  if (host_begin < end && url[host_begin] == '[') {
    const std::size_t close = url.find(']', host_begin);
    if (close == std::string_view::npos || close >= end) return false;
    parts.host = ToLowerAscii(std::string(url.substr(host_begin + 1, close - host_begin - 1)));
    host_end = close + 1;
  } else {
    const std::size_t port = url.find(':', host_begin);
    if (port != std::string_view::npos && port < end) host_end = port;
    parts.host = ToLowerAscii(std::string(url.substr(host_begin, host_end - host_begin)));
  }
  parts.authority = std::string(url.substr(host_begin, end - host_begin));
  parts.authority_end = end;
  parts.host_begin = host_begin;
  parts.host_end = host_end;
  return !parts.host.empty();
}

// Expects the host as SplitUrl gives it, in lower case and without brackets.
bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  // 127.0.0.0/8 written as four decimal numbers.
  if (!host.starts_with("127.")) return false;
  // The prefix alone is not enough: "127.0.0.1.example.com" is a name and fails at its first
  // letter, and "127.0.1" fails the final count with two dots.
  int dots = 0;
  std::size_t digits = 0;
  for (char c : host) {
    if (c == '.') {
      if (digits == 0) return false;
      ++dots;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > 3) return false;
    } else {
      return false;
    }
  }
  return dots == 3 && digits > 0;
}

}  // namespace

std::string VanillaFileUrl(std::string_view url, VanillaSource source) {
  if (source != VanillaSource::kMirror) return std::string(url);
  UrlParts parts;
  if (!SplitUrl(url, parts)) return std::string(url);
  static constexpr std::array<std::string_view, 3> kOfficialHosts = {"piston-meta.mojang.com", "piston-data.mojang.com",
                                                                     "launcher.mojang.com"};
  for (std::string_view official : kOfficialHosts) {
    if (parts.host == official) {
      // Scheme, user info, port and path are kept as written. The host must match in full, so a
      // URL on some other host falls through unchanged.
      return std::string(url.substr(0, parts.host_begin)) + std::string(kMirrorHost) +
             std::string(url.substr(parts.host_end));
    }
  }
  return std::string(url);
}

std::string CheckFetchableUrl(std::string_view url) {
  UrlParts parts;
  if (!SplitUrl(url, parts)) return "不是有效的下载地址：" + std::string(url);
  if (parts.scheme == "https") return {};
  if (parts.scheme == "http" && IsLoopbackHost(parts.host)) return {};
  if (parts.scheme == "http") return "不安全的下载地址（http 只用于本机）：" + std::string(url);
  return "不支持的下载地址：" + std::string(url);
}

std::string HostOf(std::string_view url) {
  UrlParts parts;
  // A text that cannot be split is returned whole, so the caller still has something to show.
  if (!SplitUrl(url, parts)) return std::string(url);
  return parts.authority;
}

}  // namespace vestrant::downloads
