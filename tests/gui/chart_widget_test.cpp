// The chart as drawn: a line at 0 shows over the zero line, the axes carry
// their texts inside the widget.
#include "gui/qt/chart_widget.h"

#include <gtest/gtest.h>

#include <QImage>

#include "base/chart_layout.h"
#include "base/style.h"

namespace vestrant::qt {
namespace {

int LinePixelsInRow(const QImage& image, int y, int from_x, int to_x) {
  const QColor line(style::kChartLine.r, style::kChartLine.g, style::kChartLine.b);
  int count = 0;
  for (int x = from_x; x < to_x; ++x) {
    if (QColor(image.pixel(x, y)) == line) ++count;
  }
  return count;
}

TEST(ChartWidgetTest, AValueOfZeroDrawsAVisibleLineOnTheZeroLine) {
  ChartWidget chart(nullptr);
  chart.resize(410, 114);
  const ChartPlot plot = ChartPlotArea(410, 114);
  ASSERT_LT(plot.bottom + 8, 114) << "room below the zero line for the time axis";

  ChartSeries series;
  series.capacity = 10;
  series.max = 100;
  series.scale_text = "100%";
  series.zero_text = "0%";
  series.time_marks = {"-10分", "现在"};
  series.values.assign(10, 0.0);
  chart.SetSeries(series);
  const QImage drawn = chart.grab().toImage();
  const int zero_row = static_cast<int>(plot.bottom);
  const int across = static_cast<int>(plot.right - plot.left);
  // Most of the row in the line's colour: the line covers the axis, not the other way round.
  EXPECT_GT(LinePixelsInRow(drawn, zero_row, static_cast<int>(plot.left), static_cast<int>(plot.right)),
            across * 3 / 4);

  series.values.assign(10, -1.0);  // nothing known: no line at all
  chart.SetSeries(series);
  const QImage empty = chart.grab().toImage();
  EXPECT_EQ(LinePixelsInRow(empty, zero_row, static_cast<int>(plot.left), static_cast<int>(plot.right)), 0);
}

}  // namespace
}  // namespace vestrant::qt
