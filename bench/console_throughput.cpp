// How fast the manager takes a server's console output.
//   A: the test server floods 20 MB of log lines while the manager's reader,
//      interpretation and console text take them (the flood's own write time);
//   B: the same flood read by a plain reader that discards it, as
//      `cat >/dev/null` does (64 KiB reads);
//   and the interpretation pipeline alone (output decoding, interpretation,
//   console text), fed 260-byte chunks in memory.
// Twice: on the plain flood, and with the output encoding "auto" on a flood
// that mixes ASCII, GBK and UTF-8 lines.
// usage: console_throughput JAVA TESTSERVER_JAR [MB] [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "platform/child_process.h"
#include "platform/fs.h"
#include "players/plugin_archive.h"
#include "platform/codepage.h"
#include "server/console_encoding.h"
#include "server/console_output.h"
#include "server/console_text.h"
#include "players/player_list.h"
#include "server/server_control.h"
#include "server/watchdogs.h"

using namespace vestrant;
using namespace vestrant::bench;

namespace {

std::string MakeRunDir(const std::string& jar) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vestrant-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) std::exit(1);
  std::filesystem::copy_file(jar, tmpl + "/server.jar");
  std::ofstream(tmpl + "/server.properties") << "server-port=0\n";
  return tmpl;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// B: a reader that only discards; returns the flood's write time in ms, and
// keeps the bytes of the flood for the in-memory figure.
double PlainReader(const std::string& java, const std::string& jar, int mb, const std::string& kind,
                   std::string* capture) {
  const std::string dir = MakeRunDir(jar);
  auto child = platform::ChildProcess::Start(
      "\"" + java + "\" -Xms32M -Xmx256M -Djline.terminal=jline.UnsupportedTerminal -jar server.jar", dir, 0);
  if (!child) std::exit(1);
  FloodWatch watch;
  std::thread reader([&] {
    for (;;) {
      std::string chunk = child->Read(65536);
      if (chunk.empty()) break;
      if (capture && capture->size() < static_cast<std::size_t>(mb) << 20) capture->append(chunk);
      watch.Feed(chunk);
    }
  });
  if (!watch.WaitStarted(60)) std::exit(1);
  child->Write("test-flood " + std::to_string(mb) + kind + "\r\n");
  if (!watch.WaitDone(300)) std::exit(1);
  child->Write("stop\r\n");
  reader.join();
  std::filesystem::remove_all(dir);
  return static_cast<double>(watch.Ms());
}

