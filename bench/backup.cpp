// How fast a world backup is, side by side with Debian's Info-ZIP on the same
// world in the same run: a generated world of region-like files (header,
// chunks of incompressible bytes padded with zeros to 4 KiB sectors, free
// sectors), made under the temporary folder and deleted afterwards.
//   ours: WorldBackup::RunHere (deflate level 6, the read-back check, the sync)
//   zip:  `zip -6 -r -q` of the same folders
// Prints both times, their ratio (ours/zip), the sizes and our peak resident
// memory (VmHWM, reset before our run).
// usage: backup [MB] [WORKERS]   (defaults: 1024 MB, the backup's own choice)
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "bench/bench_support.h"
#include "base/poster.h"
#include "platform/run_dir.h"
#include "config/settings.h"
#include "tasks/world_backup.h"

namespace {

using Clock = std::chrono::steady_clock;

class InlinePoster : public vestrant::Poster {
 public:
  void Post(std::function<void()> task) override { task(); }
};

struct Random {
  std::uint64_t s;
  std::uint64_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
};

// One region file of about `bytes`: 8 KiB of locations and timestamps, then
// chunks of 1.5 to 12 KiB of noise each padded to whole sectors, one slot in
// ten left empty (a zero sector).
std::uint64_t WriteRegion(const std::string& path, std::uint64_t bytes, Random& rng) {
  std::ofstream out(path, std::ios::binary);
  std::vector<unsigned char> buf;
  buf.reserve(1 << 20);
  auto flush = [&] {
    out.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
    buf.clear();
  };
  std::uint64_t written = 0;
  std::uint32_t sector = 2;
  for (int i = 0; i < 1024; ++i) {  // locations
    std::uint32_t v = (sector << 8) | 2;
    sector += 2;
    unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    buf.insert(buf.end(), b, b + 4);
  }
  const std::uint32_t now = 1700000000;
  for (int i = 0; i < 1024; ++i) {  // timestamps
    std::uint32_t v = now + static_cast<std::uint32_t>(rng.Next() % 86400);
    unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    buf.insert(buf.end(), b, b + 4);
  }
  written += 8192;
  while (written < bytes) {
    if (rng.Next() % 10 == 0) {
      buf.insert(buf.end(), 4096, 0);
      written += 4096;
    } else {
      const std::size_t used = 1536 + rng.Next() % (12 * 1024 - 1536);
      const std::size_t padded = (used + 4095) / 4096 * 4096;
      for (std::size_t k = 0; k < used; k += 8) {
        std::uint64_t r = rng.Next();
        for (std::size_t j = 0; j < 8 && k + j < used; ++j) buf.push_back(static_cast<unsigned char>(r >> (8 * j)));
      }
      buf.insert(buf.end(), padded - used, 0);
      written += padded;
    }
    if (buf.size() >= (1 << 20) - 16384) flush();
  }
  flush();
  return written;
}

std::uint64_t MakeWorld(const std::string& run, std::uint64_t total) {
  Random rng{0x9E3779B97F4A7C15ull};
  struct Part {
    const char* folder;
    double share;
  } parts[] = {{"world/region", 0.6}, {"world_nether/DIM-1/region", 0.25}, {"world_the_end/DIM1/region", 0.15}};
  std::uint64_t made = 0;
  for (const Part& p : parts) {
    std::filesystem::create_directories(run + "/" + p.folder);
    const std::uint64_t want = static_cast<std::uint64_t>(static_cast<double>(total) * p.share);
    std::uint64_t done = 0;
    for (int x = 0; done < want; ++x) {
      const std::uint64_t size = (1 + rng.Next() % 9) << 20;  // 1 to 9 MiB
      done += WriteRegion(
          run + "/" + p.folder + "/r." + std::to_string(x % 16 - 8) + "." + std::to_string(x / 16 - 4) + ".mca",
          std::min(size, want - done + 8192), rng);
    }
    made += done;
  }
  for (const char* level : {"world", "world_nether", "world_the_end"}) {
    std::ofstream(run + "/" + level + "/level.dat", std::ios::binary) << std::string(1200, 'L');
    std::ofstream(run + "/" + level + "/session.lock", std::ios::binary) << "lock";
  }
  std::filesystem::create_directories(run + "/world/playerdata");
  for (int i = 0; i < 20; ++i) {
    std::ofstream(run + "/world/playerdata/p" + std::to_string(i) + ".dat", std::ios::binary)
        << std::string(static_cast<std::size_t>(300 + i * 50), static_cast<char>('a' + i));
  }
  return made;
}

int Run(const std::string& dir, const std::vector<std::string>& args) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t mb = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  const int workers = argc > 2 ? std::atoi(argv[2]) : 0;
  std::string tmpl = (std::filesystem::temp_directory_path() / "vestrant-bench-backup-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  const std::string run = tmpl;
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } cleanup{run};

