#include "gui/windows/win_ui.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/windows/line_view.h"
#include "gui/windows/notice_window.h"
#include "gui/windows/widgets.h"
#include "gui/windows/window_builder.h"

namespace vestrant::win {

// --- Controls ---------------------------------------------------------------

const ControlEvents& Control::On() const {
  static const ControlEvents none;
  return spec ? spec->on : none;
}

Controls::~Controls() {
  for (auto& c : owned_) {
    if (c->brush) ::DeleteObject(c->brush);
  }
}

Control& Controls::Add(ControlId name, HWND hwnd, ControlKind kind, const ControlSpec* spec) {
  auto owned = std::make_unique<Control>();
  Control& c = *owned;
  c.hwnd = hwnd;
  c.kind = kind;
  c.spec = spec;
  owned_.push_back(std::move(owned));
  by_hwnd_[hwnd] = &c;
  if (!name.name.empty()) {
    by_name_.insert_or_assign(std::string(name.name), &c);
    const std::string z(name.name);
    ATOM atom = ::GlobalAddAtomA(z.c_str());
    if (atom != 0) ::SetPropA(hwnd, kNameProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom)));
  }
  return c;
}

void Controls::ForgetDead() {
  for (auto it = by_name_.begin(); it != by_name_.end();) {
    it = ::IsWindow(it->second->hwnd) ? std::next(it) : by_name_.erase(it);
  }
  for (auto it = by_hwnd_.begin(); it != by_hwnd_.end();) {
    it = ::IsWindow(it->first) ? std::next(it) : by_hwnd_.erase(it);
  }
  for (auto it = owned_.begin(); it != owned_.end();) {
    if (::IsWindow((*it)->hwnd)) {
      ++it;
      continue;
    }
    if ((*it)->brush) ::DeleteObject((*it)->brush);
    it = owned_.erase(it);
  }
}

Control* Controls::Find(ControlId name) const {
  auto it = by_name_.find(name.name);
  return it == by_name_.end() ? nullptr : it->second;
}

Control* Controls::FindHwnd(HWND hwnd) const {
  auto it = by_hwnd_.find(hwnd);
  return it == by_hwnd_.end() ? nullptr : it->second;
}

void Controls::SetFill(Control& c, COLORREF colour) {
  c.has_fill = true;
  c.fill = colour;
  if (c.brush) ::DeleteObject(c.brush);
  c.brush = ::CreateSolidBrush(colour);
  ::SetPropA(c.hwnd, kFillProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(colour) + 1));
  ::InvalidateRect(c.hwnd, nullptr, TRUE);
}

void Controls::SetTextColour(Control& c, COLORREF colour) {
  if (c.has_text_colour && c.text_colour == colour) return;
  c.has_text_colour = true;
  c.text_colour = colour;
  ::InvalidateRect(c.hwnd, nullptr, TRUE);
}

// --- Poster -------------------------------------------------------------------

void WinPoster::Post(std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));
  if (!hwnd_ || !::PostMessageA(hwnd_, kMessage, 0, reinterpret_cast<LPARAM>(heap))) delete heap;
}

void WinPoster::Run(LPARAM lparam) {
  std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
  if (task && *task) (*task)();
}

// --- helpers ------------------------------------------------------------------

void ReportProgrammingError(const std::string& text) {
  const std::string line = "vestrant: " + text + "\n";
  ::OutputDebugStringA(line.c_str());
  HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  if (err && err != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    ::WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
}

std::string ToEditLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (ch == '\n') {
      out += "\r\n";
    } else {
      out += ch;
    }
  }
  return out;
}

std::string ToDialogFilter(std::string_view filter) {
  std::string out;
  std::size_t start = 0;
  while (start <= filter.size()) {
    std::size_t end = filter.find(";;", start);
    if (end == std::string_view::npos) end = filter.size();
    std::string_view part = filter.substr(start, end - start);
    if (!part.empty()) {
      std::string patterns = "*";
      const std::size_t open = part.rfind('(');
      const std::size_t close = part.rfind(')');
      if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
        patterns = std::string(part.substr(open + 1, close - open - 1));
        std::replace(patterns.begin(), patterns.end(), ' ', ';');
      }
      out.append(part);
      out.push_back('\0');
      out.append(patterns);
      out.push_back('\0');
    }
    start = end + 2;
  }
  out.push_back('\0');
  return out;
}

std::string WindowText(HWND hwnd) {
  const int n = ::GetWindowTextLengthA(hwnd);
  if (n <= 0) return {};
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  const int got = ::GetWindowTextA(hwnd, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(std::max(got, 0)));
  return s;
}

