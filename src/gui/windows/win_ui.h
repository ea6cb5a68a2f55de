#pragma once
// The core's Ui over Win32 controls, found by the product's control names.
// Texts are the core's narrow bytes, handed to the A functions unchanged.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The core's Ui has a MessageBox of its own.
#undef MessageBox

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/poster.h"
#include "base/ui.h"

namespace vestrant::win {

// The window property a test driver reads a control's name from: a global
// atom holding the name.
inline constexpr char kNameProperty[] = "VestrantName";
// Fill colour of a label as COLORREF + 1 (0 = none), for the same driver.
inline constexpr char kFillProperty[] = "VestrantFill";

enum class Kind {
  kLabel,      // our own painted label: fill colour, clicks, hover
  kStatic,     // a plain STATIC text
  kEdit,       // single-line EDIT
  kMultiEdit,  // multi-line EDIT
  kButton,
  kCheck,
  kGroup,
  kCombo,
  kList,       // LISTBOX
  kListView,
  kPages,      // the page control "主要": child windows shown one at a time
  kWindow,     // a top-level window or a page
};

struct Control {
  HWND hwnd = nullptr;
  Kind kind = Kind::kWindow;
  int id = 0;
  std::function<void()> on_click;     // button click, label press, list view left click
  std::function<void()> on_context;   // right click
  std::function<void(int)> on_select; // combo / list box selection by the user
  std::function<void()> on_focus;
  std::function<void()> on_enter;
  std::function<void()> on_hover;
  std::function<void()> on_change;
  bool has_fill = false;
  COLORREF fill = 0;
  bool has_text_colour = false;
  COLORREF text_colour = 0;
  HBRUSH brush = nullptr;
  std::vector<HWND> pages;  // kPages
  int current_page = -1;
  UINT label_format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  bool hand_cursor = false;
  HFONT font = nullptr;
};

// Every named control of the process, by name, by window and by command id.
class Controls {
 public:
  ~Controls();
  Control& Add(std::string_view name, HWND hwnd, Kind kind, int id);
  Control* Find(std::string_view name) const;
  Control* FindHwnd(HWND hwnd) const;
  Control* FindId(int id) const;
  // Drops the entries of windows destroyed since (a closed dialog).
  void ForgetDead();
  int NextId() { return next_id_++; }
  void SetFill(Control& c, COLORREF colour);
  void SetTextColour(Control& c, COLORREF colour);

 private:
  std::map<std::string, Control*, std::less<>> by_name_;
  std::map<HWND, Control*> by_hwnd_;
  std::map<int, Control*> by_id_;
  std::vector<std::unique_ptr<Control>> owned_;
  int next_id_ = 1000;
};

// Runs posted closures on the window's thread: each goes as a private message
// carrying a heap-allocated closure.
class WinPoster final : public Poster {
 public:
  static constexpr UINT kMessage = WM_APP + 1;
  void SetWindow(HWND hwnd) { hwnd_ = hwnd; }
  void Post(std::function<void()> task) override;
  // Called by the window procedure for kMessage.
  static void Run(LPARAM lparam);

 private:
  HWND hwnd_ = nullptr;
};

class NoticeWindow;

class WinUi final : public Ui {
 public:
  WinUi(Controls& controls, HWND main_window);
  ~WinUi() override;

  void SetText(std::string_view control, const std::string& text) override;
  void AppendText(std::string_view control, const std::string& text) override;
  std::string Text(std::string_view control) const override;
  void SetEnabled(std::string_view control, bool enabled) override;
  bool IsEnabled(std::string_view control) const override;
  void SetVisible(std::string_view control, bool visible) override;
  bool IsVisible(std::string_view control) const override;
  void SetChecked(std::string_view control, bool checked) override;
  bool IsChecked(std::string_view control) const override;
  void SetCurrentIndex(std::string_view control, int index) override;
  int CurrentIndex(std::string_view control) const override;
  void SetWidth(std::string_view control, int width) override;
  void SetFillColor(std::string_view control, Rgb colour) override;
  void SetItems(std::string_view control, const std::vector<std::string>& items) override;
  std::vector<std::string> Items(std::string_view control) const override;
  void SetOpacity(int alpha) override;
  int MessageBox(const std::string& text, const std::string& title, unsigned flags) override;
  void ShowNotice(const std::string& text) override;
  void Beep() override;
  int PopupMenu(std::string_view menu, const std::vector<std::string>& entries) override;
  std::string ChooseFile(const std::string& title, const std::string& filter) override;
  void EndProcess(int code) override;

 private:
  Control* Find(std::string_view control) const;

  Controls& controls_;
  HWND main_;
  std::unique_ptr<NoticeWindow> notice_;
};

// Line breaks an EDIT control shows: every "\n" and lone "\r" becomes "\r\n".
std::string ToEditLineBreaks(std::string_view text);
// "desc (a b);;desc2 (*)" → the double-NUL filter of the file dialog.
std::string ToDialogFilter(std::string_view filter);
// The text of any window, as bytes.
std::string WindowText(HWND hwnd);

}  // namespace vestrant::win
