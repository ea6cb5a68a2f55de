#include "gui/windows/widgets.h"

#include <commctrl.h>

#include <string>
#include <vector>

namespace vestrant::win {

namespace {

Controls* g_controls = nullptr;
HBRUSH g_page_brush = nullptr;

HFONT MakeFont(int pixels, int weight) {
  return ::CreateFontA(-pixels, 0, 0, 0, weight, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Microsoft YaHei");
}

LRESULT CALLBACK LabelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Control* c = g_controls ? g_controls->FindHwnd(hwnd) : nullptr;
  switch (msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      PAINTSTRUCT ps{};
      HDC dc = msg == WM_PAINT ? ::BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wp);
      RECT r{};
      ::GetClientRect(hwnd, &r);
      HBRUSH fill = c && c->has_fill ? c->brush : g_page_brush;
      ::FillRect(dc, &r, fill);
      const std::string text = WindowText(hwnd);
      if (!text.empty()) {
        HGDIOBJ old = ::SelectObject(dc, c && c->font ? c->font : GetFont(Font::kNormal));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, c && c->has_text_colour ? c->text_colour : RGB(0, 0, 0));
        UINT format = c ? c->label_format : DT_LEFT;
        RECT box = r;
        if ((format & DT_WORDBREAK) && (format & DT_VCENTER)) {
          RECT calc = r;
          ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &calc, (format & ~DT_VCENTER) | DT_CALCRECT);
          const int h = calc.bottom - calc.top;
          if (h < r.bottom - r.top) box.top = r.top + (r.bottom - r.top - h) / 2;
          format &= ~DT_VCENTER;
        }
        ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box, format | DT_NOPREFIX);
        ::SelectObject(dc, old);
      }
      if (msg == WM_PAINT) ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFONT:
      if (c) c->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) ::InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: {
      const LRESULT r = ::DefWindowProcA(hwnd, msg, wp, lp);
      ::InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_MOUSEMOVE:
      if (c && c->on_hover) c->on_hover();
      return 0;
    case WM_LBUTTONDOWN:
      if (c && c->on_click) {
        auto action = c->on_click;  // the action may replace the handler
        action();
      }
      return 0;
    case WM_SETCURSOR:
      if (c && c->hand_cursor) {
        ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
        return TRUE;
      }
      break;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (DispatchChildMessage(hwnd, msg, wp, lp, &result)) return result;
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r{};
      ::GetClientRect(hwnd, &r);
      ::FillRect(reinterpret_cast<HDC>(wp), &r, g_page_brush);
      return 1;
    }
    case WM_PRINTCLIENT: {
      RECT r{};
      ::GetClientRect(hwnd, &r);
      ::FillRect(reinterpret_cast<HDC>(wp), &r, g_page_brush);
      return 0;
    }
    default:
      return ::DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// Enter in a single-line edit goes to its handler; the edit would only beep.
LRESULT CALLBACK EnterEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_KEYDOWN && wp == VK_RETURN) {
    Control* c = g_controls ? g_controls->FindHwnd(hwnd) : nullptr;
    if (c && c->on_enter) {
      auto action = c->on_enter;
      action();
    }
    return 0;
  }
  if (msg == WM_CHAR && (wp == '\r' || wp == '\n')) return 0;
  return ::DefSubclassProc(hwnd, msg, wp, lp);
}

HWND Create(Controls& c, DWORD ex_style, const char* cls, std::string_view name, std::string_view text, DWORD style,
            int x, int y, int w, int h, HWND parent, Kind kind, Font font) {
  const int id = c.NextId();
  const std::string caption(text);
  HWND hwnd = ::CreateWindowExA(ex_style, cls, caption.c_str(), style | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x,
                                y, w, h, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleA(nullptr), nullptr);
  if (!hwnd) return nullptr;
  Control& control = c.Add(name, hwnd, kind, id);
  control.font = GetFont(font);
  ::SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(control.font), FALSE);
  return hwnd;
}

}  // namespace

void SetActiveControls(Controls* controls) { g_controls = controls; }
Controls* ActiveControls() { return g_controls; }

