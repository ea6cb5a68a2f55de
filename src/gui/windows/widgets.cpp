#include "gui/windows/widgets.h"

#include "base/chart_layout.h"
#include "gui/windows/line_view.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vestrant::win {

namespace {

Controls* g_controls = nullptr;
HBRUSH g_page_brush = nullptr;
int g_dpi = USER_DEFAULT_SCREEN_DPI;  // GUI thread

constexpr COLORREF kBlack = ToColorRef(style::kBlack);
constexpr COLORREF kGrey = ToColorRef(style::kGrey);
// The size of text whose role names none.
constexpr int kNormalTextPx = 13;

Control* Lookup(HWND hwnd) { return g_controls ? g_controls->FindHwnd(hwnd) : nullptr; }

// --- looks ------------------------------------------------------------------

HFONT MakeFont(int pixels, int weight, bool underline = false) {
  return ::CreateFontA(-pixels, 0, 0, 0, weight, FALSE, underline, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Microsoft YaHei");
}

UINT LabelFormat(const ControlSpec& s) {
  if (s.align == Align::kTopLeft) return DT_LEFT | DT_TOP | DT_WORDBREAK;
  const UINT across = s.align == Align::kCenter ? DT_CENTER : s.align == Align::kRight ? DT_RIGHT : DT_LEFT;
  return across | DT_VCENTER | (s.word_wrap ? DT_WORDBREAK : DT_SINGLELINE);
}

// An edit box shows its hint text grey.
void ShowDimText(Controls& controls, Control& c) {
  if (!c.spec || c.spec->dim_text.empty()) return;
  controls.SetTextColour(c, WindowText(c.hwnd) == c.spec->dim_text ? kGrey : kBlack);
}

// A plain text with nothing to do lets the mouse through to what lies below,
// as a static text does; a filled surface (the side bar) keeps it.
bool Inert(const Control& c) {
  const ControlEvents& on = c.On();
  return !c.has_fill && !on.click && !on.hover && !c.DragSurface() && !c.HandCursor();
}

// --- window procedures -------------------------------------------------------

void PaintLabel(HWND hwnd, HDC dc, const Control* c) {
  RECT r{};
  ::GetClientRect(hwnd, &r);
  ::FillRect(dc, &r, c && c->has_fill ? c->brush : g_page_brush);
  const std::string text = WindowText(hwnd);
  if (text.empty()) return;
  HGDIOBJ old = ::SelectObject(dc, c && c->font ? c->font : GetFont());
  ::SetBkMode(dc, TRANSPARENT);
  COLORREF colour = c && c->has_text_colour ? c->text_colour : kBlack;
  if (!::IsWindowEnabled(hwnd)) colour = ::GetSysColor(COLOR_GRAYTEXT);
  ::SetTextColor(dc, colour);
  UINT format = c ? c->label_format : DT_LEFT;
  RECT box = r;
  if ((format & DT_WORDBREAK) && (format & DT_VCENTER)) {
    // DrawText centres single lines only: centre the wrapped block by hand.
    RECT calc = r;
    ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &calc, (format & ~DT_VCENTER) | DT_CALCRECT);
    const int h = calc.bottom - calc.top;
    if (h < r.bottom - r.top) box.top = r.top + (r.bottom - r.top - h) / 2;
    format &= ~DT_VCENTER;
  }
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box, format | DT_NOPREFIX);
  ::SelectObject(dc, old);
}

LRESULT CALLBACK LabelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Control* c = Lookup(hwnd);
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = ::BeginPaint(hwnd, &ps);
      PaintLabel(hwnd, dc, c);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintLabel(hwnd, reinterpret_cast<HDC>(wp), c);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFONT:
      if (c) c->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) ::InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
      const LRESULT r = ::DefWindowProcA(hwnd, msg, wp, lp);
      ::InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_NCHITTEST:
      if (!c || Inert(*c)) return HTTRANSPARENT;
      break;
    case WM_MOUSEMOVE:
      if (c && c->On().hover) c->On().hover();
      return 0;
    case WM_LBUTTONDOWN:
      if (c && c->On().click) {
        c->On().click();
      } else if (c && c->DragSurface()) {
        StartDrag(hwnd);
      }
      return 0;
    case WM_SETCURSOR:
      if (c && c->HandCursor()) {
        ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
        return TRUE;
      }
      break;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, msg, wp, lp);
}

