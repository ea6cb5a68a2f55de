#include "downloads/published_formats.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace vestrant::downloads {

using Json = nlohmann::ordered_json;

namespace {

std::string Str(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool IsHex(std::string_view text, std::size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

std::string LowerHex(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::optional<Json> Parse(std::string_view json, std::string& error, const std::string& what) {
  Json doc = Json::parse(json.begin(), json.end(), nullptr, false);
  if (doc.is_discarded()) {
    error = what + "不是有效的 JSON。";
    return std::nullopt;
  }
  return doc;
}

// Only digits and dots, no empty part: "1.21.4", never "1.21-pre1" or "24w14a".
bool IsReleaseName(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.back() == '.') return false;
  char last = 0;
  for (char c : name) {
    if (c == '.' && last == '.') return false;
    if (c != '.' && (c < '0' || c > '9')) return false;
    last = c;
  }
  return true;
}

std::vector<long long> NumbersOf(std::string_view name) {
  std::vector<long long> parts;
  long long value = 0;
  for (char c : name) {
    if (c == '.') {
      parts.push_back(value);
      value = 0;
    } else {
      value = value * 10 + (c - '0');
      if (value > 1000000000) value = 1000000000;
    }
  }
  parts.push_back(value);
  return parts;
}

std::optional<std::uint64_t> SizeOf(const Json& object) {
  auto it = object.find("size");
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  const long long v = it->get<long long>();
  if (v < 0) return std::nullopt;
  return static_cast<std::uint64_t>(v);
}

}  // namespace

bool IsSafeJarName(std::string_view name) {
  if (name.size() < 5 || name.size() > 200 || name.front() == '.' || !name.ends_with(".jar")) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) {
                       return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                              c == '-' || c == '_' || c == '+';
                     }) &&
         name.find("..") == std::string_view::npos;
}

bool IsSafeVersionId(std::string_view id) { return !id.empty() && IsSafeJarName(std::string(id) + ".jar"); }

std::string VanillaJarName(std::string_view id) { return "minecraft_server." + std::string(id) + ".jar"; }

Manifest ParseVanillaManifest(std::string_view json) {
  Manifest manifest;
  const std::string what = "版本列表";
  auto doc = Parse(json, manifest.error, what);
  if (!doc) return manifest;
  auto versions = doc->find("versions");
  if (!doc->is_object() || versions == doc->end() || !versions->is_array()) {
    manifest.error = what + "中没有 versions。";
    return manifest;
  }
  for (const Json& v : *versions) {
    if (!v.is_object()) continue;
    ManifestEntry entry{Str(v, "id"), Str(v, "type"), Str(v, "url"), LowerHex(Str(v, "sha1"))};
    if (entry.id.empty() || entry.url.empty()) continue;
    manifest.versions.push_back(std::move(entry));
  }
  return manifest;
}

std::vector<std::string> ReleaseIds(const Manifest& manifest) {
  std::vector<std::string> ids;
  for (const ManifestEntry& e : manifest.versions) {
    if (e.type == "release" && IsSafeVersionId(e.id)) ids.push_back(e.id);
  }
  return ids;
}

