/*
 * Shows a short frameless text near the bottom-right corner of the primary screen and hides it
 * again after kShowMs. The label and the single-shot timer are reused, so the window is hidden
 * between notices, not destroyed.
 */
#include "gui/qt/notice_window.h"

#include "base/style.h"
#include "base/ui.h"
#include "gui/qt/qt_ui.h"
#include "gui/qt/widget_builder.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace vestrant::qt {

NoticeWindow::NoticeWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(FromBytes(kNoticeWindow.name));
  setAttribute(Qt::WA_ShowWithoutActivating);
  ApplyLook(style::kNotice, this);
  auto* layout = new QVBoxLayout(this);
  label_ = new QLabel(this);
  label_->setObjectName(FromBytes(kNoticeText.name));
  label_->setWordWrap(true);
  label_->setAlignment(Qt::AlignCenter);
  layout->addWidget(label_);
  setFixedSize(300, 90);
  close_timer_.setSingleShot(true);
  connect(&close_timer_, &QTimer::timeout, this, &QWidget::hide);
}

void NoticeWindow::ShowText(const QString& text) {
  label_->setText(text);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // With an available area of 1920 x 1040 at the origin, right() is 1919 and bottom() 1039,
    // which puts the notice at (1603, 933).
    move(area.right() - width() - 16, area.bottom() - height() - 16);
  }
  show();
  raise();
  close_timer_.start(kShowMs);
}

}  // namespace vestrant::qt
