#include "config/java_version.h"

#include "base/bytes.h"
#include "base/log_line.h"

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

int JavaReleaseFromPath(std::string_view path) {
  std::string lower(path);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  int found = 0;
  for (std::string_view name : {"jdk", "jre", "java", "openjdk", "zulu", "temurin", "corretto"}) {
    for (std::size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
      // The name starts a folder name or a part of one.
      if (at > 0 && lower[at - 1] != '/' && lower[at - 1] != '\\' && lower[at - 1] != '-' && lower[at - 1] != '_') {
        continue;
      }
      std::size_t i = at + name.size();
      if (i < lower.size() && (lower[i] == '-' || lower[i] == '_')) ++i;
      if (i >= lower.size() || !IsDigit(lower[i])) continue;
      std::size_t end = i;
      while (end < lower.size() && (IsDigit(lower[end]) || lower[end] == '.')) ++end;
      const int release = JavaFeatureVersion(std::string_view(lower).substr(i, end - i));
      if (release >= 5 && release <= 99) found = release;
    }
  }
  return found;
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

std::string RequiredJavaNotice(const JavaTooOld& refusal, std::string_view java_path) {
  if (refusal.plugin.empty()) return RequiredJavaNotice(refusal.release, java_path);
  return "插件 " + refusal.plugin + " 需要 Java " + std::to_string(refusal.release) +
         " 或更新版本，当前使用的 Java 为：" + std::string(java_path);
}

namespace {

// A line longer than this is no log record worth waiting for.
constexpr std::size_t kMaxPartialLine = 16 * 1024;

// The quoted text after `marker`, when a closing quote follows.
std::optional<std::string_view> QuotedAfter(std::string_view line, std::string_view marker) {
  const std::size_t at = line.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t from = at + marker.size();
  const std::size_t close = line.find('\'', from);
  if (close == std::string_view::npos || close == from) return std::nullopt;
  return line.substr(from, close - from);
}

std::string_view FileName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The plugin a line says could not be loaded or enabled.
std::optional<std::string> PluginNamed(std::string_view line) {
  // Bukkit, Spigot and Paper before its own loader.
  if (auto path = QuotedAfter(line, "Could not load '")) return std::string(FileName(*path));
  // Paper's own loader.
  for (std::string_view marker : {"File '", "Directory '"}) {
    if (auto path = QuotedAfter(line, marker); path && Contains(line, "' failed to load")) {
      return std::string(FileName(*path));
    }
  }
  // Loaded, then refused while it was being enabled.
  constexpr std::string_view kEnabling = "Error occurred while enabling ";
  if (const std::size_t at = line.find(kEnabling); at != std::string_view::npos) {
    const std::size_t from = at + kEnabling.size();
    const std::size_t end = line.find(" (Is it up to date?)", from);
    if (end != std::string_view::npos && end > from) return std::string(line.substr(from, end - from));
  }
  return std::nullopt;
}

}  // namespace

std::optional<JavaTooOld> JavaTooOldWatch::Line(std::string_view line) {
  // What a player has logged (chat, "say") counts for nothing.
  const std::optional<std::string_view> message = LogMessage(line);
  if (message && IsChatMessage(*message)) return std::nullopt;
  if (std::optional<std::string> plugin = PluginNamed(message ? *message : line)) {
    plugin_ = std::move(*plugin);
  } else if (message || (!line.empty() && line.front() == '[')) {
    // A new record: what follows is no longer that plugin's stack trace.
    plugin_.clear();
  }
  // The refusal is what Java printed (no log prefix: the launcher's lines
  // and stack traces) or a logged message that begins with the error.
  if (message && !(message->starts_with("Error") || message->starts_with("Exception") ||
                   message->starts_with("Caused by: ") || message->starts_with("java.lang."))) {
    return std::nullopt;
  }
  const std::optional<int> release = RequiredJavaRelease(line);
  if (!release) return std::nullopt;
  if (plugin_.empty()) {
    if (server_noted_) return std::nullopt;
    server_noted_ = true;
    return JavaTooOld{*release, {}};
  }
  for (const std::string& p : plugins_noted_) {
    if (p == plugin_) return std::nullopt;
  }
  plugins_noted_.push_back(plugin_);
  return JavaTooOld{*release, plugin_};
}

std::vector<JavaTooOld> JavaTooOldWatch::Feed(std::string_view text) {
  std::vector<JavaTooOld> found;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) {
      partial_.append(text);
      if (partial_.size() > kMaxPartialLine) partial_.clear();
      break;
    }
    std::string_view piece = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    std::string joined;
    if (!partial_.empty()) {
      joined = std::move(partial_) + std::string(piece);
      partial_.clear();
      piece = joined;
    }
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    if (std::optional<JavaTooOld> r = Line(piece)) found.push_back(std::move(*r));
  }
  return found;
}

}  // namespace vestrant
