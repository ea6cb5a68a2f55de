#pragma once
// The small non-modal notice: one short text that goes away by itself.
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace vestrant::qt {

class NoticeWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kShowMs = 2500;

  NoticeWindow();
  // Shows the text; a notice already showing is replaced and its time restarts.
  void ShowText(const QString& text);
  QString CurrentText() const { return label_->text(); }

 private:
  QLabel* label_;
  QTimer close_timer_;
};

}  // namespace vestrant::qt