// The chart, drawn off screen first so that a redraw every 2 s does not flicker.
void PaintChart(HWND hwnd, HDC target, const Control* c) {
  RECT r{};
  ::GetClientRect(hwnd, &r);
  const int w = r.right, h = r.bottom;
  if (w <= 1 || h <= 1) return;
  HDC dc = ::CreateCompatibleDC(target);
  HBITMAP bitmap = ::CreateCompatibleBitmap(target, w, h);
  HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
  ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));

  const ChartPlot plot = ChartPlotArea(w, h, g_dpi / static_cast<double>(USER_DEFAULT_SCREEN_DPI));
  const int left = static_cast<int>(plot.left), top = static_cast<int>(plot.top);
  const int right = static_cast<int>(plot.right), bottom = static_cast<int>(plot.bottom);
  const ChartSeries empty;
  const ChartSeries& s = c ? c->chart : empty;

  HPEN grid = ::CreatePen(PS_SOLID, 1, ToColorRef(style::kChartGrid));
  HPEN axis = ::CreatePen(PS_SOLID, 1, ToColorRef(style::kChartFrame));
  HPEN scale_pen = ::CreatePen(PS_SOLID, 1, ToColorRef(style::kChartScale));
  HGDIOBJ old_pen = ::SelectObject(dc, grid);
  // The grid: quarters of the value range, one line per time mark.
  constexpr int kGridLines = 4;
  for (int i = 1; i < kGridLines; ++i) {
    const int y = top + (bottom - top) * i / kGridLines;
    ::MoveToEx(dc, left, y, nullptr);
    ::LineTo(dc, right, y);
  }
  const int marks = static_cast<int>(s.time_marks.size());
  auto mark_x = [&](int m) { return left + (right - left) * m / std::max(marks - 1, 1); };
  for (int m = 1; m + 1 < marks; ++m) {
    ::MoveToEx(dc, mark_x(m), top, nullptr);
    ::LineTo(dc, mark_x(m), bottom);
  }
  // The axes: the value axis on the left, the zero line along the bottom.
  ::SelectObject(dc, axis);
  ::MoveToEx(dc, left, top, nullptr);
  ::LineTo(dc, left, bottom);
  ::LineTo(dc, right + 1, bottom);

  HGDIOBJ old_font = ::SelectObject(dc, GetFont(style::Font{.px = 11}));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ToColorRef(style::kChartScale));
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc, &tm);
  const int text_h = tm.tmHeight;
  ::SelectObject(dc, scale_pen);
  for (int m = 0; m < marks && marks > 1; ++m) {
    const std::string& text = s.time_marks[static_cast<std::size_t>(m)];
    const int x = mark_x(m);
    ::MoveToEx(dc, x, bottom, nullptr);
    ::LineTo(dc, x, bottom + Scaled(3));
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    const int from = std::clamp(x - static_cast<int>(size.cx) / 2, 1, std::max(1, w - 1 - static_cast<int>(size.cx)));
    ::TextOutA(dc, from, bottom + Scaled(3), text.c_str(), static_cast<int>(text.size()));
  }
  auto value_label = [&](const std::string& text, int y) {
    if (text.empty()) return;
    RECT box{0, y - text_h / 2, left - Scaled(4), y - text_h / 2 + text_h};
    ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  };
  value_label(s.scale_text, top);
  value_label(s.zero_text, bottom);
  ::SelectObject(dc, old_font);

  const std::size_t capacity = std::max<std::size_t>(s.capacity, 2);
  const double max = s.max > 0 ? s.max : 1;
  const std::size_t n = std::min(s.values.size(), capacity);
  const std::size_t skip = s.values.size() - n;
  auto x_of = [&](std::size_t i) {
    return left + static_cast<int>(
                      (right - left) * static_cast<double>(capacity - n + i) / static_cast<double>(capacity - 1) + 0.5);
  };
  auto y_of = [&](double v) { return bottom - static_cast<int>((bottom - top) * std::clamp(v / max, 0.0, 1.0) + 0.5); };
  HPEN line_pen = ::CreatePen(PS_SOLID, std::max(2, Scaled(2)), ToColorRef(style::kChartLine));
  HBRUSH fill = ::CreateSolidBrush(ToColorRef(style::kChartFill));
  HPEN no_pen = static_cast<HPEN>(::GetStockObject(NULL_PEN));
  // Each run of known values is one filled line; an unknown value breaks it.
  // The line goes over the zero line, so a value of 0 shows.
  std::size_t i = 0;
  while (i < n) {
    while (i < n && s.values[skip + i] < 0) ++i;
    std::vector<POINT> line;
    while (i < n && s.values[skip + i] >= 0) {
      line.push_back(POINT{x_of(i), y_of(s.values[skip + i])});
      ++i;
    }
    if (line.empty()) continue;
    if (line.size() == 1) line.push_back(POINT{line[0].x + 1, line[0].y});
    std::vector<POINT> under = line;
    under.push_back(POINT{line.back().x, bottom});
    under.push_back(POINT{line.front().x, bottom});
    ::SelectObject(dc, no_pen);
    HGDIOBJ old_brush = ::SelectObject(dc, fill);
    ::Polygon(dc, under.data(), static_cast<int>(under.size()));
    ::SelectObject(dc, old_brush);
    ::SelectObject(dc, line_pen);
    ::Polyline(dc, line.data(), static_cast<int>(line.size()));
  }
  ::DeleteObject(fill);

  HPEN frame = ::CreatePen(PS_SOLID, 1, ToColorRef(style::kChartFrame));
  ::SelectObject(dc, frame);
  ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(dc, 0, 0, w, h);
  ::SelectObject(dc, old_pen);
  for (HPEN pen : {frame, grid, axis, scale_pen, line_pen}) ::DeleteObject(pen);
  ::BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  ::SelectObject(dc, old_bitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

LRESULT CALLBACK ChartProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = ::BeginPaint(hwnd, &ps);
      PaintChart(hwnd, dc, Lookup(hwnd));
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintChart(hwnd, reinterpret_cast<HDC>(wp), Lookup(hwnd));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return ::DefWindowProcA(hwnd, msg, wp, lp);
  }
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (DispatchChildMessage(hwnd, msg, wp, lp, &result)) return result;
  switch (msg) {
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT: {
      RECT r{};
      ::GetClientRect(hwnd, &r);
      ::FillRect(reinterpret_cast<HDC>(wp), &r, g_page_brush);
      return msg == WM_ERASEBKGND ? 1 : 0;
    }
    default:
      return ::DefWindowProcA(hwnd, msg, wp, lp);
  }
}

