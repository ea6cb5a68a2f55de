#pragma once
// Which page of the page control "主要" shows: core state the rules read,
// shown by the front end.
#include <functional>
#include <utility>
#include <vector>

#include "base/ui.h"

namespace vestrant {

class PageControl {
 public:
  explicit PageControl(Ui& ui) : ui_(ui) {}
  void Show(int page) {
    current_ = page;
    ui_.SetCurrentIndex(kPages, page);
    for (const auto& fn : on_show_) fn(page);
  }
  // Runs after each Show with the page shown.
  void OnShow(std::function<void(int)> fn) { on_show_.push_back(std::move(fn)); }
  int Current() const { return current_; }

 private:
  Ui& ui_;
  int current_ = 0;
  std::vector<std::function<void(int)>> on_show_;
};

}  // namespace vestrant
