// The real window (Qt, offscreen) while the test server floods its console:
// the longest delay of a 10 ms timer on the GUI thread, and how much the
// resident memory grows.
// usage: console_gui_flood JAVA TESTSERVER_JAR [MB]
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/console/console_feature.h"
#include "bench/bench_support.h"
#include "gui/qt/main_window.h"

using namespace vestrant;

// Sets up a throwaway run folder holding the server jar and its two settings files, opens the
// window on it and launches the server. The server's output also goes to a FloodWatch, which tells
// main when the start-up and the flood are over. This thread is the GUI thread, so main never
// blocks on the watch: it polls and processes Qt events in between.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s JAVA TESTSERVER_JAR [MB]\n", argv[0]);
    return 2;
  }
  // Must come before QApplication, which picks its platform plugin when constructed. A value
  // already set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string java = argv[1], jar = argv[2];
  const int mb = argc > 3 ? std::atoi(argv[3]) : 20;

  std::string dir = (std::filesystem::temp_directory_path() / "vestrant-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) return 1;
  std::filesystem::copy_file(jar, dir + "/server.jar");
  std::ofstream(dir + "/server.properties") << "server-port=0\n";
  std::ofstream(dir + "/vestrant.cfg") << "[Vestrant]\njava=" << java
                                       << "\nname=server.jar\nxmx1=256\nxmx2=32\nPlayerList=F\n";

  int code = 0;
  {
    // The inner block destroys the window before its run folder is deleted.
    qt::MainWindow window(dir);
    window.show();
    bench::FloodWatch watch;
    window.App().Server().Control().ObserveOutput([&](std::string_view chunk) { watch.Feed(chunk); });
    window.App().Server().Launch();
    QElapsedTimer deadline;
    // A wait of 0 seconds only looks at the flag, so events keep being processed.
    deadline.start();
    while (!watch.WaitStarted(0) && deadline.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 20);

    // Settle: the fade-in and the start-up output are done.
    deadline.restart();
    while (deadline.elapsed() < 1500) QApplication::processEvents(QEventLoop::AllEvents, 20);
    const long rss_before = bench::ProcStatusKb("VmRSS:");

    qint64 longest = 0;
    QElapsedTimer gap;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    // The gap includes the timer's own 10 ms: a tick held up by 30 ms counts as about 40.
    QObject::connect(&probe, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
    gap.start();
    probe.start(10);
    SendConsoleCommand(window.App().Server().Process(), "test-flood " + std::to_string(mb));
    // Both loops below share these 300 seconds, so the console box gets only what the flood left
    // over.
    deadline.restart();
    while (!watch.Done() && deadline.elapsed() < 300000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    // Until the console box has caught up with the console text.
    while (window.App().Server().Text().RefreshTimer().Running() && deadline.elapsed() < 300000) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    probe.stop();
    const long rss_after = bench::ProcStatusKb("VmRSS:");
    if (!watch.Done()) {
      std::fprintf(stderr, "the flood did not finish\n");
      // No early return, so the server is still told to stop and the folder removed.
      code = 1;
    }
    std::printf("flood of %d MB (%lld bytes) written in %lld ms with the window showing it\n", mb, watch.Bytes(),
                watch.Ms());
    std::printf("longest delay of a 10 ms GUI timer: %lld ms (target < 50 ms)\n", longest);
    std::printf("resident memory: %.1f MB before, %.1f MB after, growth %.1f MB (target < 50 MB)\n",
                rss_before / 1024.0, rss_after / 1024.0, (rss_after - rss_before) / 1024.0);
    SendConsoleCommand(window.App().Server().Process(), "stop");
    deadline.restart();
    // Events are processed while the server shuts down, for at most 10 seconds.
    while (window.App().Server().Process().IsRunning() && deadline.elapsed() < 10000) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }
  std::filesystem::remove_all(dir);
  return code;
}