int KeyOf(WPARAM vk) {
  switch (vk) {
    case VK_UP:
      return kKeyUp;
    case VK_DOWN:
      return kKeyDown;
    case VK_ESCAPE:
      return kKeyEscape;
    default:
      return 0;
  }
}

// The grey hint over an empty edit box, where its text would start. Drawn
// here for both kinds: the system's cue banner knows no multi-line box.
void PaintPlaceholder(HWND hwnd, const Control& c) {
  if (c.placeholder.empty() || ::GetWindowTextLengthA(hwnd) > 0) return;
  HDC dc = ::GetDC(hwnd);
  RECT r{};
  ::SendMessageA(hwnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(hwnd, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, kGrey);
  const UINT format = c.kind == ControlKind::kTextBox ? DT_WORDBREAK | DT_NOPREFIX : DT_SINGLELINE | DT_NOPREFIX;
  ::DrawTextA(dc, c.placeholder.c_str(), -1, &r, format);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
}

// A single-line edit draws its line at the top of its client area: the area
// is cut down to one line in the middle, so the text sits centred as in the
// Qt window, and the bands above and below are painted as the box.
int EditLineHeight(HWND hwnd) {
  HDC dc = ::GetDC(hwnd);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(hwnd, WM_GETFONT, 0, 0)));
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
  return tm.tmHeight + 2;
}

LRESULT CentreEditText(HWND hwnd, WPARAM wp, LPARAM lp) {
  const LRESULT r = ::DefSubclassProc(hwnd, WM_NCCALCSIZE, wp, lp);
  RECT* client = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
  const int line = EditLineHeight(hwnd);
  const int room = (client->bottom - client->top) - line;
  if (room >= 2) {
    client->top += room / 2;
    client->bottom = client->top + line;
  }
  return r;
}

