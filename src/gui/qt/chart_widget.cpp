/*
 * Paints a time series as a filled line over a grid, with marks along the bottom and two scale
 * texts at the left. SetSeries stores a copy and asks for a repaint; paintEvent then derives every
 * position anew from the stored series and the current widget size, so nothing has to be kept up
 * to date on a resize. The order of drawing is the layering: background, grid, axes and texts, the
 * curve, and the frame last.
 */
#include "gui/qt/chart_widget.h"

#include <QPainter>
#include <QFontMetrics>
#include <QPainterPath>

#include <algorithm>

#include "base/chart_layout.h"
#include "base/style.h"
#include "gui/qt/qt_ui.h"

namespace vestrant::qt {

namespace {
QColor ToQt(Rgb c) { return QColor(c.r, c.g, c.b); }
const QColor kBackground = ToQt(style::kChartBackground);
const QColor kLine = ToQt(style::kChartLine);
const QColor kFill = ToQt(style::kChartFill);
const QColor kGrid = ToQt(style::kChartGrid);
const QColor kFrame = ToQt(style::kChartFrame);
const QColor kScale = ToQt(style::kChartScale);
constexpr int kGridLines = 4;
}  // namespace

// paintEvent fills the whole rectangle itself, so Qt need not erase the background first.
ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void ChartWidget::SetSeries(const ChartSeries& series) {
  if (series == series_) return;
  series_ = series;
  update();
}

void ChartWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kBackground);
  const ChartPlot plot = ChartPlotArea(width(), height());
  const QRectF area(QPointF(plot.left, plot.top), QPointF(plot.right, plot.bottom));
  QFont f = font();
  f.setPointSize(8);
  p.setFont(f);
  const int text_h = QFontMetrics(f).height();

  // The grid: quarters of the value range, one line per time mark.
  p.setPen(kGrid);
  // Inner lines only, the edges being left to the axes: an area 200 high gets lines at 50, 100 and
  // 150.
  for (int i = 1; i < kGridLines; ++i) {
    const double y = area.top() + area.height() * i / kGridLines;
    p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
  }
  const std::size_t marks = series_.time_marks.size();
  // Divides by marks - 1, so it may be called only with two marks or more; both loops using it see
  // to that.
  auto mark_x = [&](std::size_t m) { return area.left() + area.width() * m / static_cast<double>(marks - 1); };
  for (std::size_t m = 1; m + 1 < marks; ++m)
    p.drawLine(QPointF(mark_x(m), area.top()), QPointF(mark_x(m), area.bottom()));

  // The axes: the value axis on the left, the zero line along the bottom.
  p.setPen(kFrame);
  p.drawLine(area.topLeft(), area.bottomLeft());
  p.drawLine(area.bottomLeft(), area.bottomRight());
  p.setPen(kScale);
  for (std::size_t m = 0; m < marks && marks > 1; ++m) {
    const QString text = FromBytes(series_.time_marks[m]);
    p.drawLine(QPointF(mark_x(m), area.bottom()), QPointF(mark_x(m), area.bottom() + 3));
    const double w = p.fontMetrics().horizontalAdvance(text);
    // Centred under its mark but held inside the widget: a label 40 wide at x 10 would start at
    // -10 and is moved to 0.
    const double x = std::clamp(mark_x(m) - w / 2, 0.0, width() - w);
    p.drawText(QRectF(x, area.bottom() + 3, w + 1, text_h), Qt::AlignLeft | Qt::AlignTop, text);
  }
  const QRectF gutter(0, 0, area.left() - 4, height());
  if (!series_.scale_text.empty()) {
    p.drawText(QRectF(gutter.left(), area.top() - text_h / 2.0, gutter.width(), text_h),
               Qt::AlignRight | Qt::AlignVCenter, FromBytes(series_.scale_text));
  }
  if (!series_.zero_text.empty()) {
    p.drawText(QRectF(gutter.left(), area.bottom() - text_h / 2.0, gutter.width(), text_h),
               Qt::AlignRight | Qt::AlignVCenter, FromBytes(series_.zero_text));
  }

  // At least 2, as x_of divides by capacity - 1.
  const std::size_t capacity = std::max<std::size_t>(series_.capacity, 2);
  const double max = series_.max > 0 ? series_.max : 1;
  const std::size_t n = std::min(series_.values.size(), capacity);
  // With more values than capacity the oldest are left out.
  const std::size_t skip = series_.values.size() - n;
  auto x_of = [&](std::size_t i) {  // i counts from the oldest value shown
    // The newest value sits at the right edge and a short series leaves the left empty: with
    // capacity 60 and 10 values, the first is at 50/59 of the width and the last at 59/59.
    return area.left() + area.width() * static_cast<double>(capacity - n + i) / static_cast<double>(capacity - 1);
  };
  auto y_of = [&](double v) { return area.bottom() - area.height() * std::clamp(v / max, 0.0, 1.0); };

  p.setRenderHint(QPainter::Antialiasing);
  // Each run of known values is one filled line; an unknown value breaks it.
  // The line goes over the zero line, so a value of 0 shows.
  std::size_t i = 0;
  // A negative value stands for unknown. Values that are unknown up to the end leave the line
  // empty, and the loop then ends.
  while (i < n) {
    while (i < n && series_.values[skip + i] < 0) ++i;
    const std::size_t start = i;
    QPolygonF line;
    while (i < n && series_.values[skip + i] >= 0) {
      line << QPointF(x_of(i), y_of(series_.values[skip + i]));
      ++i;
    }
    if (line.isEmpty()) continue;
    // A lone value gets a second point one pixel to the right, since a single point makes no line.
    if (line.size() == 1) line << QPointF(x_of(start) + 1, line.front().y());
    QPainterPath under;
    under.moveTo(line.front().x(), area.bottom());
    for (const QPointF& at : line) under.lineTo(at);
    under.lineTo(line.back().x(), area.bottom());
    under.closeSubpath();
    p.fillPath(under, kFill);
    p.setPen(QPen(kLine, 2));
    p.drawPolyline(line);
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(kFrame);
  p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace vestrant::qt
