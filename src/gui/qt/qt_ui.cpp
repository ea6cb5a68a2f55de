/*
 * Carries out the core's window requests on Qt widgets. Register files a widget under its control
 * name, Find turns the name back into the widget, and the accessors then choose the Qt call by the
 * widget's class. For a missing control, setters do nothing and getters return an empty value,
 * false or -1. Text crosses the border as bytes in the local 8-bit encoding, through FromBytes and
 * ToBytes. Dialogs and pop-up menus are made from the description passed to SetDescription, which
 * therefore has to come first.
 */
#include "gui/qt/qt_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QFileDialog>
#include <QMenu>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include "gui/qt/chart_widget.h"
#include "gui/qt/line_view.h"
#include "gui/qt/notice_window.h"

namespace vestrant::qt {

// The length is passed explicitly because a string_view need not end in a zero byte.
QString FromBytes(std::string_view bytes) {
  return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Characters that the local encoding cannot represent are replaced, so a round trip through
// FromBytes may not give back the same text.
std::string ToBytes(const QString& text) {
  QByteArray b = text.toLocal8Bit();
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

namespace {
// The console shows "\r\n" and "\n" alike as one line break.
QString ForDisplay(std::string_view bytes) {
  QString t = FromBytes(bytes);
  // The pair has to go first: replacing single "\r" before it would turn "a\r\nb" into "a\n\nb",
  // with an empty line in between.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}
}  // namespace

QtUi::QtUi(QWidget* window) : window_(window) {}
// The notice window has no Qt parent that would delete it. The pointer is null if no notice was
// ever shown, and deleting null does nothing.
QtUi::~QtUi() { delete notice_; }

void QtUi::SetDescription(const WindowSpec* spec, std::function<void(ControlId, QWidget*)> build_children) {
  // The pointer is kept, not a copy, so the description must outlive its use here.
  spec_ = spec;
  build_children_ = std::move(build_children);
}

// A later registration under the same name replaces the earlier one, and null marks a dialog as
// closed.
void QtUi::Register(ControlId control, QWidget* widget) { widgets_[std::string(control.name)] = widget; }

// Gives null in three cases: the control is registered as null, it is described but not built yet,
// or it is unknown. The unknown name alone is reported, and just once, because insert().second is
// true only for a name not yet in the set.
QWidget* QtUi::Find(ControlId control) const {
  if (control == kMainWindow) return window_;
  auto it = widgets_.find(control.name);
  if (it != widgets_.end()) return it->second;  // null while its dialog is closed
  if (spec_ && !spec_->Find(control) && reported_.insert(std::string(control.name)).second) {
    std::fprintf(stderr, "vestrant: no control named \"%.*s\" in the window description\n",
                 static_cast<int>(control.name.size()), control.name.data());
  }
  return nullptr;
}

// qobject_cast gives null for a null widget, so a missing control falls through all branches. The
// window title is the last resort and applies to dialogs, the main window and classes not named
// above it.
void QtUi::SetText(ControlId control, const std::string& text) {
  QWidget* w = Find(control);
  const QString t = FromBytes(text);
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
    e->setPlainText(ForDisplay(text));
    // Setting the text moves the cursor to the start; this brings the newest lines back into view.
    e->moveCursor(QTextCursor::End);
    e->ensureCursorVisible();
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(t);
  } else if (auto* le = qobject_cast<QLineEdit*>(w)) {
    le->setText(t);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(t);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(t);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    // A fixed combo box ignores the call; its choice is changed through SetCurrentIndex.
    if (c->isEditable()) c->setEditText(t);
  } else if (w) {
    w->setWindowTitle(t);
  }
}

void QtUi::AppendText(ControlId control, const std::string& text) {
  QWidget* w = Find(control);
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
    // insertText continues the last line, whereas appendPlainText would start a new paragraph:
    // "ab" and then "c" give "abc".
    QTextCursor cursor = e->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ForDisplay(text));
    e->setTextCursor(cursor);
    e->ensureCursorVisible();
  } else {
    // The other classes have no append, so the old text is read, extended and written back as a
    // whole.
    SetText(control, Text(control) + text);
  }
}

// Follows the same order of classes as SetText, with LineView added. An editor's text comes back
// with "\n" breaks, whatever breaks were put in.
std::string QtUi::Text(ControlId control) const {
  QWidget* w = Find(control);
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return ToBytes(e->toPlainText());
  if (auto* v = qobject_cast<LineView*>(w)) return ToBytes(v->AllText());
  if (auto* l = qobject_cast<QLabel*>(w)) return ToBytes(l->text());
  if (auto* le = qobject_cast<QLineEdit*>(w)) return ToBytes(le->text());
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return ToBytes(b->text());
  if (auto* g = qobject_cast<QGroupBox*>(w)) return ToBytes(g->title());
  if (auto* c = qobject_cast<QComboBox*>(w)) return ToBytes(c->currentText());
  if (w) return ToBytes(w->windowTitle());
  return {};
}

void QtUi::SetEnabled(ControlId control, bool enabled) {
  if (QWidget* w = Find(control)) w->setEnabled(enabled);
}

bool QtUi::IsEnabled(ControlId control) const {
  QWidget* w = Find(control);
  // Also false when a parent is disabled, since Qt passes that state down to its children.
  return w && w->isEnabled();
}

void QtUi::SetVisible(ControlId control, bool visible) {
  if (QWidget* w = Find(control)) w->setVisible(visible);
}

bool QtUi::IsVisible(ControlId control) const {
  QWidget* w = Find(control);
  // A control counts as shown when it is not hidden itself, whatever page holds it.
  return w && !w->isHidden();
}

void QtUi::SetChecked(ControlId control, bool checked) {
  if (auto* b = qobject_cast<QAbstractButton*>(Find(control))) {
    QSignalBlocker block(b);  // the core sets state; it does not click
    b->setChecked(checked);
  }
}

bool QtUi::IsChecked(ControlId control) const {
  auto* b = qobject_cast<QAbstractButton*>(Find(control));
  return b && b->isChecked();
}

// Accepts -1 for no selection in lists and combo boxes. Tabs and lists still emit their change
// signals.
void QtUi::SetCurrentIndex(ControlId control, int index) {
  QWidget* w = Find(control);
  if (auto* t = qobject_cast<QTabWidget*>(w)) {
    t->setCurrentIndex(index);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    // Keeps handlers such as OnKindChanged from running when the core, not the user, changes the
    // choice.
    QSignalBlocker block(c);
    c->setCurrentIndex(index);
  } else if (auto* l = qobject_cast<QListWidget*>(w)) {
    l->setCurrentRow(index);
  } else if (auto* tr = qobject_cast<QTreeWidget*>(w)) {
    // topLevelItem returns null for an index past the end, so that clears the current row as a
    // negative index does.
    tr->setCurrentItem(index >= 0 ? tr->topLevelItem(index) : nullptr);
  }
}

int QtUi::CurrentIndex(ControlId control) const {
  QWidget* w = Find(control);
  if (auto* t = qobject_cast<QTabWidget*>(w)) return t->currentIndex();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentIndex();
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    // A list can keep a current item after its selection is gone, so the row counts only if it is
    // selected as well.
    return l->currentItem() && l->currentItem()->isSelected() ? l->currentRow() : -1;
  }
  if (auto* tr = qobject_cast<QTreeWidget*>(w)) {
    QTreeWidgetItem* item = tr->currentItem();
    return item && item->isSelected() ? tr->indexOfTopLevelItem(item) : -1;
  }
  return -1;
}