void PaintEditBands(HWND hwnd) {
  RECT window{};
  ::GetWindowRect(hwnd, &window);
  RECT client{};
  ::GetClientRect(hwnd, &client);
  ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  ::OffsetRect(&client, -window.left, -window.top);
  const int edge = (::GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) ? ::GetSystemMetrics(SM_CXEDGE) : 0;
  const int w = window.right - window.left, h = window.bottom - window.top;
  HDC dc = ::GetWindowDC(hwnd);
  // The brush the box's parent gives its inside.
  const bool dim = (::GetWindowLongA(hwnd, GWL_STYLE) & ES_READONLY) || !::IsWindowEnabled(hwnd);
  auto brush = reinterpret_cast<HBRUSH>(::SendMessageA(::GetParent(hwnd), dim ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                       reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  if (!brush) brush = ::GetSysColorBrush(dim ? COLOR_BTNFACE : COLOR_WINDOW);
  const RECT above{edge, edge, w - edge, client.top};
  const RECT below{edge, client.bottom, w - edge, h - edge};
  const RECT left{edge, client.top, client.left, client.bottom};
  const RECT right{client.right, client.top, w - edge, client.bottom};
  for (const RECT& band : {above, below, left, right}) {
    if (band.right > band.left && band.bottom > band.top) ::FillRect(dc, &band, brush);
  }
  ::ReleaseDC(hwnd, dc);
}

// Enter and the history keys of an edit box go to its events; a single-line
// edit would only beep at Enter.
LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  Control* c = Lookup(hwnd);
  if (c && !c->placeholder.empty()) {
    if (msg == WM_PAINT) {
      const LRESULT r = ::DefSubclassProc(hwnd, msg, wp, lp);
      PaintPlaceholder(hwnd, *c);
      return r;
    }
  }
  if (c && (msg == WM_KEYDOWN || msg == WM_CHAR)) {
    const ControlEvents& on = c->On();
    const bool takes_enter = on.enter || c->kind == ControlKind::kEdit;
    if (msg == WM_KEYDOWN && wp == VK_RETURN && takes_enter) {
      if (on.enter) on.enter();
      return 0;
    }
    if (msg == WM_KEYDOWN && KeyOf(wp) != 0 && on.key) {
      on.key(KeyOf(wp));
      return 0;
    }
    if (msg == WM_CHAR && (wp == '\r' || wp == '\n') && takes_enter) return 0;
    if (msg == WM_CHAR && wp == 0x1B && on.key) return 0;
  }
  if (c && c->kind == ControlKind::kEdit && msg == WM_NCCALCSIZE) return CentreEditText(hwnd, wp, lp);
  if (c && c->kind == ControlKind::kEdit && msg == WM_NCPAINT) {
    const LRESULT r = ::DefSubclassProc(hwnd, msg, wp, lp);
    PaintEditBands(hwnd);
    return r;
  }
  const bool edits = msg == WM_CHAR || msg == WM_KEYDOWN || msg == WM_SETTEXT || msg == WM_PASTE || msg == WM_CUT ||
                     msg == WM_CLEAR || msg == WM_UNDO || msg == EM_REPLACESEL || msg == EM_UNDO;
  if (!c || c->placeholder.empty() || !edits) return ::DefSubclassProc(hwnd, msg, wp, lp);
  // The first character in, or the last one out, repaints the whole box.
  const bool was_empty = ::GetWindowTextLengthA(hwnd) == 0;
  const LRESULT r = ::DefSubclassProc(hwnd, msg, wp, lp);
  if (was_empty != (::GetWindowTextLengthA(hwnd) == 0)) ::InvalidateRect(hwnd, nullptr, TRUE);
  return r;
}

// The row of a list box at a point of its client area; -1 off every row.
int ListBoxRowAt(HWND h, POINT p) {
  const LRESULT hit = ::SendMessageA(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
  const int row = LOWORD(hit);
  const int count = static_cast<int>(::SendMessageA(h, LB_GETCOUNT, 0, 0));
  return HIWORD(hit) != 0 || row >= count ? -1 : row;
}

// Every click on a row reports it, also a second click on the selected row
// (which LBN_SELCHANGE would not).
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  Control* c = Lookup(hwnd);
  if (!c) return ::DefSubclassProc(hwnd, msg, wp, lp);
  if (msg == WM_LBUTTONDOWN) c->left_pressed = true;
  if (msg != WM_LBUTTONUP) return ::DefSubclassProc(hwnd, msg, wp, lp);
  const LRESULT r = ::DefSubclassProc(hwnd, msg, wp, lp);
  if (c->left_pressed) {
    c->left_pressed = false;
    const int row = ListBoxRowAt(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    if (row >= 0 && c->On().select) c->On().select(row);
  }
  return r;
}

// A group box paints only its frame and caption, and the page it stands on
// leaves its inside to it (the page clips its children): its inside gets the
// page colour here, or it would keep what was on the screen before.
LRESULT CALLBACK GroupProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg != WM_ERASEBKGND) return ::DefSubclassProc(hwnd, msg, wp, lp);
  RECT r{};
  ::GetClientRect(hwnd, &r);
  ::FillRect(reinterpret_cast<HDC>(wp), &r, g_page_brush);
  return 1;
}

// --- what children report ----------------------------------------------------

void OnEditChanged(Control& c) {
  ShowDimText(*g_controls, c);
  const ControlEvents& on = c.On();
  if (c.core_writes == 0 && on.edited) on.edited(WindowText(c.hwnd));
}

