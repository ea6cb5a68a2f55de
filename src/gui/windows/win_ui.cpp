#include "gui/windows/win_ui.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "gui/windows/notice_window.h"

namespace vestrant::win {

// --- Controls ---------------------------------------------------------------

Controls::~Controls() {
  for (auto& c : owned_) {
    if (c->brush) ::DeleteObject(c->brush);
  }
}

Control& Controls::Add(std::string_view name, HWND hwnd, Kind kind, int id) {
  auto owned = std::make_unique<Control>();
  Control& c = *owned;
  c.hwnd = hwnd;
  c.kind = kind;
  c.id = id;
  owned_.push_back(std::move(owned));
  by_hwnd_[hwnd] = &c;
  if (id != 0) by_id_[id] = &c;
  if (!name.empty()) {
    by_name_.insert_or_assign(std::string(name), &c);
    const std::string z(name);
    ATOM atom = ::GlobalAddAtomA(z.c_str());
    if (atom != 0) ::SetPropA(hwnd, kNameProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom)));
  }
  return c;
}

void Controls::ForgetDead() {
  for (auto it = by_name_.begin(); it != by_name_.end();) {
    it = ::IsWindow(it->second->hwnd) ? std::next(it) : by_name_.erase(it);
  }
  for (auto it = by_id_.begin(); it != by_id_.end();) {
    it = ::IsWindow(it->second->hwnd) ? std::next(it) : by_id_.erase(it);
  }
  for (auto it = by_hwnd_.begin(); it != by_hwnd_.end();) {
    it = ::IsWindow(it->first) ? std::next(it) : by_hwnd_.erase(it);
  }
}

Control* Controls::Find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

Control* Controls::FindHwnd(HWND hwnd) const {
  auto it = by_hwnd_.find(hwnd);
  return it == by_hwnd_.end() ? nullptr : it->second;
}

