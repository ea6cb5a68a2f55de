// The manager's entry: the run directory, the application, the main window.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "gui/qt/main_window.h"
#include "platform/fs.h"

namespace {
void PrintUsage() {
  std::fprintf(stderr,
               "usage: vestrant [--run-dir DIR]\n"
               "  --run-dir DIR   use DIR instead of the executable's folder for every file\n");
}
}  // namespace

int main(int argc, char** argv) {
  std::string run_dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--run-dir") == 0 && i + 1 < argc) {
      run_dir = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0) {
      PrintUsage();
      return 0;
    }
  }
  if (run_dir.empty()) run_dir = vestrant::platform::ExecutableDirectory();
  if (!vestrant::platform::IsDirectory(run_dir)) {
    std::fprintf(stderr, "vestrant: run directory %s does not exist\n", run_dir.c_str());
    return 2;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vestrant"));
  QApplication::setQuitOnLastWindowClosed(false);  // leaving is the exit sequence's job

  vestrant::qt::MainWindow window(run_dir);
  if (std::getenv("VESTRANT_REPORT_FIRST_PAINT")) {
    window.SetFirstPaintHook([] {
      std::fprintf(stdout, "first-paint\n");
      std::fflush(stdout);
    });
  }
  window.show();
  return app.exec();
}
