#pragma once
// Small makers for the pages' widgets: each control gets its product name as
// its object name and its place on the page.
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>

namespace vestrant::qt {

inline QPushButton* Button(QWidget* parent, const char16_t* name, const char16_t* caption, QRect geometry) {
  auto* b = new QPushButton(QString::fromUtf16(caption), parent);
  b->setObjectName(QString::fromUtf16(name));
  b->setGeometry(geometry);
  return b;
}

inline QLabel* Caption(QWidget* parent, const char16_t* text, QRect geometry) {
  auto* l = new QLabel(QString::fromUtf16(text), parent);
  l->setGeometry(geometry);
  l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  return l;
}

inline QLineEdit* Edit(QWidget* parent, const char16_t* name, const char16_t* text, QRect geometry) {
  auto* e = new QLineEdit(QString::fromUtf16(text), parent);
  e->setObjectName(QString::fromUtf16(name));
  e->setGeometry(geometry);
  return e;
}

inline QCheckBox* Check(QWidget* parent, const char16_t* name, const char16_t* caption, QRect geometry) {
  auto* c = new QCheckBox(QString::fromUtf16(caption), parent);
  c->setObjectName(QString::fromUtf16(name));
  c->setGeometry(geometry);
  return c;
}

// Runs a callback on one kind of event of the widget it watches; a left press
// is taken (not passed on), other events are.
class EventWatcher : public QObject {
 public:
  EventWatcher(QObject* parent, QEvent::Type type, std::function<void()> action)
      : QObject(parent), type_(type), action_(std::move(action)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == type_) {
      if (type_ != QEvent::MouseButtonPress) {
        action_();
      } else if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        action_();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QEvent::Type type_;
  std::function<void()> action_;
};

// A label that acts on a left press.
inline void OnLeftPress(QWidget* w, std::function<void()> action) {
  w->installEventFilter(new EventWatcher(w, QEvent::MouseButtonPress, std::move(action)));
}

inline void OnFocusIn(QWidget* w, std::function<void()> action) {
  w->installEventFilter(new EventWatcher(w, QEvent::FocusIn, std::move(action)));
}

}  // namespace vestrant::qt
