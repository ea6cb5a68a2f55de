#include "config/server_jar.h"

#include <minizip/unzip.h>

#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

namespace vestrant {

namespace {

// Java releases the manager can make sense of; anything else is a broken or
// hostile file.
constexpr int kMaxJavaRelease = 1000;

class Archive {
 public:
  explicit Archive(const std::string& path) : zip_(unzOpen64(path.c_str())) {}
  ~Archive() {
    if (zip_) unzClose(zip_);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  unzFile Get() const { return zip_; }

 private:
  unzFile zip_;
};

// The entry's bytes, at most `limit` + 1 of them whatever its header says,
// so that a size that lies cannot make it read more.
std::optional<std::string> ReadEntry(unzFile zip, const char* name, std::size_t limit) {
  if (unzLocateFile(zip, name, 1) != UNZ_OK) return std::nullopt;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return std::nullopt;
  if (info.uncompressed_size > limit) return std::nullopt;
  if (unzOpenCurrentFile(zip) != UNZ_OK) return std::nullopt;
  std::string out;
  std::vector<char> buffer(16 * 1024);
  bool ok = true;
  while (out.size() <= limit) {
    const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  // A CRC that does not match shows here.
  if (unzCloseCurrentFile(zip) != UNZ_OK && out.size() <= limit) ok = false;
  if (!ok || out.size() > limit) return std::nullopt;
  return out;
}

}  // namespace

std::optional<int> JavaVersionFromVersionJson(std::string_view json) {
  if (json.size() > kMaxVersionJsonBytes) return std::nullopt;
  const nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  const auto it = doc.find("java_version");
  if (it == doc.end() || !it->is_number_integer()) return std::nullopt;
  const long long release = it->get<long long>();
  if (release < 1 || release > kMaxJavaRelease) return std::nullopt;
  return static_cast<int>(release);
}

std::optional<int> ServerJarJavaVersion(const std::string& jar_path) {
  Archive archive(jar_path);
  if (!archive.Get()) return std::nullopt;
  const std::optional<std::string> json = ReadEntry(archive.Get(), "version.json", kMaxVersionJsonBytes);
  if (!json) return std::nullopt;
  return JavaVersionFromVersionJson(*json);
}

}  // namespace vestrant