// Changes the width alone, as for a bar whose length shows a value; position and height stay.
void QtUi::SetWidth(ControlId control, int width) {
  if (QWidget* w = Find(control)) w->resize(width, w->height());
}

void QtUi::SetPlaceholder(ControlId control, const std::string& text) {
  QWidget* w = Find(control);
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setPlaceholderText(FromBytes(text));
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setPlaceholderText(FromBytes(text));
}

void QtUi::SetFillColor(ControlId control, Rgb colour) {
  QWidget* w = Find(control);
  if (!w) return;
  const QColor c(colour.r, colour.g, colour.b);
  // Keeps the colour readable as a QColor, while the style sheet does the painting. For (2, 158,
  // 229) the sheet gets "#029ee5".
  w->setProperty("fillColour", c);
  w->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
}

// Replaces the whole content. For a tree, an item is a row with its cells separated by tabs:
// "a\tb" fills two columns. Items() joins them the same way, so cell text must not contain tabs
// itself.
void QtUi::SetItems(ControlId control, const std::vector<std::string>& items) {
  QWidget* w = Find(control);
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    l->clear();
    for (const std::string& item : items) l->addItem(FromBytes(item));
  } else if (auto* tr = qobject_cast<QTreeWidget*>(w)) {
    tr->clear();
    for (const std::string& row : items) {
      tr->addTopLevelItem(new QTreeWidgetItem(FromBytes(row).split(QLatin1Char('\t'))));
    }
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    // Clearing and refilling moves the index, which would otherwise look like a choice by the
    // user.
    QSignalBlocker block(c);
    c->clear();
    for (const std::string& item : items) c->addItem(FromBytes(item));
  }
}

