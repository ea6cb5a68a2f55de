#pragma once
// A chart of the window description: the core's series drawn with QPainter.
#include <QWidget>

#include "base/ui.h"

namespace vestrant::qt {

class ChartWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ChartWidget(QWidget* parent);
  void SetSeries(const ChartSeries& series);
  const ChartSeries& Series() const { return series_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ChartSeries series_;
};

}  // namespace vestrant::qt
