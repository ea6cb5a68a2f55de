/*
 * Walks the flat control list recursively and turns it into a tree of Qt widgets. BuildChildren
 * takes a control through Make, registration with QtUi, placement, Style and Connect, then
 * descends into page controls, pages and groups. Events reach the description's callbacks by two
 * routes: Qt signals where the widget has a fitting one, and the EventHook filter or the ListView
 * overrides for raw mouse, focus and key events. Both routes hold references into the WindowSpec,
 * so its control list must stay alive and unmoved for as long as the widgets can send events.
 */
#include "gui/qt/widget_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "base/style.h"
#include "gui/qt/chart_widget.h"
#include "gui/qt/line_view.h"
#include "gui/qt/qt_ui.h"

namespace vestrant::qt {

namespace {

// Mouse and key events of one widget, turned into the description's events.
class EventHook : public QObject {
 public:
  // The widget becomes the hook's parent, so the hook is deleted along with it.
  EventHook(QWidget* w, const ControlEvents& on, bool drag_surface, std::function<void()> start_drag)
      : QObject(w), on_(on), drag_surface_(drag_surface), start_drag_(std::move(start_drag)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseMove:
        if (on_.hover) on_.hover();
        break;
      case QEvent::MouseButtonPress:
        // Only left presses count. A drag surface takes priority over a click handler, and either
        // one consumes the press, so the widget's own press handling does not run.
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
        if (drag_surface_) {
          start_drag_();
          return true;
        }
        if (on_.click) {
          on_.click();
          return true;
        }
        break;
      case QEvent::FocusIn:
        if (on_.focus) on_.focus();
        break;
      case QEvent::KeyPress: {
        if (!on_.key) break;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Keys other than these three give 0 and go on to the widget, so typing still works in an
        // edit that has a key handler.
        const int code = key == Qt::Key_Up       ? kKeyUp
                         : key == Qt::Key_Down   ? kKeyDown
                         : key == Qt::Key_Escape ? kKeyEscape
                                                 : 0;
        if (code != 0) {
          on_.key(code);
          return true;
        }
        break;
      }
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  const ControlEvents& on_;
  bool drag_surface_;
  std::function<void()> start_drag_;
};

// The list view: a left press reports after the row under the mouse is
// selected; a right click selects that row (or none) first.
class ListView : public QTreeWidget {
 public:
  ListView(QWidget* parent, const ControlEvents& on) : QTreeWidget(parent), on_(on) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    QTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && on_.click) on_.click();
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    // itemAt expects viewport coordinates, so the global position is mapped to the viewport and
    // not to the whole view, which also holds the header.
    QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    if (item) {
      setCurrentItem(item);
    } else {
      // Clearing the selection leaves the current item in place, so that is reset separately
      // before the context callback runs.
      clearSelection();
      setCurrentItem(nullptr);
    }
    if (on_.context) on_.context();
    event->accept();
  }

