// The real log viewer (Qt, offscreen) opening a large log: how long until the
// whole text shows, the longest delay of a 10 ms timer on the GUI thread while
// it loads, and how long "下一个" takes for a match near the end.
// usage: log_viewer_gui [MB]
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/tools/tools_feature.h"
#include "gui/qt/main_window.h"

using namespace vestrant;
using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int mb = argc > 1 ? std::atoi(argv[1]) : 100;

  std::string dir = (std::filesystem::temp_directory_path() / "vestrant-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) return 1;
  std::filesystem::create_directory(dir + "/logs");
  long long lines = 0;
  {
    std::ofstream log(dir + "/logs/latest.log", std::ios::binary);
    const long long bytes = static_cast<long long>(mb) << 20;
    long long written = 0;
    while (written < bytes) {
      const std::string line = "[12:00:00] [Server thread/INFO]: 玩家 steve" + std::to_string(lines) +
                               " 在 world 中移动了 " + std::to_string(lines % 997) + " 格\n";
      log << line;
      written += static_cast<long long>(line.size());
      ++lines;
    }
    log << "[12:00:01] [Server thread/INFO]: needle at the end\n";
  }

  int code = 0;
  {
    qt::MainWindow window(dir);
    window.show();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) QApplication::processEvents(QEventLoop::AllEvents, 20);

    qint64 longest = 0, loaded_ms = -1, search_ms = -1;
    bool found = false;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"服务器日志窗口"_qs) dialog = w;
      }
      if (!dialog) return;
      auto* status = dialog->findChild<QLabel*>(u"日志状态"_qs);
      QElapsedTimer gap;
      QTimer probe;
      probe.setTimerType(Qt::PreciseTimer);
      QObject::connect(&probe, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
      gap.start();
      probe.start(10);
      QElapsedTimer load;
      load.start();
      while (!status->text().startsWith(u"latest.log"_qs) && load.elapsed() < 600000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
      }
      loaded_ms = load.elapsed();
      probe.stop();
      dialog->findChild<QLineEdit*>(u"日志查找框"_qs)->setText(u"needle"_qs);
      QElapsedTimer search;
      search.start();
      dialog->findChild<QPushButton*>(u"下一个"_qs)->click();
      search_ms = search.elapsed();
      found = dialog->findChild<QPlainTextEdit*>(u"日志内容"_qs)->textCursor().selectedText() == u"needle"_qs;
      dialog->findChild<QPushButton*>(u"关闭日志"_qs)->click();
    });
    window.App().Tools().LogDialog().Open();
    std::printf("log of %d MB (%lld lines): whole text shown after %lld ms\n", mb, lines + 1, loaded_ms);
    std::printf("longest delay of a 10 ms GUI timer while loading: %lld ms\n", longest);
    std::printf("下一个 for a match on the last line: %lld ms, %s\n", search_ms, found ? "selected" : "NOT selected");
    if (!found) code = 1;
  }
  std::filesystem::remove_all(dir);
  return code;
}
