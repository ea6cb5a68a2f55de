// A server download side by side with the curl program, in the same run,
// from the same loopback server: a file of MB megabytes (default 200) held
// in memory by the server, fetched to a temporary folder.
//   ours: downloads::DownloadFile (to <name>.part, SHA-1 or SHA-256 while
//         written, size and hash checked, synced, renamed)
//   curl: /usr/bin/curl -s -o <file> <url>
// Each is run ROUNDS times (default 3), alternating; the medians are
// compared. Prints the times, the ratio ours/curl and the growth of our
// peak resident memory (VmHWM, reset before each of our runs).
// usage: download [MB] [ROUNDS]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "downloads/http_transfer.h"
#include "platform/hash.h"
#include "support/loopback_http_server.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace dl = vestrant::downloads;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The curl program's run; its wall time, or -1 when it failed.
double RunCurl(const std::string& url, const std::string& path) {
  const auto start = Clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/usr/bin/curl", "curl", "-s", "-f", "-o", path.c_str(), url.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double took = Seconds(start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const long mb = argc > 1 ? std::atol(argv[1]) : 200;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  if (mb <= 0 || rounds <= 0) {
    std::fprintf(stderr, "usage: download [MB] [ROUNDS]\n");
    return 2;
  }
  if (::access("/usr/bin/curl", X_OK) != 0) {
    std::fprintf(stderr, "download: /usr/bin/curl is needed for the comparison\n");
    return 2;
  }
  const std::size_t size = static_cast<std::size_t>(mb) * 1024 * 1024;
  auto body = std::make_shared<std::string>(size, '\0');
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    std::memcpy(body->data() + i, &s, 8);
  }
  vestrant::testing::LoopbackHttpServer server;
  vestrant::testing::HttpAnswer answer;
  answer.body = body;
  answer.content_type = "application/java-archive";
  server.Set("/server.jar", answer);

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vestrant-bench-download-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);

  dl::DownloadConfig config;
  config.user_agent = dl::UserAgent();
  std::printf("download: %ld MB from %s, %d rounds each\n", mb, server.Url("/server.jar").c_str(), rounds);
  int failures = 0;
  for (vestrant::platform::HashKind kind :
       {vestrant::platform::HashKind::kSha1, vestrant::platform::HashKind::kSha256}) {
    dl::PublishedFile file;
    file.url = server.Url("/server.jar");
    file.name = "server.jar";
    file.hash = kind;
    file.size = size;
    file.digest = vestrant::platform::HexDigestOf(kind, body->data(), body->size());
    std::vector<double> ours, curl;
    long growth_kb = 0;
    for (int r = 0; r < rounds; ++r) {
      std::filesystem::remove(dir / "server.jar");
      std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
      const long before = vestrant::bench::ProcStatusKb("VmHWM:");
      std::atomic<bool> cancel{false};
      int reports = 0;
      const auto start = Clock::now();
      const dl::TransferResult t =
          dl::DownloadFile(file, dir.string(), config, cancel, [&](const dl::TransferProgress&) { ++reports; });
      const double took = Seconds(start);
      growth_kb = std::max(growth_kb, vestrant::bench::ProcStatusKb("VmHWM:") - before);
      if (t.outcome != dl::TransferOutcome::kDone) {
        std::fprintf(stderr, "download: ours failed: %s\n", t.message.c_str());
        ++failures;
        break;
      }
      ours.push_back(took);
      if (reports > took * 10 + 2) {
        std::fprintf(stderr, "download: %d progress reports in %.2f s\n", reports, took);
        ++failures;
      }
      std::filesystem::remove(dir / "server.jar");
      const double c = RunCurl(server.Url("/server.jar"), (dir / "server.jar").string());
      if (c < 0 || std::filesystem::file_size(dir / "server.jar") != size) {
        std::fprintf(stderr, "download: curl failed\n");
        ++failures;
        break;
      }
      curl.push_back(c);
    }
    if (ours.empty() || curl.empty()) continue;
    const double o = Median(ours), c = Median(curl);
    std::printf(
        "%-8s ours %.3f s (%.0f MB/s)  curl %.3f s (%.0f MB/s)  ratio ours/curl %.2f  peak RSS growth %.1f MB\n",
        kind == vestrant::platform::HashKind::kSha1 ? "sha1" : "sha256", o, mb / o, c, mb / c, o / c,
        growth_kb / 1024.0);
  }
  std::filesystem::remove_all(dir);
  return failures == 0 ? 0 : 1;
}
