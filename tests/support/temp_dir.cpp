/*
 * Creates uniquely named temporary folders that vanish with their object, and reads and writes
 * whole files as raw bytes.
 */
#include "support/temp_dir.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>

namespace vestrant::testing {

TempDir::TempDir() {
  // A name nobody else holds: create_directory is false for one that exists.
  static std::random_device seed;
  // The generator is shared by all objects in the process, hence the mutex around each draw.
  static std::mt19937_64 random(seed());
  static std::mutex random_mutex;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint64_t n;
    {
      std::lock_guard<std::mutex> lock(random_mutex);
      n = random();
    }
    std::filesystem::path candidate = base / ("vestrant-test-" + std::to_string(n % 1000000000000ull));
    std::error_code ec;
    // An existing name and a real error both give false and use up one of the 100 attempts. The
    // path is stored only once this object has created the folder, so the destructor never removes
    // somebody else's.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

std::string TempDir::File(const std::string& name) const {
  return path_ + static_cast<char>(std::filesystem::path::preferred_separator) + name;
}

TempDir::~TempDir() {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Binary mode keeps line ends as given; the parent folder must already exist.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vestrant::testing