bool OnCommand(WPARAM wp, LPARAM lp) {
  Control* c = Lookup(reinterpret_cast<HWND>(lp));
  if (!c) return false;
  const ControlEvents& on = c->On();
  const UINT code = HIWORD(wp);
  switch (c->kind) {
    case ControlKind::kButton:
      if (code == BN_CLICKED && on.click) on.click();
      break;
    case ControlKind::kCheckBox:
      if (code == BN_CLICKED && on.checked) on.checked(::SendMessageA(c->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED);
      break;
    case ControlKind::kComboBox:
      if (code == CBN_SELCHANGE && on.select) on.select(SelectedRow(*c));
      break;
    case ControlKind::kEdit:
    case ControlKind::kTextBox:
      if (code == EN_SETFOCUS && on.focus) on.focus();
      if (code == EN_CHANGE) OnEditChanged(*c);
      break;
    default:
      break;
  }
  return true;
}

bool OnNotify(LPARAM lp) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
  Control* c = Lookup(hdr->hwndFrom);
  if (!c || c->kind != ControlKind::kListView) return false;
  const ControlEvents& on = c->On();
  if (hdr->code == NM_CLICK && on.click) {
    on.click();
  } else if (hdr->code == NM_RCLICK && on.context) {
    // The menu acts on the row clicked: select it (or none) first.
    SelectRow(*c, reinterpret_cast<const NMITEMACTIVATE*>(lp)->iItem);
    on.context();
  }
  return true;
}

bool OnContextMenu(WPARAM wp, LPARAM lp) {
  Control* c = Lookup(reinterpret_cast<HWND>(wp));
  // A list view has reported its right click as NM_RCLICK already.
  if (!c || c->kind == ControlKind::kListView || !c->On().context) return false;
  if (c->kind == ControlKind::kListBox && lp != -1) {
    // The menu acts on the row under the pointer, not the one selected before.
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ::ScreenToClient(c->hwnd, &p);
    SelectRow(*c, ListBoxRowAt(c->hwnd, p));
  }
  c->On().context();
  return true;
}

bool OnSetCursor(WPARAM wp, LPARAM lp) {
  Control* c = Lookup(reinterpret_cast<HWND>(wp));
  if (!c || !c->HandCursor() || LOWORD(lp) != HTCLIENT) return false;
  ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
  return true;
}

bool OnControlColour(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  Control* c = Lookup(reinterpret_cast<HWND>(lp));
  if (!c) return false;
  HDC dc = reinterpret_cast<HDC>(wp);
  const bool is_edit = c->kind == ControlKind::kEdit || c->kind == ControlKind::kTextBox;
  if (c->has_text_colour) ::SetTextColor(dc, c->text_colour);
  if (c->has_fill) {
    ::SetBkColor(dc, c->fill);
    *result = reinterpret_cast<LRESULT>(c->brush);
    return true;
  }
  if (msg == WM_CTLCOLORSTATIC && c->kind == ControlKind::kGroup) {
    // A group box only frames: its inside is the page, painted already.
    ::SetBkColor(dc, kPageColour);
    *result = reinterpret_cast<LRESULT>(::GetStockObject(HOLLOW_BRUSH));
    return true;
  }
  if (msg == WM_CTLCOLORSTATIC && !is_edit) {
    ::SetBkColor(dc, kPageColour);
    *result = reinterpret_cast<LRESULT>(g_page_brush);
    return true;
  }
  if (c->has_text_colour) {
    const int face = msg == WM_CTLCOLORSTATIC ? COLOR_BTNFACE : COLOR_WINDOW;
    ::SetBkColor(dc, ::GetSysColor(face));
    *result = reinterpret_cast<LRESULT>(::GetSysColorBrush(face));
    return true;
  }
  return false;
}

// --- making controls ---------------------------------------------------------

// Where a control goes at the current DPI. The height given a combo box is
// the closed box; the list drops below it.
Rect PlacedRect(const Control& c) {
  Rect at = Scaled(c.place);
  if (c.kind == ControlKind::kComboBox) at.h += Scaled(200);
  return at;
}

