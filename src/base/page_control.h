#pragma once
// Which page of the page control "主要" shows: core state the rules read,
// shown by the front end.
#include "base/ui.h"

namespace vestrant {

class PageControl {
 public:
  explicit PageControl(Ui& ui) : ui_(ui) {}
  void Show(int page) {
    current_ = page;
    ui_.SetCurrentIndex(kPages, page);
  }
  int Current() const { return current_; }

 private:
  Ui& ui_;
  int current_ = 0;
};

}  // namespace vestrant