std::vector<std::string> QtUi::Items(ControlId control) const {
  std::vector<std::string> out;
  QWidget* w = Find(control);
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    for (int i = 0; i < l->count(); ++i) out.push_back(ToBytes(l->item(i)->text()));
  } else if (auto* tr = qobject_cast<QTreeWidget*>(w)) {
    for (int i = 0; i < tr->topLevelItemCount(); ++i) {
      QStringList cells;
      QTreeWidgetItem* item = tr->topLevelItem(i);
      // Counts the row's own cells, not the tree's columns, so a short row comes back without
      // extra tabs.
      for (int c = 0; c < item->columnCount(); ++c) cells << item->text(c);
      out.push_back(ToBytes(cells.join(QLatin1Char('\t'))));
    }
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    for (int i = 0; i < c->count(); ++i) out.push_back(ToBytes(c->itemText(i)));
  }
  return out;
}

void QtUi::SetSeries(ControlId chart, const ChartSeries& series) {
  if (auto* c = qobject_cast<ChartWidget*>(Find(chart))) c->SetSeries(series);
}

void QtUi::SetLineSource(ControlId control, const LineSource* source) {
  if (auto* v = qobject_cast<LineView*>(Find(control))) v->SetSource(source);
}

void QtUi::LinesChanged(ControlId control, bool follow_end) {
  if (auto* v = qobject_cast<LineView*>(Find(control))) v->LinesChanged(follow_end);
}

// Line numbers count from 0. Column and length are bytes of the local encoding, while Qt positions
// count UTF-16 units, so for a plain text box they are converted first; a LineView takes them as
// they are.
void QtUi::SelectLineText(ControlId control, std::size_t line, std::size_t byte_column, std::size_t byte_length) {
  if (auto* v = qobject_cast<LineView*>(Find(control))) {
    v->Select(line, byte_column, byte_length);
    return;
  }
  auto* e = qobject_cast<QPlainTextEdit*>(Find(control));
  // The range is tested before the cast to int, so a huge line number cannot wrap into a valid
  // one.
  if (!e || line >= static_cast<std::size_t>(e->document()->blockCount())) return;
  // A block is a line of the core's text: the bytes are counted within it alone.
  const QTextBlock block = e->document()->findBlockByNumber(static_cast<int>(line));
  if (!block.isValid()) return;
  const QString text = block.text();
  // Steps over whole characters until the given number of bytes is covered or the text ends. With
  // UTF-8 as the local encoding and the text "玩ab", 3 bytes from 0 lead to index 1, and 1 more
  // byte leads to 2. A count that ends inside a character is rounded up past it.
  auto advance = [&text](qsizetype from, std::size_t bytes) {
    qsizetype i = from;
    std::size_t seen = 0;
    while (i < text.size() && seen < bytes) {
      // A surrogate pair is one character and must be encoded together; half of it has no valid
      // bytes.
      const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
      seen += static_cast<std::size_t>(QStringView(text).mid(i, width).toLocal8Bit().size());
      i += width;
    }
    return i;
  };
  const qsizetype start = advance(0, byte_column);
  const qsizetype end = advance(start, byte_length);
  QTextCursor cursor(block);
  // The first call sets anchor and position; the second moves just the position, which selects the
  // text between them.
  cursor.setPosition(block.position() + static_cast<int>(start));
  cursor.setPosition(block.position() + static_cast<int>(end), QTextCursor::KeepAnchor);
  e->setTextCursor(cursor);
  // The match in the middle of the view, with lines around it.
  e->centerCursor();
}