// --- WinUi ----------------------------------------------------------------------

WinUi::WinUi(Controls& controls) : controls_(controls) {}
WinUi::~WinUi() = default;

void WinUi::Attach(const WindowSpec* spec, HWND main_window) {
  spec_ = spec;
  main_ = main_window;
}

void WinUi::ReportOnce(ControlId control, std::string_view problem) const {
  if (!reported_.insert(std::string(control.name)).second) return;
  ReportProgrammingError("control \"" + std::string(control.name) + "\" " + std::string(problem));
}

Control* WinUi::Find(ControlId control) const {
  if (!spec_) {
    ReportOnce(control, "addressed before the window was built");
    return nullptr;
  }
  if (Control* c = controls_.Find(control)) return c;
  if (!spec_->Find(control)) ReportOnce(control, "is not in the window description");
  return nullptr;
}

const ControlSpec* WinUi::Described(ControlId control, ControlKind kind) const {
  const ControlSpec* s = spec_ ? spec_->Find(control) : nullptr;
  if (!s || s->kind != kind) {
    ReportOnce(control, s ? "is not of the kind asked for" : "is not in the window description");
    return nullptr;
  }
  return s;
}

void WinUi::SetText(ControlId control, const std::string& text) {
  Control* c = Find(control);
  if (!c) return;
  ++c->core_writes;
  switch (c->kind) {
    case ControlKind::kTextBox: {
      const std::string shown = ToEditLineBreaks(text);
      ::SetWindowTextA(c->hwnd, shown.c_str());
      const int end = ::GetWindowTextLengthA(c->hwnd);
      ::SendMessageA(c->hwnd, EM_SETSEL, static_cast<WPARAM>(end), end);
      ::SendMessageA(c->hwnd, EM_SCROLLCARET, 0, 0);
      break;
    }
    case ControlKind::kEdit: {
      // The caret after the text, where the user goes on typing (a command from the history).
      ::SetWindowTextA(c->hwnd, text.c_str());
      const int end = ::GetWindowTextLengthA(c->hwnd);
      ::SendMessageA(c->hwnd, EM_SETSEL, static_cast<WPARAM>(end), end);
      break;
    }
    case ControlKind::kComboBox:
    case ControlKind::kListBox:
    case ControlKind::kListView:
      // Their content is the rows: a drop-down list takes no free text.
      break;
    default:
      ::SetWindowTextA(c->hwnd, text.c_str());
      break;
  }
  --c->core_writes;
}

void WinUi::AppendText(ControlId control, const std::string& text) {
  Control* c = Find(control);
  if (!c) return;
  if (c->kind != ControlKind::kTextBox) {
    SetText(control, WindowText(c->hwnd) + text);
    return;
  }
  const std::string shown = ToEditLineBreaks(text);
  ++c->core_writes;
  const int end = ::GetWindowTextLengthA(c->hwnd);
  ::SendMessageA(c->hwnd, EM_SETSEL, static_cast<WPARAM>(end), end);
  ::SendMessageA(c->hwnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(shown.c_str()));
  ::SendMessageA(c->hwnd, EM_SCROLLCARET, 0, 0);
  --c->core_writes;
}

std::string WinUi::Text(ControlId control) const {
  // A text box's "\r\n" stays: one line break as the core writes it.
  Control* c = Find(control);
  return c ? WindowText(c->hwnd) : std::string();
}

void WinUi::SetEnabled(ControlId control, bool enabled) {
  if (Control* c = Find(control)) ::EnableWindow(c->hwnd, enabled);
}

bool WinUi::IsEnabled(ControlId control) const {
  Control* c = Find(control);
  return c && ::IsWindowEnabled(c->hwnd);
}

void WinUi::SetVisible(ControlId control, bool visible) {
  Control* c = Find(control);
  if (!c) return;
  const bool top_level = c->kind == ControlKind::kWindow;
  ::ShowWindow(c->hwnd, visible ? (top_level ? SW_SHOW : SW_SHOWNA) : SW_HIDE);
}

