#pragma once
// The small non-modal notice: one short text that goes away by itself.
#include "gui/windows/win_ui.h"

namespace vestrant::win {

class NoticeWindow {
 public:
  static constexpr int kShowMs = 2500;

  explicit NoticeWindow(Controls& controls);
  ~NoticeWindow();
  NoticeWindow(const NoticeWindow&) = delete;
  NoticeWindow& operator=(const NoticeWindow&) = delete;

  // Shows the text; a notice already showing is replaced and its time restarts.
  void ShowText(const std::string& text);

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HWND hwnd_ = nullptr;
  HWND label_ = nullptr;
};

}  // namespace vestrant::win
