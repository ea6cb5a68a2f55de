#pragma once
// A run directory with a small world in it, and reading an archive back.
#include <minizip/unzip.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/run_dir.h"
#include "config/settings.h"
#include "platform/file_io.h"
#include "platform/fs.h"
#include "support/fake_clock.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"
#include "tasks/world_backup.h"

namespace vestrant::testing {

// Region-file-like bytes: a header of small numbers, then 4 KiB sectors that
// are either zero or hold a run of pseudo-random bytes followed by zeros.
inline std::string RegionBytes(std::uint32_t seed, std::size_t sectors) {
  std::string out(sectors * 4096, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  for (std::size_t i = 0; i < 2048 && i < out.size(); i += 4) out[i + 3] = static_cast<char>(next() % 8);
  for (std::size_t s = 2; s < sectors; ++s) {
    if (next() % 4 == 0) continue;
    const std::size_t used = 200 + next() % 3800;
    for (std::size_t k = 0; k < used; ++k) out[s * 4096 + k] = static_cast<char>(next());
  }
  return out;
}

// The files of the world, by their name in the archive.
using FileMap = std::map<std::string, std::string>;

struct BackupFixture {
  TempDir dir;
  RunDir run_dir{dir.Path()};
  Settings settings{run_dir};
  QueuePoster poster;
  FakeClock clock;
  std::vector<std::string> commands;
  std::vector<std::string> messages;
  std::mutex mutex;

  std::string Path(const std::string& relative) const { return run_dir.File(relative); }
  // The server part of this folder's archive names.
  std::string Tag() const { return ServerTag(run_dir.Path()); }

  // Through the platform layer: names are the system's narrow bytes (GBK on
  // Windows), which std::filesystem would take for another encoding.
  void Write(const std::string& relative, const std::string& bytes) {
    const std::string path = Path(relative);
    platform::MakeDirectories(path.substr(0, path.find_last_of("/\\")));
    platform::WriteFileAtomic(path, bytes);
  }

  // level.dat, session.lock, three region files and an empty data folder;
  // with `nether`, the plugin-server nether folder beside it. Returns the
  // files an archive must hold (not the lock).
  FileMap MakeWorld(const std::string& level, bool nether = true, bool end = false) {
    FileMap files;
    auto add = [&](const std::string& name, const std::string& bytes) {
      Write(name, bytes);
      files[name] = bytes;
    };
    add(level + "/level.dat", RegionBytes(1, 1).substr(0, 900));
    add(level + "/region/r.0.0.mca", RegionBytes(2, 40));
    add(level + "/region/r.0.-1.mca", RegionBytes(3, 25));
    add(level + "/region/r.-1.0.mca", RegionBytes(4, 3));
    add(level + "/playerdata/empty.dat", "");
    Write(level + "/session.lock", std::string("\x00\x00\x01\x8b\xa0\x33\x11\x42", 8));
    platform::MakeDirectories(Path(level + "/data"));
    if (nether) {
      add(level + "_nether/level.dat", RegionBytes(5, 1).substr(0, 700));
      add(level + "_nether/DIM-1/region/r.0.0.mca", RegionBytes(6, 12));
      Write(level + "_nether/session.lock", "lock");
    }
    if (end) add(level + "_the_end/DIM1/region/r.0.0.mca", RegionBytes(7, 6));
    return files;
  }

  BackupHooks Hooks(bool running) {
    BackupHooks hooks;
    hooks.is_running = [running] { return running; };
    hooks.send_command = [this](std::string_view c) {
      std::lock_guard<std::mutex> lock(mutex);
      commands.emplace_back(c);
      return true;
    };
    hooks.report = [this](const std::string& m) { messages.push_back(m); };
    return hooks;
  }

  // Messages run through the poster, as on the GUI thread.
  std::string AllMessages() {
    poster.Drain();
    std::string all;
    for (const std::string& m : messages) all += m + "\n";
    return all;
  }

  std::vector<std::string> Archives(const std::string& folder = "backups") const {
    std::vector<std::string> names = platform::ListDirectory(Path(folder));
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The last part of a path.
inline std::string BaseName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

// Every file entry of an archive with its content, read back with the CRC
// check of the reader; folders are listed with an empty content and a
// trailing "/". Empty map and `error` set when the archive is unreadable.
inline FileMap ReadArchive(const std::string& path, std::string* error = nullptr) {
  FileMap out;
  unzFile uf = unzOpen64(path.c_str());
  if (!uf) {
    if (error) *error = "cannot open " + path;
    return {};
  }
  for (int rc = unzGoToFirstFile(uf); rc == UNZ_OK; rc = unzGoToNextFile(uf)) {
    char name[4096];
    unz_file_info64 info;
    unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    std::string content;
    if (unzOpenCurrentFile(uf) != UNZ_OK) {
      if (error) *error = std::string("cannot open entry ") + name;
      break;
    }
    char buf[65536];
    int n;
    while ((n = unzReadCurrentFile(uf, buf, sizeof buf)) > 0) content.append(buf, static_cast<std::size_t>(n));
    if (unzCloseCurrentFile(uf) != UNZ_OK || n < 0) {
      if (error) *error = std::string("CRC error in ") + name;
    }
    out[name] = content;
  }
  unzClose(uf);
  return out;
}

// The file entries only.
inline FileMap FilesOf(const FileMap& archive) {
  FileMap files;
  for (const auto& [name, content] : archive) {
    if (name.empty() || name.back() != '/') files[name] = content;
  }
  return files;
}

}  // namespace vestrant::testing
