#pragma once
// A line view of the window description: draws only the lines on screen,
// asked of the core's LineSource, so a text of any length costs what one
// screen costs.
#include <QAbstractScrollArea>
#include <QString>
#include <cstddef>

#include "base/line_source.h"

namespace vestrant::qt {

class LineView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit LineView(QWidget* parent);
  void SetSource(const LineSource* source);
  void LinesChanged(bool follow_end);
  // Selects `byte_length` bytes from `byte_column` of line `line` and
  // brings that line to the middle of the view.
  void Select(std::size_t line, std::size_t byte_column, std::size_t byte_length);

  std::size_t LineCount() const { return source_ ? source_->LineCount() : 0; }
  std::size_t FirstVisibleLine() const;
  std::size_t VisibleLines() const;
  // The selection, for tests and the clipboard; -1 as the line when none.
  long long SelectedLine() const { return selected_line_; }
  QString SelectedText() const;
  QString LineText(std::size_t line) const;
  // A line as the source gives it (its colour), and every line joined by "\n".
  ShownLine Line(std::size_t line) const;
  QString AllText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // A press and drag selects whole lines, for Ctrl+C.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void UpdateRange();
  int LineHeight() const;

  const LineSource* source_ = nullptr;
  long long selected_line_ = -1;
  int selected_from_ = 0;  // characters of the line
  int selected_to_ = 0;
  int widest_ = 0;
  // Lines picked with the mouse, from the press to the drag's end; -1: none.
  long long picked_from_ = -1;
  long long picked_to_ = -1;
  long long LineAt(int y) const;

 public:
  // The text Ctrl+C copies: the lines picked, else the match selected.
  QString CopiedText() const;
};

}  // namespace vestrant::qt
