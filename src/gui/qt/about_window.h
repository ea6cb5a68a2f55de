#pragma once
// The about window, opened as a modal dialog from the home page.
#include <QDialog>

namespace vestrant::qt {

class AboutWindow : public QDialog {
  Q_OBJECT
 public:
  explicit AboutWindow(QWidget* parent = nullptr);

  // Opens the window and returns once the user has closed it.
  static void Show(QWidget* parent);
};

}  // namespace vestrant::qt