// A: the manager's own launch, reader, interpretation and console text.
double ManagerReader(const std::string& java, const std::string& jar, int mb, const std::string& kind) {
  const std::string dir = MakeRunDir(jar);
  RunDir run_dir(dir);
  Settings settings(run_dir);
  settings.WriteSetting(cfg::kMain, cfg::kJava, java);
  settings.WriteSetting(cfg::kMain, cfg::kName, "server.jar");
  settings.WriteSetting(cfg::kMain, cfg::kXmx1, "256");
  settings.WriteSetting(cfg::kMain, cfg::kXmx2, "32");
  ConsoleProcess console;
  NullUi ui;
  ThreadPoster poster;
  TimerRegistry timers;
  TickTimer players{"玩家列表判断时钟", PlayerList::kPeriodMs}, crash{"重启机制时钟", Watchdogs::kCrashPeriodMs};
  ConsoleText text(ui, poster, timers);
  double ms = 0;
  {
    ServerControl control(run_dir, settings, console, text, ui, poster, SystemClock(),
                          ServerControl::Timers{.player_list = players, .crash_watchdog = crash},
                          players::CompanionPluginArchive());
    FloodWatch watch;
    control.ObserveOutput([&](std::string_view chunk) { watch.Feed(chunk); });
    control.Launch();
    if (!watch.WaitStarted(60)) std::exit(1);
    SendConsoleCommand(console, "test-flood " + std::to_string(mb) + kind);
    if (!watch.WaitDone(300)) std::exit(1);
    ms = static_cast<double>(watch.Ms());
    SendConsoleCommand(console, "stop");
    for (int i = 0; i < 3000 && console.IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    control.JoinWorkers();
    poster.Flush();  // its last updates (the record of the server removed) before the folder goes
  }
  std::filesystem::remove_all(dir);
  return ms;
}

// The pipeline alone on the captured flood, in 260-byte reads; MB/s, the
// best of nine passes (the machine may be busy). Without a code page, the
// reads go to the interpretation undecoded, for comparison.
double PipelineOnce(const std::string& flood, const platform::CodePage* code_page);
double Pipeline(const std::string& flood, const platform::CodePage* code_page) {
  double best = 0;
  for (int i = 0; i < 9; ++i) best = std::max(best, PipelineOnce(flood, code_page));
  return best;
}

double PipelineOnce(const std::string& flood, const platform::CodePage* code_page) {
  NullUi ui;
  ThreadPoster poster;
  TimerRegistry timers;
  ConsoleText text(ui, poster, timers);
  ConsoleEncoding encoding(code_page ? *code_page : platform::CodePage::System());
  ConsoleDecoder decoder(encoding);
  std::string decoded;
  const std::string_view line_end = platform::NativeLineEnd();
  auto t0 = std::chrono::steady_clock::now();
  for (std::size_t at = 0; at < flood.size(); at += ServerControl::kReadSize) {
    std::string_view chunk = std::string_view(flood).substr(at, ServerControl::kReadSize);
    decoded.clear();
    if (code_page) {
      decoder.Feed(chunk, decoded);
    } else {
      decoded.assign(chunk);
    }
    ChunkResult r = InterpretChunk(decoded, line_end);
    if (r.show) text.AppendServer(r.text);
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return static_cast<double>(flood.size()) / (1 << 20) / secs;
}

void Measure(const std::string& java, const std::string& jar, int mb, int runs, const std::string& kind,
             double target) {
  std::string flood;
  std::vector<double> a, b;
  for (int i = 0; i < runs; ++i) {
    b.push_back(PlainReader(java, jar, mb, kind, i == 0 ? &flood : nullptr));
    a.push_back(ManagerReader(java, jar, mb, kind));
  }
  const double ma = Median(a), mbm = Median(b);
  std::printf("\n%s flood of %d MB, output encoding auto, median of %d runs\n",
              kind.empty() ? "plain" : "mixed ASCII/GBK/UTF-8", mb, runs);
  std::printf("A  manager reader + decoding + interpretation + console text: %.0f ms\n", ma);
  std::printf("B  plain reader (64 KiB reads, discarding):                     %.0f ms\n", mbm);
  std::printf("A/B = %.2f (target <= %.1f)\n", ma / mbm, target);
  std::printf("pipeline alone, system code page (%s): %.1f MB/s (%zu bytes in 260-byte reads; target >= 150)\n",
              platform::NarrowIsUtf8() ? "UTF-8" : "ANSI", Pipeline(flood, &platform::CodePage::System()),
              flood.size());
  if (auto gbk = platform::CodePage::Named("GBK")) {
    std::printf("pipeline alone, GBK code page as on a Chinese Windows: %.1f MB/s\n", Pipeline(flood, gbk.get()));
  }
  std::printf("interpretation without decoding, for comparison: %.1f MB/s\n", Pipeline(flood, nullptr));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s JAVA TESTSERVER_JAR [MB] [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string java = argv[1], jar = argv[2];
  const int mb = argc > 3 ? std::atoi(argv[3]) : 20;
  const int runs = argc > 4 ? std::atoi(argv[4]) : 3;
  Measure(java, jar, mb, runs, "", 1.5);
  Measure(java, jar, mb, runs, " mixed", 1.2);
  return 0;
}
