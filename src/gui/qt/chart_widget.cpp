#include "gui/qt/chart_widget.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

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

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void ChartWidget::SetSeries(const ChartSeries& series) {
  if (series == series_) return;
  series_ = series;
  update();
}

void ChartWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.fillRect(rect(), kBackground);
  p.setPen(kGrid);
  for (int i = 1; i < kGridLines; ++i) {
    const double y = area.top() + area.height() * i / kGridLines;
    p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
  }
  p.setPen(kFrame);
  p.drawRect(area);

  const std::size_t capacity = std::max<std::size_t>(series_.capacity, 2);
  const double max = series_.max > 0 ? series_.max : 1;
  const std::size_t n = std::min(series_.values.size(), capacity);
  const std::size_t skip = series_.values.size() - n;
  auto x_of = [&](std::size_t i) {  // i counts from the oldest value shown
    return area.left() + area.width() * static_cast<double>(capacity - n + i) / static_cast<double>(capacity - 1);
  };
  auto y_of = [&](double v) { return area.bottom() - area.height() * std::clamp(v / max, 0.0, 1.0); };

  p.setRenderHint(QPainter::Antialiasing);
  // Each run of known values is one filled line; an unknown value breaks it.
  std::size_t i = 0;
  while (i < n) {
    while (i < n && series_.values[skip + i] < 0) ++i;
    const std::size_t start = i;
    QPolygonF line;
    while (i < n && series_.values[skip + i] >= 0) {
      line << QPointF(x_of(i), y_of(series_.values[skip + i]));
      ++i;
    }
    if (line.isEmpty()) continue;
    if (line.size() == 1) line << QPointF(x_of(start) + 1, line.front().y());
    QPainterPath under;
    under.moveTo(line.front().x(), area.bottom());
    for (const QPointF& at : line) under.lineTo(at);
    under.lineTo(line.back().x(), area.bottom());
    under.closeSubpath();
    p.fillPath(under, kFill);
    p.setPen(QPen(kLine, 1.5));
    p.drawPolyline(line);
  }
  p.setRenderHint(QPainter::Antialiasing, false);

  if (!series_.scale_text.empty()) {
    QFont f = font();
    f.setPointSize(8);
    p.setFont(f);
    p.setPen(kScale);
    p.drawText(area.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, FromBytes(series_.scale_text));
    p.drawText(area.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("0"));
  }
}

}  // namespace vestrant::qt
