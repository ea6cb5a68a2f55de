// What the status query costs the manager: the CPU time of this process for
// the work of one query as the console page's status runs it (a worker
// thread, the port read from server.properties, the exchange on loopback,
// the line posted back and shown), against the Java test server in a
// process of its own, whose CPU is not counted.
//   status_ping_cost JAVA JAR [SECONDS]
// SECONDS (default 60) at the real 10 s period, then 1000 queries back to
// back for the cost of one, scaled to one per 10 s for an hour.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench_support.h"
#include "base/worker_set.h"
#include "platform/child_process.h"
#include "platform/run_dir.h"
#include "players/server_status.h"
#include "server/console_page.h"
#include "tools/connection_info.h"

namespace {

using namespace vestrant;

struct Run {
  double wall_s = 0;
  double cpu_ms = 0;
  int queries = 0;
  int answered = 0;
};

Run Measure(const RunDir& dir, int queries, int period_ms) {
  bench::NullUi ui;
  bench::ThreadPoster poster;
  WorkerSet workers;
  std::atomic<int> answered{0};
  const std::clock_t cpu0 = std::clock();
  const auto wall0 = std::chrono::steady_clock::now();
  for (int i = 0; i < queries; ++i) {
    const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(period_ms);
    workers.Spawn([&] {
      const std::string port = connection::ServerPort(dir);
      StatusResult r = QueryServerStatus(std::stoi(port), SystemClock());
      poster.Post([&ui, &answered, r = std::move(r)] {
        if (r.answered) ++answered;
        ui.SetText(console_page::kServerStatus, StatusLineText(r));
      });
    });
    workers.JoinAll();
    poster.Flush();
    if (period_ms > 0) std::this_thread::sleep_until(next);
  }
  Run run;
  run.cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
  run.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  run.queries = queries;
  run.answered = answered.load();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: status_ping_cost JAVA JAR [SECONDS]\n");
    return 2;
  }
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 60;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("status-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(argv[2], dir / "server.jar");
  // A free port: bound, then let go for the server.
  int port = 0;
  {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    ::close(fd);
  }
  std::ofstream(dir / "server.properties") << "server-port=" << port << "\nmotd=A Minecraft Server\n";
  auto server =
      platform::ChildProcess::Start("\"" + std::string(argv[1]) + "\" -Xmx128m -jar server.jar", dir.string(), 0);
  if (!server) {
    std::fprintf(stderr, "cannot start the test server\n");
    return 1;
  }
  const RunDir run_dir(dir.string());
  bool up = false;
  for (int i = 0; i < 300 && !up; ++i) {
    up = QueryServerStatus(port, SystemClock()).answered;
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  if (!up) {
    std::fprintf(stderr, "the test server does not answer\n");
    server->Terminate();
    return 1;
  }

  const int period = 10000;
  const Run real = Measure(run_dir, seconds * 1000 / period + 1, period);
  std::printf("status query every %d ms for %.1f s: %d queries (%d answered), %.3f ms CPU, %.5f %% of one core\n",
              period, real.wall_s, real.queries, real.answered, real.cpu_ms,
              real.cpu_ms / (real.wall_s * 1000.0) * 100.0);
  const Run fast = Measure(run_dir, 1000, 0);
  const double per_query_ms = fast.cpu_ms / fast.queries;
  std::printf("back to back: %d queries (%d answered) in %.1f s, %.1f ms CPU, %.1f us CPU per query\n", fast.queries,
              fast.answered, fast.wall_s, fast.cpu_ms, per_query_ms * 1000.0);
  const double per_hour_ms = per_query_ms * (3600.0 * 1000.0 / period);
  std::printf("scaled to one query per %d ms: %.1f ms CPU per hour, %.5f %% of one core\n", period, per_hour_ms,
              per_hour_ms / 3600000.0 * 100.0);
  server->Terminate();
  std::filesystem::remove_all(dir);
  return 0;
}