const ManifestEntry* FindVersion(const Manifest& manifest, std::string_view id) {
  for (const ManifestEntry& e : manifest.versions) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

VersionDetails ParseVersionJson(std::string_view json, std::string_view id) {
  VersionDetails details;
  const std::string what = "版本 " + std::string(id) + " 的信息文件";
  auto doc = Parse(json, details.error, what);
  if (!doc) return details;
  if (!doc->is_object()) {
    details.error = what + "不是有效的 JSON 对象。";
    return details;
  }
  if (auto java = doc->find("javaVersion"); java != doc->end() && java->is_object()) {
    auto major = java->find("majorVersion");
    if (major != java->end() && major->is_number_integer()) details.java_major = major->get<int>();
  }
  auto downloads = doc->find("downloads");
  if (downloads == doc->end() || !downloads->is_object()) return details;
  auto server = downloads->find("server");
  if (server == downloads->end() || !server->is_object()) return details;
  PublishedFile file;
  file.url = Str(*server, "url");
  file.digest = LowerHex(Str(*server, "sha1"));
  file.hash = platform::HashKind::kSha1;
  file.name = VanillaJarName(id);
  const auto size = SizeOf(*server);
  if (file.url.empty() || !IsHex(file.digest, 40) || !size || !IsSafeVersionId(id)) {
    details.error = what + "中的服务端下载不完整（url、sha1 或 size）。";
    return details;
  }
  file.size = *size;
  details.server = std::move(file);
  return details;
}

PaperVersions ParsePaperProject(std::string_view json) {
  PaperVersions out;
  const std::string what = "Paper 版本列表";
  auto doc = Parse(json, out.error, what);
  if (!doc) return out;
  auto versions = doc->is_object() ? doc->find("versions") : doc->end();
  if (!doc->is_object() || versions == doc->end() || !versions->is_object()) {
    out.error = what + "中没有 versions。";
    return out;
  }
  for (const auto& group : versions->items()) {
    if (!group.value().is_array()) continue;
    for (const Json& v : group.value()) {
      if (v.is_string() && IsReleaseName(v.get<std::string>())) out.versions.push_back(v.get<std::string>());
    }
  }
  // Newest first whatever order the groups came in; equal ones keep theirs.
  std::stable_sort(out.versions.begin(), out.versions.end(),
                   [](const std::string& a, const std::string& b) { return NumbersOf(a) > NumbersOf(b); });
  out.versions.erase(std::unique(out.versions.begin(), out.versions.end()), out.versions.end());
  return out;
}

PaperBuild ChooseStableBuild(std::string_view json, std::string_view version) {
  PaperBuild out;
  const std::string what = "Paper " + std::string(version) + " 的构建列表";
  auto doc = Parse(json, out.error, what);
  if (!doc) return out;
  if (!doc->is_array()) {
    out.error = what + "不是构建的数组。";
    return out;
  }
  const Json* best = nullptr;
  long long best_id = -1;
  for (const Json& b : *doc) {
    if (!b.is_object()) continue;
    const std::string channel = Str(b, "channel");
    if (channel != "STABLE" && channel != "RECOMMENDED") continue;
    auto id = b.find("id");
    if (id == b.end() || !id->is_number_integer()) continue;
    // The list is newest first; the build number decides if it is not.
    if (id->get<long long>() > best_id) {
      best_id = id->get<long long>();
      best = &b;
    }
  }
  if (!best) {
    out.error = "Paper " + std::string(version) + " 没有稳定版构建（STABLE / RECOMMENDED），无法下载。";
    return out;
  }
  out.id = best_id;
  auto downloads = best->find("downloads");
  const Json* server = nullptr;
  if (downloads != best->end() && downloads->is_object()) {
    auto it = downloads->find("server:default");
    if (it != downloads->end() && it->is_object()) server = &*it;
  }
  if (!server) {
    out.error = what + "中的构建 " + std::to_string(best_id) + " 没有服务端下载。";
    return out;
  }
  PublishedFile file;
  file.url = Str(*server, "url");
  file.name = Str(*server, "name");
  file.hash = platform::HashKind::kSha256;
  if (auto sums = server->find("checksums"); sums != server->end() && sums->is_object()) {
    file.digest = LowerHex(Str(*sums, "sha256"));
  }
  const auto size = SizeOf(*server);
  if (file.url.empty() || !IsHex(file.digest, 64) || !size) {
    out.error = what + "中的服务端下载不完整（url、sha256 或 size）。";
    return out;
  }
  if (!IsSafeJarName(file.name)) {
    out.error = what + "中的文件名不可用：" + file.name;
    return out;
  }
  file.size = *size;
  out.file = std::move(file);
  return out;
}

}  // namespace vestrant::downloads