  std::printf("generating a %llu MB world of region-like files under %s\n", static_cast<unsigned long long>(mb),
              run.c_str());
  const auto gen_start = Clock::now();
  const std::uint64_t world_bytes = MakeWorld(run, mb << 20);
  std::printf("  %.1f MB in %.1f s\n", static_cast<double>(world_bytes) / 1048576.0, Seconds(Clock::now() - gen_start));

  // Ours: the backup the manager runs, reading back and syncing included.
  vestrant::RunDir run_dir(run);
  vestrant::Settings settings(run_dir);
  InlinePoster poster;
  vestrant::BackupHooks hooks;
  hooks.is_running = [] { return false; };
  hooks.report = [](const std::string&) {};
  vestrant::BackupOptions options;
  options.workers = workers;
  vestrant::WorldBackup backup(run_dir, settings, poster, vestrant::SystemClock(), hooks, options);
  std::ofstream("/proc/self/clear_refs") << "5";  // peak resident memory starts again from here
  const long rss_before = vestrant::bench::ProcStatusKb("VmHWM:");
  const auto ours_start = Clock::now();
  vestrant::BackupOutcome outcome = backup.RunHere();
  const double ours = Seconds(Clock::now() - ours_start);
  const long rss_peak = vestrant::bench::ProcStatusKb("VmHWM:");
  if (!outcome.ok) {
    std::fprintf(stderr, "backup failed: %s\n", outcome.failure.c_str());
    return 1;
  }

  // Info-ZIP on the same folders.
  const auto zip_start = Clock::now();
  const int zip_rc = Run(run, {"zip", "-6", "-r", "-q", "info-zip.zip", "world", "world_nether", "world_the_end"});
  const double zip = Seconds(Clock::now() - zip_start);
  if (zip_rc != 0) {
    std::fprintf(stderr, "zip failed (%d); is Debian's zip installed?\n", zip_rc);
    return 1;
  }
  const int test_rc = Run(run, {"unzip", "-tqq", outcome.archive_path});

  const double zip_size = static_cast<double>(std::filesystem::file_size(run + "/info-zip.zip")) / 1048576.0;
  std::printf("ours: %.2f s, %.1f MB (%s), deflate workers %s\n", ours,
              static_cast<double>(outcome.archive_bytes) / 1048576.0, test_rc == 0 ? "unzip -t: OK" : "unzip -t FAILED",
              workers > 0 ? std::to_string(workers).c_str() : "auto");
  std::printf("zip -6 -r: %.2f s, %.1f MB\n", zip, zip_size);
  std::printf("time ratio ours/zip: %.2f (target <= 1.00)\n", ours / zip);
  std::printf("peak resident memory of the backup: %.1f MB (target < 64 MB; %.1f MB before it)\n",
              static_cast<double>(rss_peak) / 1024.0, static_cast<double>(rss_before) / 1024.0);
  return test_rc == 0 ? 0 : 1;
}