bool WinUi::IsVisible(ControlId control) const {
  // Shown when not hidden itself, whatever page holds it.
  Control* c = Find(control);
  return c && (::GetWindowLongA(c->hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

void WinUi::SetChecked(ControlId control, bool checked) {
  // BM_SETCHECK notifies nobody: the core sets state, it does not click.
  if (Control* c = Find(control)) ::SendMessageA(c->hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool WinUi::IsChecked(ControlId control) const {
  Control* c = Find(control);
  return c && ::SendMessageA(c->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void WinUi::SetCurrentIndex(ControlId control, int index) {
  Control* c = Find(control);
  if (!c) return;
  if (c->kind != ControlKind::kPageControl) {
    SelectRow(*c, index);
    return;
  }
  if (index < 0 || index >= static_cast<int>(c->pages.size())) return;
  c->current_page = index;
  for (std::size_t i = 0; i < c->pages.size(); ++i) {
    ::ShowWindow(c->pages[i], static_cast<int>(i) == index ? SW_SHOWNA : SW_HIDE);
  }
}

int WinUi::CurrentIndex(ControlId control) const {
  Control* c = Find(control);
  if (!c) return -1;
  return c->kind == ControlKind::kPageControl ? c->current_page : SelectedRow(*c);
}

void WinUi::SetWidth(ControlId control, int width) {
  Control* c = Find(control);
  if (!c) return;
  // A width as described, at 96 DPI; kept for a later change of DPI.
  c->place.w = width;
  RECT r{};
  ::GetWindowRect(c->hwnd, &r);
  ::SetWindowPos(c->hwnd, nullptr, 0, 0, Scaled(width), r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinUi::SetPlaceholder(ControlId control, const std::string& text) {
  Control* c = Find(control);
  if (!c) return;
  c->placeholder = text;
  ::InvalidateRect(c->hwnd, nullptr, TRUE);
}

void WinUi::SetFillColor(ControlId control, Rgb colour) {
  if (Control* c = Find(control)) controls_.SetFill(*c, ToColorRef(colour));
}

void WinUi::SetItems(ControlId control, const std::vector<std::string>& items) {
  if (Control* c = Find(control)) FillItems(*c, items);
}

std::vector<std::string> WinUi::Items(ControlId control) const {
  Control* c = Find(control);
  return c ? ReadItems(*c) : std::vector<std::string>{};
}

void WinUi::SetSeries(ControlId chart, const ChartSeries& series) {
  Control* c = Find(chart);
  if (!c || c->kind != ControlKind::kChart || c->chart == series) return;
  c->chart = series;
  ::InvalidateRect(c->hwnd, nullptr, FALSE);
}

void WinUi::SetLineSource(ControlId control, const LineSource* source) {
  if (Control* c = Find(control); c && c->kind == ControlKind::kLineView) SetLineViewSource(c->hwnd, source);
}

void WinUi::LinesChanged(ControlId control, bool follow_end) {
  if (Control* c = Find(control); c && c->kind == ControlKind::kLineView) LineViewChanged(c->hwnd, follow_end);
}

void WinUi::SelectLineText(ControlId control, std::size_t line, std::size_t byte_column, std::size_t byte_length) {
  Control* c = Find(control);
  if (c && c->kind == ControlKind::kLineView) {
    LineViewSelect(c->hwnd, line, byte_column, byte_length);
    return;
  }
  if (!c || c->kind != ControlKind::kTextBox) return;
  HWND h = c->hwnd;
  // Every line break of the box is one the core counts (ToEditLineBreaks), and
  // the box does not wrap: its line `line` is the core's. Bytes are turned into
  // the box's character positions within that line only.
  const LRESULT lines = ::SendMessageA(h, EM_GETLINECOUNT, 0, 0);
  if (line >= static_cast<std::size_t>(lines)) return;
  const LRESULT start = ::SendMessageA(h, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
  if (start < 0) return;
  const LRESULT chars = ::SendMessageA(h, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
  // A character is at most 4 bytes of the code page; EM_GETLINE reads the size from the first WORD.
  std::string bytes(static_cast<std::size_t>(std::max<LRESULT>(chars, 0)) * 4 + sizeof(WORD), '\0');
  const WORD room = static_cast<WORD>(std::min<std::size_t>(bytes.size(), 0xFFFF));
  std::memcpy(bytes.data(), &room, sizeof room);
  const LRESULT got = ::SendMessageA(h, EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(bytes.data()));
  bytes.resize(static_cast<std::size_t>(std::max<LRESULT>(got, 0)));
  const std::size_t column = std::min(byte_column, bytes.size());
  const std::size_t length = std::min(byte_length, bytes.size() - column);
  auto wide = [&bytes](std::size_t from, std::size_t n) {
    return n == 0 ? 0 : ::MultiByteToWideChar(CP_ACP, 0, bytes.data() + from, static_cast<int>(n), nullptr, 0);
  };
  const int first = static_cast<int>(start) + wide(0, column);
  const int last = first + wide(column, length);
  ::SendMessageA(h, EM_SETSEL, static_cast<WPARAM>(first), last);
  ::SendMessageA(h, EM_SCROLLCARET, 0, 0);
}

void WinUi::CopyToClipboard(const std::string& text) { SetClipboardText(main_, text); }

void SetClipboardText(HWND owner, const std::string& text) {
  if (!::OpenClipboard(owner)) return;
  ::EmptyClipboard();
  if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    if (void* at = ::GlobalLock(memory)) {
      std::memcpy(at, text.c_str(), text.size() + 1);
      ::GlobalUnlock(memory);
      if (!::SetClipboardData(CF_TEXT, memory)) ::GlobalFree(memory);
    } else {
      ::GlobalFree(memory);
    }
  }
  ::CloseClipboard();
}

void WinUi::SetOpacity(int alpha) {
  const int a = std::clamp(alpha, 0, 255);
  ::SetLayeredWindowAttributes(main_, 0, static_cast<BYTE>(a), LWA_ALPHA);
}

// The core's flags are the system's own numbers: the box gets them as they are.
static_assert(mb::kYesNo == MB_YESNO && mb::kOkCancel == MB_OKCANCEL && mb::kIconWarning == MB_ICONWARNING &&
              mb::kIconQuestion == MB_ICONQUESTION && mb::kDefaultButton2 == MB_DEFBUTTON2);

int WinUi::MessageBox(const std::string& text, const std::string& title, unsigned flags) {
  // A disabled owner (the fade-in) must stay disabled: the box would enable it on closing.
  HWND owner = main_ && ::IsWindowVisible(main_) && ::IsWindowEnabled(main_) ? main_ : nullptr;
  const std::string caption = title.empty() ? std::string(kProductName) : title;
  const int answer = ::MessageBoxA(owner, text.c_str(), caption.c_str(), flags | (owner ? 0 : MB_TASKMODAL));
  switch (answer) {
    case IDOK:
      return mb::kIdOk;
    case IDYES:
      return mb::kIdYes;
    case IDNO:
      return mb::kIdNo;
    case IDCANCEL:
      return mb::kIdCancel;
    default:
      return (flags & 0x0F) == mb::kYesNo ? mb::kIdNo : mb::kIdCancel;
  }
}

void WinUi::ShowNotice(const std::string& text) {
  if (!notice_) notice_ = std::make_unique<NoticeWindow>(controls_);
  notice_->ShowText(text);
}

void WinUi::Beep() { ::MessageBeep(MB_OK); }

int WinUi::PopupMenu(ControlId menu) {
  const ControlSpec* s = Described(menu, ControlKind::kMenu);
  if (!s) return -1;
  HMENU popup = ::CreatePopupMenu();
  if (!popup) return -1;
  for (std::size_t i = 0; i < s->items.size(); ++i) {
    if (s->items[i].empty()) {
      ::AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    } else {
      ::AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(i + 1), s->items[i].c_str());
    }
  }
  POINT at{};
  ::GetCursorPos(&at);
  ::SetForegroundWindow(main_);
  const int chosen = static_cast<int>(
      ::TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, main_, nullptr));
  ::PostMessageA(main_, WM_NULL, 0, 0);  // lets the menu close when focus leaves
  ::DestroyMenu(popup);
  return chosen > 0 ? chosen - 1 : -1;
}

void WinUi::ShowDialog(ControlId dialog) {
  const ControlSpec* s = Described(dialog, ControlKind::kWindow);
  if (!s || !main_) return;
  // A modeless dialog closed since leaves its controls behind until now.
  controls_.ForgetDead();
  if (Control* open = controls_.Find(dialog)) {
    ::SetForegroundWindow(open->hwnd);
    return;
  }
  RunDialog(*spec_, controls_, *s, main_);
}

void WinUi::CloseDialog(ControlId dialog) {
  if (!Described(dialog, ControlKind::kWindow)) return;
  if (Control* open = controls_.Find(dialog)) ::DestroyWindow(open->hwnd);
}

std::string WinUi::ChooseFile(const std::string& title, const std::string& filter) {
  char path[MAX_PATH * 4] = {};
  const std::string dialog_filter = ToDialogFilter(filter);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = main_;
  ofn.lpstrFilter = dialog_filter.c_str();
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
  if (!::GetOpenFileNameA(&ofn)) return {};
  return path;
}

void WinUi::EndProcess(int code) {
  std::fflush(nullptr);
  ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace vestrant::win