HFONT GetFont(Font font) {
  static HFONT fonts[7] = {};
  const int i = static_cast<int>(font);
  if (!fonts[i]) {
    switch (font) {
      case Font::kNormal: fonts[i] = MakeFont(13, FW_NORMAL); break;
      case Font::kHeading: fonts[i] = MakeFont(16, FW_NORMAL); break;
      case Font::kBig: fonts[i] = MakeFont(19, FW_NORMAL); break;
      case Font::kLarge: fonts[i] = MakeFont(20, FW_NORMAL); break;
      case Font::kNav: fonts[i] = MakeFont(16, FW_NORMAL); break;
      case Font::kTitle: fonts[i] = MakeFont(16, FW_NORMAL); break;
      case Font::kNotice: fonts[i] = MakeFont(15, FW_NORMAL); break;
    }
  }
  return fonts[i];
}

void RegisterWindowClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  g_page_brush = ::CreateSolidBrush(kPageColour);
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = PanelProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.lpszClassName = kPanelClass;
  ::RegisterClassA(&wc);
  wc.lpfnWndProc = LabelProc;
  wc.lpszClassName = kLabelClass;
  ::RegisterClassA(&wc);
}

bool DispatchChildMessage(HWND parent, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  (void)parent;
  if (!g_controls) return false;
  switch (msg) {
    case WM_COMMAND: {
      Control* c = g_controls->FindHwnd(reinterpret_cast<HWND>(lp));
      if (!c) return false;
      const UINT code = HIWORD(wp);
      if ((c->kind == Kind::kButton || c->kind == Kind::kCheck) && code == BN_CLICKED && c->on_click) {
        auto action = c->on_click;
        action();
      } else if (c->kind == Kind::kCombo && code == CBN_SELCHANGE && c->on_select) {
        auto action = c->on_select;
        action(static_cast<int>(::SendMessageA(c->hwnd, CB_GETCURSEL, 0, 0)));
      } else if (c->kind == Kind::kList && code == LBN_SELCHANGE && c->on_select) {
        auto action = c->on_select;
        action(static_cast<int>(::SendMessageA(c->hwnd, LB_GETCURSEL, 0, 0)));
      } else if ((c->kind == Kind::kEdit || c->kind == Kind::kMultiEdit) && code == EN_SETFOCUS && c->on_focus) {
        auto action = c->on_focus;
        action();
      } else if ((c->kind == Kind::kEdit || c->kind == Kind::kMultiEdit) && code == EN_CHANGE && c->on_change) {
        auto action = c->on_change;
        action();
      }
      *result = 0;
      return true;
    }
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      Control* c = g_controls->FindHwnd(hdr->hwndFrom);
      if (!c) return false;
      if (hdr->code == NM_CLICK && c->on_click) {
        auto action = c->on_click;
        action();
      } else if (hdr->code == NM_RCLICK && c->on_context) {
        auto action = c->on_context;
        action();
      }
      *result = 0;
      return true;
    }
    case WM_CONTEXTMENU: {
      Control* c = g_controls->FindHwnd(reinterpret_cast<HWND>(wp));
      if (!c || !c->on_context || c->kind == Kind::kListView) return false;
      auto action = c->on_context;
      action();
      *result = 0;
      return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: {
      Control* c = g_controls->FindHwnd(reinterpret_cast<HWND>(lp));
      HDC dc = reinterpret_cast<HDC>(wp);
      if (c && (c->has_fill || c->has_text_colour)) {
        if (c->has_text_colour) ::SetTextColor(dc, c->text_colour);
        if (c->has_fill) {
          ::SetBkColor(dc, c->fill);
          *result = reinterpret_cast<LRESULT>(c->brush);
          return true;
        }
      }
      if (msg == WM_CTLCOLORSTATIC && c && c->kind == Kind::kGroup) {
        // A group box only frames: its inside is the page, painted already.
        ::SetBkColor(dc, kPageColour);
        *result = reinterpret_cast<LRESULT>(::GetStockObject(HOLLOW_BRUSH));
        return true;
      }
      if (msg == WM_CTLCOLORSTATIC && c && c->kind != Kind::kEdit && c->kind != Kind::kMultiEdit) {
        ::SetBkColor(dc, kPageColour);
        *result = reinterpret_cast<LRESULT>(g_page_brush);
        return true;
      }
      if (c && c->has_text_colour) {
        *result = reinterpret_cast<LRESULT>(::GetSysColorBrush(msg == WM_CTLCOLORSTATIC ? COLOR_BTNFACE : COLOR_WINDOW));
        ::SetBkColor(dc, ::GetSysColor(msg == WM_CTLCOLORSTATIC ? COLOR_BTNFACE : COLOR_WINDOW));
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

void SendGroupsToBottom(Controls& c, HWND parent) {
  std::vector<HWND> groups;
  for (HWND h = ::GetWindow(parent, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    Control* control = c.FindHwnd(h);
    if (control && control->kind == Kind::kGroup) groups.push_back(h);
  }
  for (HWND h : groups) ::SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

HWND MakePanel(Controls& c, HWND parent, std::string_view name, int x, int y, int w, int h, bool visible) {
  const int id = c.NextId();
  HWND hwnd = ::CreateWindowExA(WS_EX_CONTROLPARENT, kPanelClass, "",
                                WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0), x, y, w, h,
                                parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleA(nullptr), nullptr);
  c.Add(name, hwnd, Kind::kWindow, id);
  return hwnd;
}

HWND MakeLabel(Controls& c, HWND parent, std::string_view name, std::string_view text, int x, int y, int w, int h,
               Font font) {
  return Create(c, 0, kLabelClass, name, text, 0, x, y, w, h, parent, Kind::kLabel, font);
}

HWND MakeStatic(Controls& c, HWND parent, std::string_view name, std::string_view text, int x, int y, int w, int h,
                Font font, DWORD align) {
  return Create(c, 0, "STATIC", name, text, align | SS_NOPREFIX, x, y, w, h, parent, Kind::kStatic, font);
}

HWND MakeButton(Controls& c, HWND parent, std::string_view name, std::string_view text, int x, int y, int w, int h) {
  return Create(c, 0, "BUTTON", name, text, BS_PUSHBUTTON | WS_TABSTOP, x, y, w, h, parent, Kind::kButton,
                Font::kNormal);
}

HWND MakeEdit(Controls& c, HWND parent, std::string_view name, std::string_view text, int x, int y, int w, int h) {
  HWND hwnd = Create(c, WS_EX_CLIENTEDGE, "EDIT", name, text, ES_AUTOHSCROLL | WS_TABSTOP, x, y, w, h, parent,
                     Kind::kEdit, Font::kNormal);
  ::SetWindowSubclass(hwnd, EnterEditProc, 1, 0);
  return hwnd;
}

HWND MakeMultiEdit(Controls& c, HWND parent, std::string_view name, std::string_view text, int x, int y, int w,
                   int h, bool read_only) {
  HWND hwnd = Create(c, WS_EX_CLIENTEDGE, "EDIT", name, "",
                     ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN | WS_TABSTOP |
                         (read_only ? ES_READONLY : 0),
                     x, y, w, h, parent, Kind::kMultiEdit, Font::kNormal);
  ::SendMessageA(hwnd, EM_SETLIMITTEXT, 0, 0);  // the core keeps its own limit
  const std::string shown = ToEditLineBreaks(text);
  ::SetWindowTextA(hwnd, shown.c_str());
  return hwnd;
}

HWND MakeCheck(Controls& c, HWND parent, std::string_view name, std::string_view text, int x, int y, int w, int h) {
  return Create(c, 0, "BUTTON", name, text, BS_AUTOCHECKBOX | WS_TABSTOP, x, y, w, h, parent, Kind::kCheck,
                Font::kNormal);
}

HWND MakeGroup(Controls& c, HWND parent, std::string_view name, std::string_view text, int x, int y, int w, int h) {
  return Create(c, 0, "BUTTON", name, text, BS_GROUPBOX, x, y, w, h, parent, Kind::kGroup, Font::kNormal);
}

HWND MakeCombo(Controls& c, HWND parent, std::string_view name, int x, int y, int w, int h,
               std::initializer_list<std::string_view> items) {
  // The height given is the closed box; the list drops below it.
  HWND hwnd = Create(c, 0, "COMBOBOX", name, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, x, y, w, h + 200,
                     parent, Kind::kCombo, Font::kNormal);
  for (std::string_view item : items) {
    const std::string s(item);
    ::SendMessageA(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  }
  if (items.size() > 0) ::SendMessageA(hwnd, CB_SETCURSEL, 0, 0);
  return hwnd;
}

HWND MakeList(Controls& c, HWND parent, std::string_view name, int x, int y, int w, int h) {
  return Create(c, WS_EX_CLIENTEDGE, "LISTBOX", name, "", LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, x, y, w,
                h, parent, Kind::kList, Font::kNormal);
}

HWND MakeListView(Controls& c, HWND parent, std::string_view name, int x, int y, int w, int h) {
  HWND hwnd = Create(c, WS_EX_CLIENTEDGE, WC_LISTVIEWA, name, "",
                     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, x, y, w, h, parent,
                     Kind::kListView, Font::kNormal);
  ::SendMessageA(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
                 LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  return hwnd;
}

}  // namespace vestrant::win
