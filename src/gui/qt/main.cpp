// The manager's entry: the run directory, the application, the main window.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <string>

#include "app/start_options.h"
#include "gui/qt/main_window.h"
#include "gui/qt/translations.h"
#include "platform/fs.h"

// The options and the directory are checked before QApplication exists, so those answers reach
// stderr without a display. The lock comes after it because a refusal is also shown in a message
// box. Exit codes: 0 after the usage text, 2 for a missing directory, 3 for a refused lock, else
// what the event loop returns.
int main(int argc, char** argv) {
  const vestrant::StartOptions options = vestrant::ParseStartOptions(argc, argv);
  if (options.show_usage) {
    std::fputs(vestrant::kUsage, stderr);
    return 0;
  }
  const std::string& run_dir = options.run_dir;
  if (!vestrant::platform::IsDirectory(run_dir)) {
    std::fprintf(stderr, "vestrant: %s%s\n", vestrant::kRunDirMissing, run_dir.c_str());
    return 2;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(vestrant::qt::FromBytes(vestrant::kProductName));
  QApplication::setQuitOnLastWindowClosed(false);  // leaving is the exit sequence's job
  if (!vestrant::qt::InstallChineseTranslations()) {
    std::fputs("vestrant: Qt's Chinese translations are missing; standard buttons show in English\n", stderr);
  }

  // One manager per run directory: a second would start a second server.
  std::string refusal;
  // Held in a local declared before the window, so it is destroyed after the window is.
  const auto lock = vestrant::LockRunDir(run_dir, refusal);
  if (!lock) {
    std::fprintf(stderr, "vestrant: %s\n", refusal.c_str());
    QMessageBox::critical(nullptr, vestrant::qt::FromBytes(vestrant::kProductName), vestrant::qt::FromBytes(refusal));
    return 3;
  }

  vestrant::qt::MainWindow window(run_dir);
  if (std::getenv("VESTRANT_REPORT_FIRST_PAINT")) {
    window.SetFirstPaintHook([] {
      std::fprintf(stdout, "first-paint\n");
      // Flushed at once, as output to a pipe would otherwise wait in the buffer.
      std::fflush(stdout);
    });
  }
  window.show();
  return app.exec();
}
