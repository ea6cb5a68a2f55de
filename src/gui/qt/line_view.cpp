/*
 * Shows text from a LineSource as rows of equal height, fetching lines when they are needed. The
 * vertical scroll bar counts lines and the horizontal one pixels; painting and mouse handling both
 * start from their values. Two selections exist side by side: a stretch of characters in one line,
 * set by Select, and a range of whole lines picked with the mouse, which wins when copying. The
 * source is held by plain pointer, so it must live until SetSource replaces it, and LinesChanged
 * must follow a change of its lines to keep ranges and selections valid.
 */
#include "gui/qt/line_view.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "gui/qt/qt_ui.h"

namespace vestrant::qt {

namespace {
// Of a longer line only this many characters are laid out: the rest lies far
// beyond the right edge.
constexpr int kDrawnCharacters = 4096;

QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }
}  // namespace

LineView::LineView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth() * 4);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void LineView::SetSource(const LineSource* source) {
  source_ = source;
  // Line numbers and widths of the former source mean nothing in the new one.
  selected_line_ = -1;
  picked_from_ = picked_to_ = -1;
  widest_ = 0;
  UpdateRange();
  verticalScrollBar()->setValue(0);
  viewport()->update();
}

void LineView::LinesChanged(bool follow_end) {
  QScrollBar* bar = verticalScrollBar();
  // Read before UpdateRange raises the maximum. With 100 lines and 20 on a page the end is 80; ten
  // more lines make it 90, and a view at 80 would no longer count as being at the end.
  const bool at_end = bar->value() >= bar->maximum();
  const std::size_t count = LineCount();
  if (selected_line_ >= static_cast<long long>(count)) selected_line_ = -1;
  // One end past the last line drops the whole pick.
  if (std::max(picked_from_, picked_to_) >= static_cast<long long>(count)) picked_from_ = picked_to_ = -1;
  if (count == 0) widest_ = 0;
  UpdateRange();
  if (follow_end && at_end) bar->setValue(bar->maximum());
  viewport()->update();
}

// Never 0, because VisibleLines and LineAt divide by it.
int LineView::LineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

std::size_t LineView::VisibleLines() const {
  // Counts only rows that fit whole, but reports 1 even for a viewport lower than a row.
  return static_cast<std::size_t>(std::max(1, viewport()->height() / LineHeight()));
}

std::size_t LineView::FirstVisibleLine() const { return static_cast<std::size_t>(verticalScrollBar()->value()); }

void LineView::UpdateRange() {
  const std::size_t count = LineCount();
  const std::size_t page = VisibleLines();
  // A scroll bar counts in int: a text of more lines scrolls by lines all the same up to INT_MAX.
  const long long top = count > page ? static_cast<long long>(count - page) : 0;
  // The value is the first line shown, so the range stops where the last page is full: 100 lines
  // at 20 a page give 0 to 80.
  verticalScrollBar()->setRange(0, static_cast<int>(std::min<long long>(top, 0x7fffffff)));
  verticalScrollBar()->setPageStep(static_cast<int>(page));
  horizontalScrollBar()->setRange(0, std::max(0, widest_ - viewport()->width() + 8));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

void LineView::resizeEvent(QResizeEvent* event) {
  // A new height changes the page and a new width the sideways range.
  QAbstractScrollArea::resizeEvent(event);
  UpdateRange();
}

QString LineView::LineText(std::size_t line) const {
  if (!source_) return {};
  std::vector<ShownLine> lines = source_->Lines(line, 1);
  return lines.empty() ? QString() : FromBytes(lines.front().text);
}

ShownLine LineView::Line(std::size_t line) const {
  if (!source_) return {};
  std::vector<ShownLine> lines = source_->Lines(line, 1);
  return lines.empty() ? ShownLine{} : lines.front();
}

QString LineView::AllText() const {
  if (!source_) return {};
  QStringList lines;
  for (const ShownLine& line : source_->Lines(0, source_->LineCount())) lines << FromBytes(line.text);
  return lines.join(QLatin1Char('\n'));
}

QString LineView::SelectedText() const {
  if (selected_line_ < 0) return {};
  return LineText(static_cast<std::size_t>(selected_line_)).mid(selected_from_, selected_to_ - selected_from_);
}

void LineView::Select(std::size_t line, std::size_t byte_column, std::size_t byte_length) {
  if (line >= LineCount()) return;
  const QString text = LineText(line);
  // Bytes of the core's code page counted within this one line.
  auto advance = [&text](qsizetype from, std::size_t bytes) {
    qsizetype i = from;
    std::size_t seen = 0;
    while (i < text.size() && seen < bytes) {
      // A surrogate pair is taken as one character, so it is neither split nor encoded by halves.
      // A byte position inside a character moves to that character's end: if ToBytes gives one
      // byte for the first character and two for the second, 2 bytes lead to index 2.
      const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
      seen += ToBytes(text.mid(i, width)).size();
      i += width;
    }
    return i;
  };
  selected_line_ = static_cast<long long>(line);
  // A pick left standing would be copied in place of the match.
  picked_from_ = picked_to_ = -1;
  selected_from_ = static_cast<int>(advance(0, byte_column));
  selected_to_ = static_cast<int>(advance(selected_from_, byte_length));
  const std::size_t page = VisibleLines();
  verticalScrollBar()->setValue(static_cast<int>(line > page / 2 ? line - page / 2 : 0));
  // The match in sight sideways too.
  const QFontMetrics fm = fontMetrics();
  const int x = fm.horizontalAdvance(text.left(std::min(selected_from_, kDrawnCharacters)));
  const int w = fm.horizontalAdvance(text.mid(selected_from_, selected_to_ - selected_from_));
  // Widened before the sideways scroll, since the bar cuts a value to its range and the line may
  // not have been painted yet.
  widest_ = std::max(widest_, x + w + 8);
  UpdateRange();
  QScrollBar* h = horizontalScrollBar();
  // Moves only when the match is not fully in sight, and then puts its start a third of the width
  // from the left.
  if (x < h->value() || x + w > h->value() + viewport()->width()) h->setValue(std::max(0, x - viewport()->width() / 3));
  viewport()->update();
}

// Points above the view count as its first row and points below the text as the last line. With no
// lines the result is -1, which is also the value for no pick.
long long LineView::LineAt(int y) const {
  const long long line = static_cast<long long>(FirstVisibleLine()) + std::max(0, y) / LineHeight();
  return std::min(line, static_cast<long long>(LineCount()) - 1);
}

void LineView::mousePressEvent(QMouseEvent* event) {
  setFocus();
  if (event->button() != Qt::LeftButton) return;
  picked_from_ = picked_to_ = LineAt(event->position().toPoint().y());
  viewport()->update();
}

void LineView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || picked_from_ < 0) return;
  const int y = event->position().toPoint().y();
  // Past an edge the view scrolls on.
  if (y < 0) verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
  if (y > viewport()->height()) verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
  // Asked after the scroll, so each move past an edge extends the pick by the line that came into
  // view.
  picked_to_ = LineAt(std::min(y, viewport()->height() - 1));
  viewport()->update();
}

