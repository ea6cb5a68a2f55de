#pragma once
// The Ui the core talks to, over the front end's: the same calls, and it
// knows whether a message box is open. A box runs a nested event loop in
// which timers keep firing; a question that needs a person (the EULA's)
// looks here and waits until no other box is open (TickTimer::HoldWhile).
#include <functional>
#include <string>
#include <utility>

#include "base/forwarding_ui.h"

namespace vestrant {

class BoxWatchUi final : public ForwardingUi {
 public:
  explicit BoxWatchUi(Ui& inner) : ForwardingUi(inner) {}

  bool BoxOpen() const { return open_boxes_ > 0; }
  // Runs after the last open box has closed (GUI thread).
  void SetOnAllClosed(std::function<void()> fn) { on_all_closed_ = std::move(fn); }

  int MessageBox(const std::string& text, const std::string& title, unsigned flags) override {
    ++open_boxes_;
    const int answer = ForwardingUi::MessageBox(text, title, flags);
    if (--open_boxes_ == 0 && on_all_closed_) on_all_closed_();
    return answer;
  }

 private:
  int open_boxes_ = 0;
  std::function<void()> on_all_closed_;
};

}  // namespace vestrant
