#pragma once
// What a server jar says about itself: modern server jars carry a
// "version.json" at their root whose "java_version" is the Java release the
// server needs.
#include <cstddef>
#include <optional>
#include <string>

namespace vestrant {

// A version.json larger than this is no server's; it is not read.
inline constexpr std::size_t kMaxVersionJsonBytes = 64 * 1024;

// The "java_version" of the jar's version.json; nullopt when the jar cannot
// be read as a ZIP archive, has no such file, the file is too large or not
// JSON, or names no plausible release.
std::optional<int> ServerJarJavaVersion(const std::string& jar_path);

// The same from the bytes of a version.json.
std::optional<int> JavaVersionFromVersionJson(std::string_view json);

}  // namespace vestrant