// A closed drop-down list as tall as described (the height of the buttons
// beside it), whatever its font: its selection field is sized to fit.
void FitComboHeight(const Control& c) {
  // Corrected by what the box then measures: systems differ in what the
  // field's height counts (Wine's reading is 2 more than what was set).
  const int want = Scaled(c.place.h);
  int field = static_cast<int>(::SendMessageA(c.hwnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  for (int attempt = 0; attempt < 4 && field > 0; ++attempt) {
    RECT r{};
    ::GetWindowRect(c.hwnd, &r);
    const int have = r.bottom - r.top;
    if (have == want || field + want - have <= 0) return;
    field += want - have;
    ::SendMessageA(c.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
}

struct WindowClass {
  DWORD ex_style;
  const char* name;
  DWORD style;
};

WindowClass ClassFor(const ControlSpec& s) {
  switch (s.kind) {
    case ControlKind::kPageControl:
    case ControlKind::kPage:
      return {WS_EX_CONTROLPARENT, kPanelClass, WS_CLIPCHILDREN};
    case ControlKind::kGroup:
      return {0, "BUTTON", BS_GROUPBOX};
    case ControlKind::kButton:
      return {0, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP};
    case ControlKind::kCheckBox:
      return {0, "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP};
    case ControlKind::kEdit:
      return {WS_EX_CLIENTEDGE, "EDIT",
              static_cast<DWORD>(ES_AUTOHSCROLL | WS_TABSTOP | (s.read_only ? ES_READONLY : 0))};
    case ControlKind::kTextBox:
      // A read-only box keeps showing what the core selected while another control has the focus.
      return {WS_EX_CLIENTEDGE, "EDIT",
              static_cast<DWORD>(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN | WS_TABSTOP |
                                 (s.read_only ? ES_READONLY | ES_NOHIDESEL : 0) |
                                 (s.unwrapped ? ES_AUTOHSCROLL | WS_HSCROLL : 0))};
    case ControlKind::kChart:
      return {0, kChartClass, 0};
    case ControlKind::kLineView:
      return {WS_EX_CLIENTEDGE, kLineViewClass, WS_VSCROLL | WS_HSCROLL | WS_TABSTOP};
    case ControlKind::kComboBox:
      return {0, "COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP};
    case ControlKind::kListBox:
      return {WS_EX_CLIENTEDGE, "LISTBOX", LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | WS_TABSTOP};
    case ControlKind::kListView:
      return {WS_EX_CLIENTEDGE, WC_LISTVIEWA, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP};
    case ControlKind::kLabel:
    case ControlKind::kWindow:
    case ControlKind::kMenu:
      break;
  }
  return {0, kLabelClass, 0};
}

HWND CreateChild(Controls& controls, const WindowClass& wc, const std::string& text, DWORD extra_style, const Rect& at,
                 HWND parent) {
  const int id = controls.NextId();
  return ::CreateWindowExA(wc.ex_style, wc.name, text.c_str(), wc.style | extra_style | WS_CHILD | WS_CLIPSIBLINGS,
                           at.x, at.y, at.w, at.h, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           ::GetModuleHandleA(nullptr), nullptr);
}

void AddColumns(HWND list, const std::vector<ListColumn>& columns) {
  int index = 0;
  for (const ListColumn& column : columns) {
    std::string header = column.header;
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.cx = Scaled(column.width);
    col.pszText = header.data();
    col.iSubItem = index;
    ::SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col));
    ++index;
  }
}

// What a kind needs beyond its window: subclass, content, rows, columns.
void Furnish(Controls& controls, Control& c) {
  const ControlSpec& s = *c.spec;
  HWND h = c.hwnd;
  switch (s.kind) {
    case ControlKind::kEdit:
      c.placeholder = s.placeholder;
      ::SetWindowSubclass(h, EditProc, 1, 0);
      // Its client area again, now that the subclass centres it.
      ::SetWindowPos(h, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      break;
    case ControlKind::kTextBox: {
      c.placeholder = s.placeholder;
      ::SetWindowSubclass(h, EditProc, 1, 0);
      ::SendMessageA(h, EM_SETLIMITTEXT, 0, 0);  // the core keeps its own limit
      const std::string shown = ToEditLineBreaks(s.caption);
      ++c.core_writes;
      ::SetWindowTextA(h, shown.c_str());
      --c.core_writes;
      break;
    }
    case ControlKind::kGroup:
      ::SetWindowSubclass(h, GroupProc, 1, 0);
      break;
    case ControlKind::kComboBox:
      FillItems(c, s.items);
      if (!s.items.empty()) SelectRow(c, 0);
      FitComboHeight(c);
      break;
    case ControlKind::kListBox:
      ::SetWindowSubclass(h, ListBoxProc, 1, 0);
      FillItems(c, s.items);
      break;
    case ControlKind::kListView:
      ::SendMessageA(h, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
                     LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
      AddColumns(h, s.columns);
      FillItems(c, s.items);
      break;
    case ControlKind::kPage:
      // The first page of the page control shows at start.
      if (Control* pages = controls.FindHwnd(::GetParent(h)); pages && pages->kind == ControlKind::kPageControl) {
        if (pages->pages.empty()) {
          ::ShowWindow(h, SW_SHOWNA);
          pages->current_page = 0;
        } else {
          ::ShowWindow(h, SW_HIDE);
        }
        pages->pages.push_back(h);
      }
      break;
    default:
      break;
  }
}

void ApplyLook(Controls& controls, Control& c) {
  const ControlSpec& s = *c.spec;
  const style::Look look = style::LookOf(s.role);
  c.font = GetFont(look.font);
  ::SendMessageA(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), FALSE);
  if (look.fill) controls.SetFill(c, ToColorRef(*look.fill));
  if (look.text) controls.SetTextColour(c, ToColorRef(*look.text));
  if (s.kind == ControlKind::kLineView) {
    SetLineViewColours(c.hwnd, look.text ? ToColorRef(*look.text) : kBlack,
                       look.fill ? ToColorRef(*look.fill) : ::GetSysColor(COLOR_WINDOW));
  }
  c.label_format = LabelFormat(s);
  ShowDimText(controls, c);
}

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

void FillListView(HWND h, const std::vector<std::string>& rows) {
  ::SendMessageA(h, LVM_DELETEALLITEMS, 0, 0);
  const int columns = ListViewColumns(h);
  int row = 0;
  for (const std::string& line : rows) {
    std::vector<std::string> cells = SplitTabs(line);
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = row++;
    item.pszText = cells[0].data();
    const int at = static_cast<int>(::SendMessageA(h, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    for (int col = 1; col < static_cast<int>(cells.size()) && col < columns; ++col) {
      LVITEMA sub{};
      sub.iSubItem = col;
      sub.pszText = cells[static_cast<std::size_t>(col)].data();
      ::SendMessageA(h, LVM_SETITEMTEXTA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
    }
  }
}

std::vector<std::string> ReadListView(HWND h) {
  std::vector<std::string> out;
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
  return out;
}

}  // namespace

void SetActiveControls(Controls* controls) { g_controls = controls; }
Controls* ActiveControls() { return g_controls; }

HFONT GetFont(const style::Font& font) {
  struct Made {
    style::Font font;
    int dpi;
    HFONT h;
  };
  static std::vector<Made> made;  // GUI thread
  for (const Made& m : made) {
    if (m.font == font && m.dpi == g_dpi) return m.h;
  }
  HFONT h = MakeFont(Scaled(font.px > 0 ? font.px : kNormalTextPx), font.weight, font.underline);
  made.push_back({font, g_dpi, h});
  return h;
}

int CurrentDpi() { return g_dpi; }
void SetCurrentDpi(int dpi) { g_dpi = dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI; }
int Scaled(int px) { return ::MulDiv(px, g_dpi, USER_DEFAULT_SCREEN_DPI); }
Rect Scaled(const Rect& r) { return Rect{Scaled(r.x), Scaled(r.y), Scaled(r.w), Scaled(r.h)}; }

int QueryDpi(HWND hwnd) {
  // Looked up at run time: Windows 7 and 8 have no GetDpiForWindow.
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto get_dpi_for_window = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
  if (get_dpi_for_window && hwnd) {
    if (const UINT dpi = get_dpi_for_window(hwnd); dpi > 0) return static_cast<int>(dpi);
  }
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

void ApplyDpi(Controls& controls, int dpi) {
  if (dpi == g_dpi) return;
  SetCurrentDpi(dpi);
  for (const auto& owned : controls.All()) {
    Control& c = *owned;
    if (!c.spec || c.kind == ControlKind::kWindow || !::IsWindow(c.hwnd)) continue;
    c.font = GetFont(style::LookOf(c.spec->role).font);
    ::SendMessageA(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), FALSE);
    const Rect at = PlacedRect(c);
    ::SetWindowPos(c.hwnd, nullptr, at.x, at.y, at.w, at.h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (c.kind == ControlKind::kComboBox) FitComboHeight(c);
    ::InvalidateRect(c.hwnd, nullptr, TRUE);
  }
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
  wc.lpfnWndProc = ChartProc;
  wc.lpszClassName = kChartClass;
  ::RegisterClassA(&wc);
  RegisterLineViewClass();
}

bool DispatchChildMessage(HWND parent, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  (void)parent;
  if (!g_controls) return false;
  *result = 0;
  switch (msg) {
    case WM_COMMAND:
      return OnCommand(wp, lp);
    case WM_NOTIFY:
      return OnNotify(lp);
    case WM_CONTEXTMENU:
      return OnContextMenu(wp, lp);
    case WM_SETCURSOR:
      if (!OnSetCursor(wp, lp)) return false;
      *result = TRUE;
      return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      return OnControlColour(msg, wp, lp, result);
    default:
      return false;
  }
}

HWND MakeControl(Controls& controls, const ControlSpec& spec, HWND parent, const Rect& place) {
  const WindowClass wc = ClassFor(spec);
  Control placed;
  placed.kind = spec.kind;
  placed.place = place;
  const Rect at = PlacedRect(placed);
  // A text box gets its content with Windows line breaks, once it is known.
  const std::string text = spec.kind == ControlKind::kTextBox || spec.kind == ControlKind::kComboBox ||
                                   spec.kind == ControlKind::kListBox || spec.kind == ControlKind::kListView
                               ? std::string()
                               : spec.caption;
  const DWORD state = (spec.visible ? WS_VISIBLE : 0) | (spec.enabled ? 0 : WS_DISABLED);
  HWND hwnd = CreateChild(controls, wc, text, state, at, parent);
  if (!hwnd) return nullptr;
  Control& c = controls.Add(spec.id, hwnd, spec.kind, &spec);
  c.place = place;
  ApplyLook(controls, c);
  Furnish(controls, c);
  ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return hwnd;
}

HWND MakeOwnLabel(Controls& controls, HWND parent, ControlId name, const Rect& place, const style::Font& font) {
  HWND hwnd = CreateChild(controls, {0, kLabelClass, WS_VISIBLE}, "", 0, Scaled(place), parent);
  if (!hwnd) return nullptr;
  Control& c = controls.Add(name, hwnd, ControlKind::kLabel, nullptr);
  c.place = place;
  c.font = GetFont(font);
  return hwnd;
}

void FillItems(const Control& c, const std::vector<std::string>& items) {
  HWND h = c.hwnd;
  switch (c.kind) {
    case ControlKind::kListBox:
      ::SendMessageA(h, WM_SETREDRAW, FALSE, 0);
      ::SendMessageA(h, LB_RESETCONTENT, 0, 0);
      for (const std::string& item : items) ::SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
      ::SendMessageA(h, WM_SETREDRAW, TRUE, 0);
      ::InvalidateRect(h, nullptr, TRUE);
      break;
    case ControlKind::kComboBox:
      ::SendMessageA(h, CB_RESETCONTENT, 0, 0);
      for (const std::string& item : items) ::SendMessageA(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
      break;
    case ControlKind::kListView:
      FillListView(h, items);
      break;
    default:
      break;
  }
}

std::vector<std::string> ReadItems(const Control& c) {
  std::vector<std::string> out;
  HWND h = c.hwnd;
  if (c.kind == ControlKind::kListBox) {
    const int n = static_cast<int>(::SendMessageA(h, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) out.push_back(ListBoxItem(h, i, LB_GETTEXTLEN, LB_GETTEXT));
  } else if (c.kind == ControlKind::kComboBox) {
    const int n = static_cast<int>(::SendMessageA(h, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) out.push_back(ListBoxItem(h, i, CB_GETLBTEXTLEN, CB_GETLBTEXT));
  } else if (c.kind == ControlKind::kListView) {
    out = ReadListView(h);
  }
  return out;
}

void SelectRow(const Control& c, int row) {
  HWND h = c.hwnd;
  switch (c.kind) {
    case ControlKind::kComboBox:
      ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
      break;
    case ControlKind::kListBox:
      ::SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
      break;
    case ControlKind::kListView: {
      LVITEMA item{};
      item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      item.state = 0;
      ::SendMessageA(h, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
      if (row >= 0) {
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageA(h, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
      }
      break;
    }
    default:
      break;
  }
}

int SelectedRow(const Control& c) {
  HWND h = c.hwnd;
  switch (c.kind) {
    case ControlKind::kComboBox:
      return static_cast<int>(::SendMessageA(h, CB_GETCURSEL, 0, 0));
    case ControlKind::kListBox:
      return static_cast<int>(::SendMessageA(h, LB_GETCURSEL, 0, 0));
    case ControlKind::kListView:
      return static_cast<int>(::SendMessageA(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    default:
      return -1;
  }
}

void StartDrag(HWND hwnd) {
  HWND top = ::GetAncestor(hwnd, GA_ROOT);
  ::ReleaseCapture();
  ::SendMessageA(top, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

}  // namespace vestrant::win
