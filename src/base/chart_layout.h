#pragma once
// Where a chart draws inside its control, the same in both front ends: a
// gutter on the left for the value axis, a strip below for the time axis,
// and room above and below the plot so that a line at the top or at 0 shows
// whole.
namespace vestrant {

struct ChartPlot {
  double left = 0, top = 0, right = 0, bottom = 0;  // the plot; `bottom` is the zero line
};

// `scale`: device pixels per layout pixel (the DPI / 96 on Windows, 1 in Qt).
inline ChartPlot ChartPlotArea(double width, double height, double scale = 1.0) {
  return ChartPlot{58 * scale, 7 * scale, width - 12 * scale, height - 17 * scale};
}

}  // namespace vestrant
