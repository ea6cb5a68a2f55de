// The real log viewer (Qt, offscreen) on a generated log of any size, beside
// `grep -c` over the same file as the floor of one scan: the first screen
// after the file is chosen, the whole file scrollable to its end, a search
// for a match on the last line, the resident memory while the log and a
// gzip bomb of line ends are open, and the longest the GUI thread was held
// (a 10 ms timer's longest gap). Pin it to the cores it is measured on.
// usage: log_viewer_gui [MB]
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <zlib.h>

#include "app/tools/tools_feature.h"
#include "gui/qt/line_view.h"
#include "gui/qt/main_window.h"

using namespace vestrant;
using namespace Qt::StringLiterals;

namespace {

long ResidentKb() {
  std::ifstream in("/proc/self/statm");
  long size = 0, resident = 0;
  in >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Wall time of a shell command, in ms.
double TimeCommand(const std::string& command) {
  const auto t0 = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// `megabytes` of line ends, as one gzip member at level 9.
bool WriteBomb(const std::string& path, int megabytes) {
  gzFile out = gzopen(path.c_str(), "wb9");
  if (!out) return false;
  const std::string block(1 << 20, '\n');
  for (int i = 0; i < megabytes; ++i) gzwrite(out, block.data(), static_cast<unsigned>(block.size()));
  return gzclose(out) == Z_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int mb = argc > 1 ? std::atoi(argv[1]) : 1024;

  std::string dir = (std::filesystem::temp_directory_path() / "vestrant-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) return 1;
  std::filesystem::create_directory(dir + "/logs");
  const std::string log_path = dir + "/logs/latest.log";
  long long lines = 0;
  {
    std::ofstream log(log_path, std::ios::binary);
    const long long bytes = static_cast<long long>(mb) << 20;
    long long written = 0;
    std::string buffer;
    while (written < bytes) {
      buffer += "[12:00:00] [Server thread/INFO]: 玩家 steve" + std::to_string(lines) + " 在 world 中移动了 " +
                std::to_string(lines % 997) + " 格\n";
      ++lines;
      if (buffer.size() > (1 << 20)) {
        log << buffer;
        written += static_cast<long long>(buffer.size());
        buffer.clear();
      }
    }
    log << buffer << "[12:00:01] [Server thread/INFO]: needle at the end\n";
    ++lines;
  }
  const std::string bomb_path = dir + "/logs/2024-01-01-1.log.gz";
  if (!WriteBomb(bomb_path, 128)) return 1;
  // Older than latest.log: the list shows it second.
  std::filesystem::last_write_time(bomb_path, std::filesystem::last_write_time(log_path) - std::chrono::hours(24));
  const long long bomb_bytes = static_cast<long long>(std::filesystem::file_size(bomb_path));

  // The floor, over the same file (warm in the page cache, as it is for the
  // viewer). Into a file: grep writing to /dev/null stops at the first match.
  const std::string out = " > '" + dir + "/grep.out'";
  TimeCommand("grep -c '' '" + log_path + "'" + out);
  const double grep_lines_ms = TimeCommand("grep -c '' '" + log_path + "'" + out);
  const double grep_needle_ms = TimeCommand("grep -c needle '" + log_path + "'" + out);
  const double grep_fold_ms = TimeCommand("grep -ic needle '" + log_path + "'" + out);

  int code = 0;
  {
    qt::MainWindow window(dir);
    window.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500) QApplication::processEvents(QEventLoop::AllEvents, 20);
    const long idle_kb = ResidentKb();

    qint64 longest = 0, first_ms = -1, whole_ms = -1, end_ms = -1, search_ms = -1, bomb_ms = -1;
    long peak_kb = idle_kb;
    bool found = false, end_shown = false, bomb_end = false;
    QElapsedTimer since_chosen;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"服务器日志窗口"_qs) dialog = w;
      }
      if (!dialog) return;
      auto* status = dialog->findChild<QLabel*>(u"日志状态"_qs);
      auto* view = dialog->findChild<qt::LineView*>(u"日志内容"_qs);
      QElapsedTimer gap;
      QTimer probe;
      probe.setTimerType(Qt::PreciseTimer);
      QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, gap.restart());
        peak_kb = std::max(peak_kb, ResidentKb());
      });
      gap.start();
      probe.start(10);
      auto wait = [&](const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 600000) QApplication::processEvents(QEventLoop::AllEvents, 5);
      };
      // The first screen: as many lines as the view shows, painted.
      wait([&] { return view->LineCount() >= view->VisibleLines(); });
      view->viewport()->repaint();
      first_ms = since_chosen.elapsed();
      // All of it indexed: the end is one scroll away.
      wait([&] { return status->text().startsWith(u"latest.log"_qs); });
      whole_ms = since_chosen.elapsed();
      view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
      view->viewport()->repaint();
      end_ms = since_chosen.elapsed();
      end_shown = view->LineCount() == static_cast<std::size_t>(lines) &&
                  view->LineText(view->LineCount() - 1).endsWith(u"needle at the end"_qs);
      view->verticalScrollBar()->setValue(0);

      dialog->findChild<QLineEdit*>(u"日志查找框"_qs)->setText(u"needle"_qs);
      QElapsedTimer search;
      search.start();
      dialog->findChild<QPushButton*>(u"下一个"_qs)->click();
      wait([&] { return status->text().startsWith(u"找到"_qs); });
      search_ms = search.elapsed();
      found = view->SelectedText() == u"needle"_qs && view->SelectedLine() == static_cast<long long>(lines) - 1;

      // The bomb beside it: chosen from the list.
      auto* files = dialog->findChild<QListWidget*>(u"日志文件列表"_qs);
      QElapsedTimer bomb;
      bomb.start();
      files->setCurrentRow(1);
      emit files->itemClicked(files->item(1));
      wait([&] { return status->text().startsWith(u"2024-01-01-1.log.gz"_qs); });
      bomb_ms = bomb.elapsed();
      view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
      view->viewport()->repaint();
      bomb_end = view->LineCount() == (128u << 20);
      probe.stop();
      dialog->findChild<QPushButton*>(u"关闭日志"_qs)->click();
    });
    since_chosen.start();
    window.App().Tools().OpenLogs();

    const double lines_goal = 1.5 * grep_lines_ms, search_goal = 1.5 * grep_needle_ms;
    const long above_mb = (peak_kb - idle_kb) / 1024;
    auto verdict = [&code](bool ok) {
      if (!ok) code = 1;
      return ok ? "ok" : "MISSED";
    };
    std::printf("log of %d MB, %lld lines; gzip bomb of %lld bytes (128 MB of line ends)\n", mb, lines, bomb_bytes);
    std::printf("grep -c '': %.0f ms   grep -c needle: %.0f ms   grep -ic needle: %.0f ms\n", grep_lines_ms,
                grep_needle_ms, grep_fold_ms);
    std::printf("first screen after the file is chosen: %lld ms (goal <= 100) %s\n", first_ms,
                verdict(first_ms >= 0 && first_ms <= 100));
    std::printf("whole file indexed: %lld ms; its end shown: %lld ms (goal <= %.0f) %s%s\n", whole_ms, end_ms,
                lines_goal, verdict(end_ms >= 0 && end_ms <= lines_goal), end_shown ? "" : ", LAST LINE NOT SHOWN");
    std::printf("下一个 to the last line (letters folded): %lld ms (goal <= %.0f) %s%s\n", search_ms, search_goal,
                verdict(search_ms >= 0 && search_ms <= search_goal), found ? "" : ", NOT SELECTED");
    std::printf("gzip bomb indexed: %lld ms%s\n", bomb_ms, bomb_end ? "" : ", LINES WRONG");
    std::printf("resident memory: idle %ld MB, at most %ld MB above it (goal <= 64) %s\n", idle_kb / 1024, above_mb,
                verdict(above_mb <= 64));
    std::printf("longest delay of a 10 ms GUI timer: %lld ms (goal <= 50) %s\n", longest, verdict(longest <= 50));
    if (!found || !end_shown || !bomb_end) code = 1;
  }
  std::filesystem::remove_all(dir);
  return code;
}
