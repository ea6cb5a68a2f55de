// The floor of the start-up figures: a Qt Widgets window of the manager's
// size, from the same Qt, that paints one line of Chinese text. Prints
// "first-paint" on its first paint when VESTRANT_REPORT_FIRST_PAINT is set,
// as the manager does, so bench/startup.py measures both alike.
#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class Minimal : public QWidget {
 public:
  Minimal() : QWidget(nullptr, Qt::FramelessWindowHint) { setFixedSize(1002, 520); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawText(20, 40, QStringLiteral(u"Minecraft 服务器控制台"));
    if (!reported_ && std::getenv("VESTRANT_REPORT_FIRST_PAINT")) {
      reported_ = true;
      std::fprintf(stdout, "first-paint\n");
      std::fflush(stdout);
    }
  }

 private:
  bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Minimal window;
  window.show();
  return app.exec();
}
