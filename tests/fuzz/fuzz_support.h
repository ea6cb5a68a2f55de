#pragma once
// Shared pieces of the fuzz targets: a check that stops the run with a
// message, a reader that takes parameters from the end of an input (so a
// seed file stays whole at the front), and a scratch folder for file tests.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#define FUZZ_CHECK(cond)                                                                  \
  do {                                                                                    \
    if (!(cond)) {                                                                        \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

namespace vestrant::fuzz {

// With VESTRANT_FUZZ_TRACE set, the parameters of a run are printed (to look
// into a failing input).
inline void Trace(const char* what, std::string_view bytes) {
  static const bool on = std::getenv("VESTRANT_FUZZ_TRACE") != nullptr;
  if (!on) return;
  std::fprintf(stderr, "%s (%zu bytes): \"", what, bytes.size());
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      std::fputc(c, stderr);
    } else {
      std::fprintf(stderr, "\\x%02X", c);
    }
  }
  std::fprintf(stderr, "\"\n");
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(reinterpret_cast<const char*>(data)), size_(size) {}

  // One byte from the end; 0 when nothing is left.
  std::uint8_t ByteFromEnd() {
    if (size_ == 0) return 0;
    --size_;
    return static_cast<std::uint8_t>(data_[size_]);
  }
  // Up to `n` bytes from the end, in their order in the input.
  std::string BytesFromEnd(std::size_t n) {
    if (n > size_) n = size_;
    size_ -= n;
    return std::string(data_ + size_, n);
  }
  // What is left, from the front.
  std::string Rest() const { return std::string(data_, size_); }

 private:
  const char* data_;
  std::size_t size_;
};

// A folder of this process for files under test; on a memory file system
// where there is one, since every save is flushed to disk.
inline const std::string& ScratchDir() {
  struct Dir {
    std::string path;
    Dir() {
      std::string base =
          std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
      path = base + "/vestrant-fuzz-" + std::to_string(::getpid());
      std::filesystem::create_directories(path);
    }
    ~Dir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Dir dir;
  return dir.path;
}

}  // namespace vestrant::fuzz