 private:
  const ControlEvents& on_;
};

Qt::Alignment ToQt(Align align) {
  switch (align) {
    case Align::kCenter:
      return Qt::AlignCenter;
    case Align::kRight:
      return Qt::AlignRight | Qt::AlignVCenter;
    case Align::kTopLeft:
      return Qt::AlignLeft | Qt::AlignTop;
    case Align::kLeft:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// Returns one complete declaration, so several can be joined: "color" with 255, 128, 0 gives
// "color: rgb(255, 128, 0);".
QString Css(const char* property, Rgb c) {
  return QStringLiteral("%1: rgb(%2, %3, %4);").arg(QLatin1String(property)).arg(c.r).arg(c.g).arg(c.b);
}

}  // namespace

// A default font in the look leaves the widget's font alone; otherwise weight and underline are
// applied, and the size only when px is above 0. setStyleSheet replaces the whole sheet, so both
// colours are gathered first and set in one call. With neither colour, an existing sheet stays.
void ApplyLook(const style::Look& look, QWidget* w) {
  if (look.font != style::Font{}) {
    QFont f = w->font();
    if (look.font.px > 0) f.setPixelSize(look.font.px);
    f.setWeight(static_cast<QFont::Weight>(look.font.weight));
    f.setUnderline(look.font.underline);
    w->setFont(f);
  }
  QString css;
  if (look.fill) css += Css("background-color", *look.fill);
  if (look.text) css += Css("color", *look.text);
  if (!css.isEmpty()) w->setStyleSheet(css);
}

void ApplyRole(StyleRole role, QWidget* w) {
  ApplyLook(style::LookOf(role), w);
  // The strip lies over the navigation labels' column; the labels take the clicks.
  if (role == StyleRole::kSideStrip) w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The description and the QtUi are kept by reference and must outlive the builder. A null
// `deferred` means that every page is filled at once.
WidgetBuilder::WidgetBuilder(const WindowSpec& spec, QtUi& ui, std::function<void()> start_drag,
                             DeferredPages* deferred)
    : spec_(spec), ui_(ui), start_drag_(std::move(start_drag)), deferred_(deferred) {}

// Each call scans the whole list for one parent, so a control may be listed before its container.
// Among siblings the list order matters: it sets the page indexes, and later widgets are stacked
// above earlier ones.
void WidgetBuilder::BuildChildren(ControlId parent_id, QWidget* parent) {
  for (const ControlSpec& c : spec_.controls) {
    // The second test stops endless recursion for a container that names itself as its parent.
    if (!(c.parent == parent_id) || c.id == parent_id) continue;
    if (c.kind == ControlKind::kWindow || c.kind == ControlKind::kMenu) continue;  // built when shown
    QWidget* w = Make(c, parent);
    if (!w) continue;
    // A control without a name still gets its widget, but cannot be looked up through the QtUi.
    if (!c.id.name.empty()) {
      w->setObjectName(FromBytes(c.id.name));
      ui_.Register(c.id, w);
    }
    // A page gets its size from the tab widget that holds it.
    if (c.kind != ControlKind::kPage) w->setGeometry(c.rect.x, c.rect.y, c.rect.w, c.rect.h);
    Style(c, w);
    // Connecting comes after Make has filled in the items, so the index change from the first
    // combo box entry does not reach the select callback.
    Connect(c, w);
    if (!c.enabled) w->setEnabled(false);
    if (!c.visible) w->hide();
    // The page itself is already in place, registered and connected; only its controls are held
    // back.
    if (c.kind == ControlKind::kPage && deferred_ && deferred_->IsDeferred(c.id.name)) continue;
    if (c.kind == ControlKind::kPageControl || c.kind == ControlKind::kPage || c.kind == ControlKind::kGroup) {
      BuildChildren(c.id, w);
    }
  }
}

QWidget* WidgetBuilder::Make(const ControlSpec& c, QWidget* parent) {
  const QString caption = FromBytes(c.caption);
  switch (c.kind) {
    case ControlKind::kPageControl: {
      auto* pages = new QTabWidget(parent);
      // With the tab bar hidden the user cannot switch pages by tab, and the control name used as
      // tab text stays out of sight.
      pages->tabBar()->hide();
      pages->setDocumentMode(true);
      return pages;
    }
    case ControlKind::kPage: {
      // Created without a parent because addTab takes the page over.
      auto* page = new QWidget();
      if (auto* pages = qobject_cast<QTabWidget*>(parent)) pages->addTab(page, FromBytes(c.id.name));
      return page;
    }
    case ControlKind::kGroup:
      return new QGroupBox(caption, parent);
    case ControlKind::kLabel: {
      auto* l = new QLabel(caption, parent);
      // QLabel guesses the format by default; plain text keeps a caption that looks like markup
      // literal.
      l->setTextFormat(Qt::PlainText);
      l->setAlignment(ToQt(c.align));
      l->setWordWrap(c.word_wrap);
      return l;
    }
    case ControlKind::kButton:
      return new QPushButton(caption, parent);
    case ControlKind::kEdit: {
      auto* e = new QLineEdit(caption, parent);
      e->setPlaceholderText(FromBytes(c.placeholder));
      return e;
    }
    case ControlKind::kTextBox: {
      auto* e = new QPlainTextEdit(caption, parent);
      e->setPlaceholderText(FromBytes(c.placeholder));
      e->setReadOnly(c.read_only);
      // Text appended by the program would otherwise be recorded for undo, which is of no use in a
      // box the user cannot edit.
      if (c.read_only) e->setUndoRedoEnabled(false);
      if (c.unwrapped) e->setLineWrapMode(QPlainTextEdit::NoWrap);
      return e;
    }
    case ControlKind::kCheckBox:
      return new QCheckBox(caption, parent);
    case ControlKind::kComboBox: {
      auto* combo = new QComboBox(parent);
      for (const std::string& item : c.items) combo->addItem(FromBytes(item));
      return combo;
    }
    case ControlKind::kListBox: {
      auto* list = new QListWidget(parent);
      for (const std::string& item : c.items) list->addItem(FromBytes(item));
      return list;
    }
    case ControlKind::kListView: {
      auto* list = new ListView(parent, c.on);
      list->setRootIsDecorated(false);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setSelectionBehavior(QAbstractItemView::SelectRows);
      list->setEditTriggers(QAbstractItemView::NoEditTriggers);
      QStringList headers;
      for (const ListColumn& column : c.columns) headers << FromBytes(column.header);
      list->setHeaderLabels(headers);
      // Otherwise the last column would stretch to fill the view and ignore its described width.
      list->header()->setStretchLastSection(false);
      for (int i = 0; i < static_cast<int>(c.columns.size()); ++i) {
        list->setColumnWidth(i, c.columns[static_cast<std::size_t>(i)].width);
      }
      return list;
    }
    case ControlKind::kChart:
      return new ChartWidget(parent);
    case ControlKind::kLineView:
      return new LineView(parent);
    case ControlKind::kWindow:
    case ControlKind::kMenu:
      break;
  }
  return nullptr;
}

void WidgetBuilder::Style(const ControlSpec& c, QWidget* w) {
  ApplyRole(c.role, w);
  if (c.hand_cursor) w->setCursor(Qt::PointingHandCursor);
  // Without tracking, Qt sends move events only while a button is held down.
  if (c.on.hover) w->setMouseTracking(true);
  if (!c.dim_text.empty()) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      const QString dim = FromBytes(c.dim_text);
      // The edit is grey only while its text equals the dim text exactly; one more typed character
      // clears the sheet. It runs once by hand below, since the caption was set before the signal
      // was connected.
      auto colour = [edit, dim] {
        edit->setStyleSheet(edit->text() == dim ? QStringLiteral("color: gray;") : QString());
      };
      colour();
      QObject::connect(edit, &QLineEdit::textChanged, edit, colour);
    }
  }
}

// Connections are made only for callbacks already set at this point, so one assigned after the
// build may never be called.
void WidgetBuilder::Connect(const ControlSpec& c, QWidget* w) {
  const ControlEvents& on = c.on;
  if (c.kind == ControlKind::kLabel || c.kind == ControlKind::kEdit || c.kind == ControlKind::kTextBox) {
    if (on.hover || on.click || on.focus || on.key || c.drag_surface) {
      w->installEventFilter(new EventHook(w, on, c.drag_surface, start_drag_));
    }
  }
  if (auto* b = qobject_cast<QPushButton*>(w); b && on.click) {
    QObject::connect(b, &QPushButton::clicked, b, [&on] { on.click(); });
  }
  if (auto* check = qobject_cast<QCheckBox*>(w); check && on.checked) {
    // clicked, like textEdited below, is sent for user actions and not for setChecked or setText,
    // so changes made by code do not echo back.
    QObject::connect(check, &QCheckBox::clicked, check, [&on](bool state) { on.checked(state); });
  }
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    if (on.enter) QObject::connect(edit, &QLineEdit::returnPressed, edit, [&on] { on.enter(); });
    if (on.edited) {
      QObject::connect(edit, &QLineEdit::textEdited, edit, [&on](const QString& text) { on.edited(ToBytes(text)); });
    }
  }
  if (auto* combo = qobject_cast<QComboBox*>(w); combo && on.select) {
    // Unlike those signals, this one also fires when code changes the index.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [&on](int index) { on.select(index); });
  }
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    if (on.select) {
      // Clicking the row that is already current reports it again, while moving by keyboard
      // reports nothing.
      QObject::connect(list, &QListWidget::itemClicked, list,
                       [&on, list](QListWidgetItem* item) { on.select(list->row(item)); });
    }
    if (on.context) {
      list->setContextMenuPolicy(Qt::CustomContextMenu);
      QObject::connect(list, &QListWidget::customContextMenuRequested, list, [&on, list](const QPoint& pos) {
        // The player clicked is the one acted on; empty space selects nobody.
        if (QListWidgetItem* item = list->itemAt(pos)) {
          list->setCurrentItem(item);
        } else {
          list->clearSelection();
          list->setCurrentRow(-1);
        }
        on.context();
      });
    }
  }
}

}  // namespace vestrant::qt