Control* Controls::FindId(int id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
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

namespace {

std::string ListBoxItem(HWND h, int i, UINT len_msg, UINT text_msg) {
  const LRESULT n = ::SendMessageA(h, len_msg, static_cast<WPARAM>(i), 0);
  if (n < 0) return {};
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  const LRESULT got = ::SendMessageA(h, text_msg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return s;
}

std::vector<std::string> SplitTabs(const std::string& row) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = row.find('\t', start);
    cells.push_back(row.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return cells;
}

int ListViewColumns(HWND h) {
  HWND header = reinterpret_cast<HWND>(::SendMessageA(h, LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
}

}  // namespace

// --- WinUi ----------------------------------------------------------------------

WinUi::WinUi(Controls& controls, HWND main_window) : controls_(controls), main_(main_window) {}
WinUi::~WinUi() = default;

Control* WinUi::Find(std::string_view control) const { return controls_.Find(control); }

void WinUi::SetText(std::string_view control, const std::string& text) {
  Control* c = Find(control);
  if (!c) return;
  switch (c->kind) {
    case Kind::kMultiEdit: {
      const std::string shown = ToEditLineBreaks(text);
      ::SetWindowTextA(c->hwnd, shown.c_str());
      const int end = ::GetWindowTextLengthA(c->hwnd);
      ::SendMessageA(c->hwnd, EM_SETSEL, static_cast<WPARAM>(end), end);
      ::SendMessageA(c->hwnd, EM_SCROLLCARET, 0, 0);
      break;
    }
    case Kind::kCombo:
      // Only an editable combo takes a free text.
      if ((::GetWindowLongA(c->hwnd, GWL_STYLE) & 0x3) == CBS_DROPDOWN) ::SetWindowTextA(c->hwnd, text.c_str());
      break;
    case Kind::kLabel:
      ::SetWindowTextA(c->hwnd, text.c_str());
      ::InvalidateRect(c->hwnd, nullptr, TRUE);
      break;
    default:
      ::SetWindowTextA(c->hwnd, text.c_str());
      break;
  }
}

void WinUi::AppendText(std::string_view control, const std::string& text) {
  Control* c = Find(control);
  if (!c) return;
  if (c->kind != Kind::kMultiEdit) {
    SetText(control, Text(control) + text);
    return;
  }
  const std::string shown = ToEditLineBreaks(text);
  const int end = ::GetWindowTextLengthA(c->hwnd);
  ::SendMessageA(c->hwnd, EM_SETSEL, static_cast<WPARAM>(end), end);
  ::SendMessageA(c->hwnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(shown.c_str()));
  ::SendMessageA(c->hwnd, EM_SCROLLCARET, 0, 0);
}

std::string WinUi::Text(std::string_view control) const {
  Control* c = Find(control);
  if (!c) return {};
  if (c->kind == Kind::kMultiEdit) {
    // One line break as the core writes it: the control's "\r\n" stays.
    return WindowText(c->hwnd);
  }
  return WindowText(c->hwnd);
}

void WinUi::SetEnabled(std::string_view control, bool enabled) {
  if (control == kMainWindow) {
    ::EnableWindow(main_, enabled);
    return;
  }
  if (Control* c = Find(control)) ::EnableWindow(c->hwnd, enabled);
}

bool WinUi::IsEnabled(std::string_view control) const {
  if (control == kMainWindow) return ::IsWindowEnabled(main_) != FALSE;
  Control* c = Find(control);
  return c && ::IsWindowEnabled(c->hwnd);
}

void WinUi::SetVisible(std::string_view control, bool visible) {
  if (control == kMainWindow) {
    ::ShowWindow(main_, visible ? SW_SHOW : SW_HIDE);
    return;
  }
  if (Control* c = Find(control)) ::ShowWindow(c->hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

bool WinUi::IsVisible(std::string_view control) const {
  HWND h = control == kMainWindow ? main_ : nullptr;
  if (!h) {
    Control* c = Find(control);
    if (!c) return false;
    h = c->hwnd;
  }
  // Shown when not hidden itself, whatever page holds it.
  return (::GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE) != 0;
}

void WinUi::SetChecked(std::string_view control, bool checked) {
  // BM_SETCHECK notifies nobody: the core sets state, it does not click.
  if (Control* c = Find(control)) ::SendMessageA(c->hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool WinUi::IsChecked(std::string_view control) const {
  Control* c = Find(control);
  return c && ::SendMessageA(c->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void WinUi::SetCurrentIndex(std::string_view control, int index) {
  Control* c = Find(control);
  if (!c) return;
  switch (c->kind) {
    case Kind::kPages:
      if (index < 0 || index >= static_cast<int>(c->pages.size())) return;
      c->current_page = index;
      for (std::size_t i = 0; i < c->pages.size(); ++i) {
        ::ShowWindow(c->pages[i], static_cast<int>(i) == index ? SW_SHOWNA : SW_HIDE);
      }
      break;
    case Kind::kCombo: ::SendMessageA(c->hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0); break;
    case Kind::kList: ::SendMessageA(c->hwnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0); break;
    case Kind::kListView: {
      LVITEMA item{};
      item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      item.state = 0;
      ::SendMessageA(c->hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
      if (index >= 0) {
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageA(c->hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
      }
      break;
    }
    default: break;
  }
}

int WinUi::CurrentIndex(std::string_view control) const {
  Control* c = Find(control);
  if (!c) return -1;
  switch (c->kind) {
    case Kind::kPages: return c->current_page;
    case Kind::kCombo: return static_cast<int>(::SendMessageA(c->hwnd, CB_GETCURSEL, 0, 0));
    case Kind::kList: return static_cast<int>(::SendMessageA(c->hwnd, LB_GETCURSEL, 0, 0));
    case Kind::kListView:
      return static_cast<int>(::SendMessageA(c->hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    default: return -1;
  }
}

void WinUi::SetWidth(std::string_view control, int width) {
  Control* c = Find(control);
  if (!c) return;
  RECT r{};
  ::GetWindowRect(c->hwnd, &r);
  ::SetWindowPos(c->hwnd, nullptr, 0, 0, width, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinUi::SetFillColor(std::string_view control, Rgb colour) {
  if (Control* c = Find(control)) controls_.SetFill(*c, RGB(colour.r, colour.g, colour.b));
}

void WinUi::SetItems(std::string_view control, const std::vector<std::string>& items) {
  Control* c = Find(control);
  if (!c) return;
  HWND h = c->hwnd;
  if (c->kind == Kind::kList) {
    ::SendMessageA(h, WM_SETREDRAW, FALSE, 0);
    ::SendMessageA(h, LB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) ::SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    ::SendMessageA(h, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(h, nullptr, TRUE);
  } else if (c->kind == Kind::kCombo) {
    ::SendMessageA(h, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) ::SendMessageA(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  } else if (c->kind == Kind::kListView) {
    ::SendMessageA(h, LVM_DELETEALLITEMS, 0, 0);
    const int columns = ListViewColumns(h);
    int row = 0;
    for (const std::string& line : items) {
      std::vector<std::string> cells = SplitTabs(line);
      LVITEMA item{};
      item.mask = LVIF_TEXT;
      item.iItem = row;
      item.pszText = cells[0].data();
      const int at = static_cast<int>(::SendMessageA(h, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
      for (int col = 1; col < static_cast<int>(cells.size()) && col < columns; ++col) {
        LVITEMA sub{};
        sub.iSubItem = col;
        sub.pszText = cells[static_cast<std::size_t>(col)].data();
        ::SendMessageA(h, LVM_SETITEMTEXTA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
      }
      ++row;
    }
  }
}

std::vector<std::string> WinUi::Items(std::string_view control) const {
  std::vector<std::string> out;
  Control* c = Find(control);
  if (!c) return out;
  HWND h = c->hwnd;
  if (c->kind == Kind::kList) {
    const int n = static_cast<int>(::SendMessageA(h, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) out.push_back(ListBoxItem(h, i, LB_GETTEXTLEN, LB_GETTEXT));
  } else if (c->kind == Kind::kCombo) {
    const int n = static_cast<int>(::SendMessageA(h, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) out.push_back(ListBoxItem(h, i, CB_GETLBTEXTLEN, CB_GETLBTEXT));
  } else if (c->kind == Kind::kListView) {
    const int n = static_cast<int>(::SendMessageA(h, LVM_GETITEMCOUNT, 0, 0));
    const int columns = ListViewColumns(h);
    for (int i = 0; i < n; ++i) {
      std::string row;
      for (int col = 0; col < columns; ++col) {
        char buffer[1024] = {};
        LVITEMA item{};
        item.iSubItem = col;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        ::SendMessageA(h, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        if (col > 0) row += '\t';
        row += buffer;
      }
      out.push_back(std::move(row));
    }
  }
  return out;
}

void WinUi::SetOpacity(int alpha) {
  const int a = std::clamp(alpha, 0, 255);
  ::SetLayeredWindowAttributes(main_, 0, static_cast<BYTE>(a), LWA_ALPHA);
}

int WinUi::MessageBox(const std::string& text, const std::string& title, unsigned flags) {
  // A disabled owner (the fade-in) must stay disabled: the box would enable it on closing.
  HWND owner = ::IsWindowVisible(main_) && ::IsWindowEnabled(main_) ? main_ : nullptr;
  const std::string caption = title.empty() ? std::string("Vestrant") : title;
  const int answer = ::MessageBoxA(owner, text.c_str(), caption.c_str(), flags | (owner ? 0 : MB_TASKMODAL));
  switch (answer) {
    case IDOK: return mb::kIdOk;
    case IDYES: return mb::kIdYes;
    case IDNO: return mb::kIdNo;
    case IDCANCEL: return mb::kIdCancel;
    default: return (flags & 0x0F) == mb::kYesNo ? mb::kIdNo : mb::kIdCancel;
  }
}

void WinUi::ShowNotice(const std::string& text) {
  if (!notice_) notice_ = std::make_unique<NoticeWindow>(controls_);
  notice_->ShowText(text);
}

void WinUi::Beep() { ::MessageBeep(MB_OK); }

int WinUi::PopupMenu(std::string_view menu, const std::vector<std::string>& entries) {
  (void)menu;
  HMENU popup = ::CreatePopupMenu();
  if (!popup) return -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].empty()) {
      ::AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    } else {
      ::AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(i + 1), entries[i].c_str());
    }
  }
  POINT at{};
  ::GetCursorPos(&at);
  ::SetForegroundWindow(main_);
  const int chosen = static_cast<int>(::TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                                       at.y, 0, main_, nullptr));
  ::PostMessageA(main_, WM_NULL, 0, 0);  // lets the menu close when focus leaves
  ::DestroyMenu(popup);
  return chosen > 0 ? chosen - 1 : -1;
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
