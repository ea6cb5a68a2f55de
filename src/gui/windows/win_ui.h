#pragma once
// The core's Ui over Win32 controls. Every control is made from the window
// description and found by its name; texts are the core's narrow bytes,
// handed to the A functions unchanged.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The core's Ui has a MessageBox of its own.
#undef MessageBox

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/poster.h"
#include "base/ui.h"
#include "base/window_spec.h"

namespace vestrant::win {

// The window property a test driver reads a control's name from: a global
// atom holding the name.
inline constexpr char kNameProperty[] = "VestrantName";
// Fill colour of a label as COLORREF + 1 (0 = none), for the same driver.
inline constexpr char kFillProperty[] = "VestrantFill";

// One window made for a control of the description (or for the front end's
// own notice window, which has no spec).
struct Control {
  HWND hwnd = nullptr;
  const ControlSpec* spec = nullptr;
  ControlKind kind = ControlKind::kLabel;
  bool has_fill = false;
  COLORREF fill = 0;
  HBRUSH brush = nullptr;
  bool has_text_colour = false;
  COLORREF text_colour = 0;
  HFONT font = nullptr;
  UINT label_format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  std::vector<HWND> pages;  // kPages
  int current_page = -1;
  // Above zero while the core writes the text: that EN_CHANGE is not the user's.
  int core_writes = 0;
  bool left_pressed = false;  // a list box press waiting for its release
  ChartSeries chart;          // what a chart draws
  std::string placeholder;    // an edit box's grey hint while it is empty
  Rect place;                 // in the parent, as described (at 96 DPI)

  const ControlEvents& On() const;
  bool HandCursor() const { return spec && spec->hand_cursor; }
  bool DragSurface() const { return spec && spec->drag_surface; }
};

// Every control of the process, by name and by window.
class Controls {
 public:
  ~Controls();
  Control& Add(ControlId name, HWND hwnd, ControlKind kind, const ControlSpec* spec);
  Control* Find(ControlId name) const;
  Control* FindHwnd(HWND hwnd) const;
  // Drops the entries of windows destroyed since (a closed dialog).
  void ForgetDead();
  int NextId() { return next_id_++; }
  void SetFill(Control& c, COLORREF colour);
  void SetTextColour(Control& c, COLORREF colour);
  const std::vector<std::unique_ptr<Control>>& All() const { return owned_; }

 private:
  std::map<std::string, Control*, std::less<>> by_name_;
  std::map<HWND, Control*> by_hwnd_;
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
  explicit WinUi(Controls& controls);
  ~WinUi() override;
  // The description the controls were made from and the main window; until
  // then every control is unknown.
  void Attach(const WindowSpec* spec, HWND main_window);

  void SetText(ControlId control, const std::string& text) override;
  void AppendText(ControlId control, const std::string& text) override;
  std::string Text(ControlId control) const override;
  void SetEnabled(ControlId control, bool enabled) override;
  bool IsEnabled(ControlId control) const override;
  void SetVisible(ControlId control, bool visible) override;
  bool IsVisible(ControlId control) const override;
  void SetChecked(ControlId control, bool checked) override;
  bool IsChecked(ControlId control) const override;
  void SetCurrentIndex(ControlId control, int index) override;
  int CurrentIndex(ControlId control) const override;
  void SetWidth(ControlId control, int width) override;
  void SetFillColor(ControlId control, Rgb colour) override;
  void SetPlaceholder(ControlId control, const std::string& text) override;
  void SetItems(ControlId control, const std::vector<std::string>& items) override;
  std::vector<std::string> Items(ControlId control) const override;
  void SetSeries(ControlId chart, const ChartSeries& series) override;
  void SetLineSource(ControlId control, const LineSource* source) override;
  void LinesChanged(ControlId control, bool follow_end) override;
  void SelectLineText(ControlId control, std::size_t line, std::size_t byte_column, std::size_t byte_length) override;
  void CopyToClipboard(const std::string& text) override;
  void SetOpacity(int alpha) override;
  int MessageBox(const std::string& text, const std::string& title, unsigned flags) override;
  void ShowNotice(const std::string& text) override;
  void Beep() override;
  int PopupMenu(ControlId menu) override;
  void ShowDialog(ControlId dialog) override;
  void CloseDialog(ControlId dialog) override;
  std::string ChooseFile(const std::string& title, const std::string& filter) override;
  void EndProcess(int code) override;

 private:
  // The control's window; null for a control the description lists but that
  // is not made now (a closed dialog's), and for one it does not list, which
  // is reported once.
  Control* Find(ControlId control) const;
  // The description's entry, of the kind asked; reported once when missing.
  const ControlSpec* Described(ControlId control, ControlKind kind) const;
  void ReportOnce(ControlId control, std::string_view problem) const;

  Controls& controls_;
  const WindowSpec* spec_ = nullptr;
  HWND main_ = nullptr;
  std::unique_ptr<NoticeWindow> notice_;
  mutable std::set<std::string, std::less<>> reported_;
};

// A programming error of the core or the description: to the debugger and
// to standard error; the program goes on.
void ReportProgrammingError(const std::string& text);

// Line breaks an EDIT control shows: every "\n" and lone "\r" becomes "\r\n".
std::string ToEditLineBreaks(std::string_view text);
// "desc (a b);;desc2 (*)" → the double-NUL filter of the file dialog.
std::string ToDialogFilter(std::string_view filter);
// The text of any window, as bytes.
std::string WindowText(HWND hwnd);
// `text` on the clipboard as CF_TEXT, the code page's bytes (Windows offers
// them as Unicode too); `owner` opens the clipboard.
void SetClipboardText(HWND owner, const std::string& text);

}  // namespace vestrant::win