QString LineView::CopiedText() const {
  if (picked_from_ >= 0 && source_) {
    // A drag upwards leaves picked_to_ below picked_from_.
    const long long first = std::min(picked_from_, picked_to_), last = std::max(picked_from_, picked_to_);
    QStringList lines;
    for (const ShownLine& line :
         source_->Lines(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1))) {
      lines << FromBytes(line.text);
    }
    return lines.join(QLatin1Char('\n'));
  }
  return SelectedText();
}

void LineView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    const QString text = CopiedText();
    // With nothing selected the clipboard keeps its content.
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
    return;
  }
  QScrollBar* bar = verticalScrollBar();
  if (event->key() == Qt::Key_Home && (event->modifiers() & Qt::ControlModifier)) {
    bar->setValue(0);
  } else if (event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier)) {
    bar->setValue(bar->maximum());
  } else if (event->key() == Qt::Key_Up) {
    bar->setValue(bar->value() - 1);
  } else if (event->key() == Qt::Key_Down) {
    bar->setValue(bar->value() + 1);
  } else {
    QAbstractScrollArea::keyPressEvent(event);
  }
}

void LineView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QPalette& pal = palette();
  painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
  if (!source_) return;
  const int height = LineHeight();
  const std::size_t first = FirstVisibleLine();
  // One more than fits whole, for the row cut off at the bottom edge.
  const std::size_t count = VisibleLines() + 1;
  const std::vector<ShownLine> lines = source_->Lines(first, count);
  const QFontMetrics fm = fontMetrics();
  // Scrolling right moves the text's origin left, from a margin of 4 pixels.
  const int left = 4 - horizontalScrollBar()->value();
  const QColor text_colour = pal.color(QPalette::Text);
  int widest = widest_;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    QString text = FromBytes(lines[i].text);
    if (text.size() > kDrawnCharacters) text.truncate(kDrawnCharacters);
    const int y = static_cast<int>(i) * height;
    const std::size_t line = first + i;
    const bool picked = picked_from_ >= 0 && static_cast<long long>(line) >= std::min(picked_from_, picked_to_) &&
                        static_cast<long long>(line) <= std::max(picked_from_, picked_to_);
    if (picked) painter.fillRect(QRect(0, y, viewport()->width(), height), pal.color(QPalette::Highlight));
    if (static_cast<long long>(line) == selected_line_ && selected_to_ > selected_from_) {
      // Measured as the widths of the text before each end, so the bar lies under the characters
      // drawn.
      const int x0 = fm.horizontalAdvance(text.left(selected_from_));
      const int x1 = fm.horizontalAdvance(text.left(selected_to_));
      painter.fillRect(QRect(left + x0, y, x1 - x0, height), pal.color(QPalette::Highlight));
    }
    painter.setPen(picked              ? pal.color(QPalette::HighlightedText)
                   : lines[i].coloured ? ToQColor(lines[i].colour)
                                       : text_colour);
    painter.drawText(left, y + fm.ascent(), text);
    widest = std::max(widest, fm.horizontalAdvance(text) + 8);
  }
  // Widths are known only for lines already painted or selected, so the sideways range grows as
  // wider lines come into view. It is set once after the loop, and only if it changed.
  if (widest != widest_) {
    widest_ = widest;
    UpdateRange();
  }
}

}  // namespace vestrant::qt
