#include "config/java_version.h"

#include "base/bytes.h"

namespace vestrant {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The numbers of a version text in order, "1." dropped before the release
// of Java 8 and earlier: "1.8.0_392" gives 8, 0, 392.
std::vector<long long> Parts(std::string_view version) {
  std::vector<long long> parts;
  std::size_t i = 0;
  while (i < version.size()) {
    if (!IsDigit(version[i])) {
      ++i;
      continue;
    }
    long long n = 0;
    while (i < version.size() && IsDigit(version[i])) {
      if (n < 1'000'000'000) n = n * 10 + (version[i] - '0');
      ++i;
    }
    parts.push_back(n);
  }
  if (parts.size() >= 2 && parts[0] == 1) parts.erase(parts.begin());
  return parts;
}

// The number right after `marker` in `text` (blanks allowed before it).
std::optional<int> NumberAfter(std::string_view text, std::string_view marker) {
  for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1)) {
    std::size_t i = at + marker.size();
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size() || !IsDigit(text[i])) continue;
    int n = 0;
    while (i < text.size() && IsDigit(text[i]) && n < 100000) n = n * 10 + (text[i++] - '0');
    return n;
  }
  return std::nullopt;
}

}  // namespace

int JavaFeatureVersion(std::string_view version) {
  const std::string_view v = TrimBlanks(version);
  if (v.empty() || !IsDigit(v[0])) return 0;
  std::vector<long long> parts = Parts(v);
  return parts.empty() ? 0 : static_cast<int>(parts[0]);
}

int CompareJavaVersions(std::string_view a, std::string_view b) {
  const std::vector<long long> pa = Parts(a), pb = Parts(b);
  for (std::size_t i = 0; i < pa.size() || i < pb.size(); ++i) {
    const long long x = i < pa.size() ? pa[i] : 0;
    const long long y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::optional<std::size_t> ChooseJavaRuntime(const std::vector<JavaCandidate>& candidates) {
  std::optional<std::size_t> best;
  auto better = [](const JavaCandidate& c, const JavaCandidate& than) {
    const bool home = !TrimSpaces(c.home).empty(), than_home = !TrimSpaces(than.home).empty();
    if (home != than_home) return home;
    if (c.is_64bit != than.is_64bit) return c.is_64bit;
    return CompareJavaVersions(c.version, than.version) > 0;
  };
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (TrimSpaces(candidates[i].version).empty()) continue;
    if (!best || better(candidates[i], candidates[*best])) best = i;
  }
  return best;
}

std::optional<int> RequiredJavaRelease(std::string_view output) {
  if (!Contains(output, "UnsupportedClassVersionError")) return std::nullopt;
  std::optional<int> major = NumberAfter(output, "class file version");
  if (!major) major = NumberAfter(output, "Unsupported major.minor version");
  // 45 is Java 1.1; anything below is no class file version.
  if (!major || *major < 45) return std::nullopt;
  return *major - 44;
}

std::string RequiredJavaNotice(int release, std::string_view java_path) {
  return "此服务端需要 Java " + std::to_string(release) + " 或更新版本，当前使用的 Java 为：" + std::string(java_path);
}

}  // namespace vestrant