void QtUi::CopyToClipboard(const std::string& text) { QGuiApplication::clipboard()->setText(FromBytes(text)); }

// Clamps before scaling: 0 is fully transparent, 255 gives 1.0, and 300 counts as 255.
void QtUi::SetOpacity(int alpha) { window_->setWindowOpacity(qBound(0, alpha, 255) / 255.0); }

// Reads the icon from bits 4 to 7 of flags and the buttons from bits 0 to 3, then blocks until the
// box is closed and returns one of the mb ids. Unknown button bits give a single OK button,
// unknown icon bits no icon.
int QtUi::MessageBox(const std::string& text, const std::string& title, unsigned flags) {
  // While the main window is hidden, the box stands on its own instead of belonging to an
  // invisible parent.
  QMessageBox box(window_->isVisible() ? window_ : nullptr);
  box.setObjectName(QStringLiteral("messageBox"));
  box.setText(FromBytes(text));
  box.setWindowTitle(title.empty() ? FromBytes(kProductName) : FromBytes(title));
  switch (flags & 0xF0) {
    case mb::kIconError:
      box.setIcon(QMessageBox::Critical);
      break;
    case mb::kIconQuestion:
      box.setIcon(QMessageBox::Question);
      break;
    case mb::kIconWarning:
      box.setIcon(QMessageBox::Warning);
      break;
    case mb::kIconInformation:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  switch (flags & 0x0F) {
    case mb::kOkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case mb::kYesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    default:
      box.setStandardButtons(QMessageBox::Ok);
      break;
  }
  // As the system's box: the first button is the default unless the flag names the second.
  if (flags & mb::kDefaultButton2) {
    switch (flags & 0x0F) {
      case mb::kOkCancel:
        box.setDefaultButton(QMessageBox::Cancel);
        break;
      case mb::kYesNo:
        box.setDefaultButton(QMessageBox::No);
        break;
      default:
        break;
    }
  }
  switch (box.exec()) {
    case QMessageBox::Ok:
      return mb::kIdOk;
    case QMessageBox::Yes:
      return mb::kIdYes;
    case QMessageBox::No:
      return mb::kIdNo;
    default:
      // The Cancel button arrives here too. In a yes/no box, any result other than the buttons
      // handled above counts as No.
      return (flags & 0x0F) == mb::kYesNo ? mb::kIdNo : mb::kIdCancel;
  }
}

void QtUi::ShowNotice(const std::string& text) {
  // Made on first use and then kept, so a new text replaces the one on screen instead of opening a
  // second notice.
  if (!notice_) notice_ = new NoticeWindow();
  notice_->ShowText(FromBytes(text));
}

void QtUi::Beep() { QApplication::beep(); }

// Shows the menu at the mouse and blocks until it closes. The result is the index in the
// description's items, or -1 if nothing was chosen or the menu is unknown.
int QtUi::PopupMenu(ControlId menu) {
  const ControlSpec* spec = spec_ ? spec_->Find(menu) : nullptr;
  if (!spec) {
    Find(menu);  // reports it
    return -1;
  }
  const std::vector<std::string>& entries = spec->items;
  QMenu popup(window_);
  popup.setObjectName(FromBytes(menu.name));
  std::vector<QAction*> actions;
  for (const std::string& entry : entries) {
    // An empty entry becomes a separator but still takes a place in actions. With the items "A",
    // "" and "B", choosing B therefore returns 2.
    actions.push_back(entry.empty() ? popup.addSeparator() : popup.addAction(FromBytes(entry)));
  }
  QAction* chosen = popup.exec(QCursor::pos());
  for (std::size_t i = 0; i < actions.size(); ++i) {
    if (chosen && actions[i] == chosen) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// A modeless dialog's close requests (title bar, Esc) go to its on.close,
// as the Windows front end sends WM_CLOSE there; the rules close it.
class CloseRequests : public QObject {
 public:
  // The dialog owns the filter as its child, so the bare new in ShowDialog needs no matching
  // delete.
  CloseRequests(QDialog* dialog, std::function<void()> on_close) : QObject(dialog), on_close_(std::move(on_close)) {
    dialog->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // QDialog answers Esc with reject(), which hides the dialog without a Close event, so the key
    // has to be caught separately.
    const bool esc = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    if (event->type() != QEvent::Close && !esc) return QObject::eventFilter(watched, event);
    // Ignoring the event makes Qt keep the dialog open. It stays until on_close_ leads to
    // CloseDialog.
    event->ignore();
    on_close_();
    return true;
  }

 private:
  std::function<void()> on_close_;
};

}  // namespace

void QtUi::ShowDialog(ControlId dialog) {
  const ControlSpec* spec = spec_ ? spec_->Find(dialog) : nullptr;
  if (!spec || spec->kind != ControlKind::kWindow) {
    // Called for its side effect: it reports a name that the description lacks.
    Find(dialog);
    return;
  }
  if (spec->modeless) {
    // An open modeless dialog is brought to the front; its children are not rebuilt and on.shown
    // does not run again.
    if (auto* open = qobject_cast<QDialog*>(Find(dialog))) {
      open->raise();
      open->activateWindow();
      return;
    }
    auto* window = new QDialog(window_);
    // Covers dialogs without an on.close handler, which the title bar closes directly.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(FromBytes(dialog.name));
    window->setWindowTitle(FromBytes(spec->caption));
    window->setFixedSize(spec->rect.w, spec->rect.h);
    if (spec->on.close) new CloseRequests(window, spec->on.close);
    Register(dialog, window);
    if (build_children_) build_children_(dialog, window);
    if (spec->on.shown) spec->on.shown();
    window->show();
    return;
  }
  // Lives on the stack, so the dialog and its children are gone when this function returns;
  // pointers to them must not be used after that.
  QDialog window(window_);
  window.setObjectName(FromBytes(dialog.name));
  window.setWindowTitle(FromBytes(spec->caption));
  window.setModal(true);
  window.setFixedSize(spec->rect.w, spec->rect.h);
  Register(dialog, &window);
  if (build_children_) build_children_(dialog, &window);
  if (spec->on.shown) spec->on.shown();
  // Runs its own event loop until the dialog ends, for instance through accept() in CloseDialog.
  window.exec();
}

void QtUi::CloseDialog(ControlId dialog) {
  auto* window = qobject_cast<QDialog*>(Find(dialog));
  if (!window) return;
  const ControlSpec* spec = spec_ ? spec_->Find(dialog) : nullptr;
  if (spec && spec->modeless) {
    // Gone at once for the rules (a new ShowDialog makes a new one), deleted
    // once the event that asked for it has been handled.
    Register(dialog, nullptr);
    // hide() sends no Close event, so CloseRequests does not call on.close a second time.
    window->hide();
    window->deleteLater();
    return;
  }
  // Ends exec() in ShowDialog. A modal dialog must not be deleted here, since it is a local
  // variable there.
  window->accept();
}

// Blocks until the user decides, and returns an empty string if the choice is cancelled.
std::string QtUi::ChooseFile(const std::string& title, const std::string& filter) {
  return ToBytes(QFileDialog::getOpenFileName(window_, FromBytes(title), QString(), FromBytes(filter)));
}

void QtUi::EndProcess(int code) {
  // A hook that is set replaces the exit, and control then returns to the caller.
  if (end_process_hook_) {
    end_process_hook_(code);
    return;
  }
  // _Exit runs no destructors or exit handlers and need not flush streams, so pending output is
  // written out first.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace vestrant::qt
