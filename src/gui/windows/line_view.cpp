#include "gui/windows/line_view.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "gui/windows/widgets.h"

namespace vestrant::win {

namespace {

// Of a longer line only this many bytes are drawn: the rest lies far beyond
// the right edge.
constexpr std::size_t kDrawnBytes = 8192;
// The text's margin and a sideways step, in pixels at 96 DPI.
constexpr int kMarginPx = 4;
constexpr int kSidewaysStepPx = 32;

struct View {
  const LineSource* source = nullptr;
  HFONT font = nullptr;
  COLORREF text = RGB(0, 0, 0);
  COLORREF fill = RGB(255, 255, 255);
  int line_height = 16;
  std::size_t top = 0;  // first line shown
  int left = 0;         // pixels scrolled sideways
  int widest = 0;
  long long selected_line = -1;
  std::size_t selected_column = 0;  // bytes
  std::size_t selected_length = 0;
  // Lines picked with the mouse, for Ctrl+C; -1: none.
  long long picked_from = -1;
  long long picked_to = -1;
};

View* Of(HWND hwnd) { return reinterpret_cast<View*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

std::size_t Count(const View& v) { return v.source ? v.source->LineCount() : 0; }

std::size_t PageLines(HWND hwnd, const View& v) {
  RECT r{};
  ::GetClientRect(hwnd, &r);
  return static_cast<std::size_t>(std::max(1, static_cast<int>(r.bottom - r.top) / v.line_height));
}

std::size_t MaxTop(HWND hwnd, const View& v) {
  const std::size_t count = Count(v), page = PageLines(hwnd, v);
  return count > page ? count - page : 0;
}

void MeasureFont(HWND hwnd, View& v) {
  HDC dc = ::GetDC(hwnd);
  HGDIOBJ old = ::SelectObject(dc, v.font ? v.font : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc, &tm);
  v.line_height = std::max(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading));
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
}

// A scroll bar counts in int: a longer text scrolls in steps of several lines.
int Scale(const View& v) {
  const std::size_t count = Count(v);
  return count > static_cast<std::size_t>(INT_MAX / 2) ? static_cast<int>(count / (INT_MAX / 2) + 1) : 1;
}

void UpdateBars(HWND hwnd, View& v) {
  const int scale = Scale(v);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  si.nMax = static_cast<int>(Count(v) / static_cast<std::size_t>(scale));
  si.nPage = static_cast<UINT>(PageLines(hwnd, v) / static_cast<std::size_t>(scale) + 1);
  si.nPos = static_cast<int>(v.top / static_cast<std::size_t>(scale));
  ::SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  RECT r{};
  ::GetClientRect(hwnd, &r);
  si.nMax = std::max(0, v.widest);
  si.nPage = static_cast<UINT>(r.right - r.left);
  si.nPos = v.left;
  ::SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
}

void ScrollTo(HWND hwnd, View& v, long long top) {
  const long long max = static_cast<long long>(MaxTop(hwnd, v));
  v.top = static_cast<std::size_t>(std::clamp<long long>(top, 0, max));
  UpdateBars(hwnd, v);
  ::InvalidateRect(hwnd, nullptr, FALSE);
}

void ScrollSideways(HWND hwnd, View& v, int left) {
  RECT r{};
  ::GetClientRect(hwnd, &r);
  v.left = std::clamp(left, 0, std::max(0, v.widest - static_cast<int>(r.right - r.left)));
  UpdateBars(hwnd, v);
  ::InvalidateRect(hwnd, nullptr, FALSE);
}

int Width(HDC dc, const std::string& text, std::size_t bytes) {
  SIZE size{};
  const int n = static_cast<int>(std::min(bytes, text.size()));
  if (n > 0) ::GetTextExtentPoint32A(dc, text.data(), n, &size);
  return static_cast<int>(size.cx);
}

// Drawn off screen first, so that lines arriving while a file is read do not flicker.
void Paint(HWND hwnd, HDC target, View& v) {
  RECT r{};
  ::GetClientRect(hwnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  HDC dc = ::CreateCompatibleDC(target);
  HBITMAP bitmap = ::CreateCompatibleBitmap(target, w, h);
  HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
  HBRUSH back = ::CreateSolidBrush(v.fill);
  ::FillRect(dc, &r, back);
  ::DeleteObject(back);
  HGDIOBJ old_font = ::SelectObject(dc, v.font ? v.font : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  int widest = v.widest;
  if (v.source) {
    const std::vector<ShownLine> lines = v.source->Lines(v.top, PageLines(hwnd, v) + 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string text = lines[i].text;
      if (text.size() > kDrawnBytes) text.resize(kDrawnBytes);
      const int y = static_cast<int>(i) * v.line_height;
      const int x = Scaled(kMarginPx) - v.left;
      const long long line = static_cast<long long>(v.top + i);
      const bool picked = v.picked_from >= 0 && line >= std::min(v.picked_from, v.picked_to) &&
                          line <= std::max(v.picked_from, v.picked_to);
      if (picked) {
        RECT row{0, y, w, y + v.line_height};
        ::FillRect(dc, &row, ::GetSysColorBrush(COLOR_HIGHLIGHT));
      }
      ::SetTextColor(dc, picked              ? ::GetSysColor(COLOR_HIGHLIGHTTEXT)
                         : lines[i].coloured ? RGB(lines[i].colour.r, lines[i].colour.g, lines[i].colour.b)
                                             : v.text);
      ::TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
      if (line == v.selected_line && v.selected_length > 0 && v.selected_column < text.size()) {
        const int x0 = Width(dc, text, v.selected_column);
        const int x1 = Width(dc, text, v.selected_column + v.selected_length);
        RECT sel{x + x0, y, x + x1, y + v.line_height};
        ::FillRect(dc, &sel, ::GetSysColorBrush(COLOR_HIGHLIGHT));
        ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
        const std::size_t n = std::min(v.selected_length, text.size() - v.selected_column);
        ::TextOutA(dc, x + x0, y, text.data() + v.selected_column, static_cast<int>(n));
      }
      widest = std::max(widest, Width(dc, text, text.size()) + Scaled(2 * kMarginPx));
    }
  }
  ::BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  ::SelectObject(dc, old_font);
  ::SelectObject(dc, old_bitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  if (widest != v.widest) {
    v.widest = widest;
    UpdateBars(hwnd, v);
  }
}

std::string SelectedText(const View& v) {
  if (v.selected_line < 0 || !v.source) return {};
  const std::vector<ShownLine> lines = v.source->Lines(static_cast<std::size_t>(v.selected_line), 1);
  if (lines.empty() || v.selected_column >= lines[0].text.size()) return {};
  return lines[0].text.substr(v.selected_column, v.selected_length);
}

long long LineAt(const View& v, int y) {
  const long long line = static_cast<long long>(v.top) + std::max(0, y) / v.line_height;
  return std::min(line, static_cast<long long>(Count(v)) - 1);
}

// What Ctrl+C copies: the lines picked, else the match selected.
std::string CopiedText(const View& v) {
  if (v.picked_from < 0 || !v.source) return SelectedText(v);
  const long long first = std::min(v.picked_from, v.picked_to), last = std::max(v.picked_from, v.picked_to);
  std::string out;
  for (const ShownLine& line :
       v.source->Lines(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1))) {
    if (!out.empty()) out += "\r\n";
    out += line.text;
  }
  return out;
}

// What WM_GETTEXT gives: the selection, else every line of a short text (a
// console), else the lines on screen.
std::string ViewText(HWND hwnd, const View& v) {
  if (!v.source) return {};
  if (v.selected_line >= 0) return SelectedText(v);
  const std::size_t count = v.source->LineCount();
  const bool all = count <= 10000;
  std::string out;
  for (const ShownLine& line : v.source->Lines(all ? 0 : v.top, all ? count : PageLines(hwnd, v) + 1)) {
    if (!out.empty()) out += "\r\n";
    out += line.text;
  }
  return out;
}

void OnScroll(HWND hwnd, View& v, int bar, int code) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ::GetScrollInfo(hwnd, bar, &si);
  if (bar == SB_VERT) {
    const long long page = static_cast<long long>(PageLines(hwnd, v));
    const long long top = static_cast<long long>(v.top);
    switch (code) {
      case SB_LINEUP:
        ScrollTo(hwnd, v, top - 1);
        break;
      case SB_LINEDOWN:
        ScrollTo(hwnd, v, top + 1);
        break;
      case SB_PAGEUP:
        ScrollTo(hwnd, v, top - page);
        break;
      case SB_PAGEDOWN:
        ScrollTo(hwnd, v, top + page);
        break;
      case SB_TOP:
        ScrollTo(hwnd, v, 0);
        break;
      case SB_BOTTOM:
        ScrollTo(hwnd, v, LLONG_MAX / 2);
        break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION:
        ScrollTo(hwnd, v, static_cast<long long>(si.nTrackPos) * Scale(v));
        break;
      default:
        break;
    }
    return;
  }
  switch (code) {
    case SB_LINELEFT:
      ScrollSideways(hwnd, v, v.left - Scaled(kSidewaysStepPx));
      break;
    case SB_LINERIGHT:
      ScrollSideways(hwnd, v, v.left + Scaled(kSidewaysStepPx));
      break;
    case SB_PAGELEFT:
      ScrollSideways(hwnd, v, v.left - static_cast<int>(si.nPage));
      break;
    case SB_PAGERIGHT:
      ScrollSideways(hwnd, v, v.left + static_cast<int>(si.nPage));
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      ScrollSideways(hwnd, v, si.nTrackPos);
      break;
    default:
      break;
  }
}

LRESULT CALLBACK LineViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  View* v = Of(hwnd);
  switch (msg) {
    case WM_NCCREATE:
      ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new View));
      break;
    case WM_NCDESTROY:
      delete v;
      ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = ::BeginPaint(hwnd, &ps);
      if (v) Paint(hwnd, dc, *v);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      if (v) Paint(hwnd, reinterpret_cast<HDC>(wp), *v);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFONT:
      if (v) {
        v->font = reinterpret_cast<HFONT>(wp);
        MeasureFont(hwnd, *v);
        UpdateBars(hwnd, *v);
        if (LOWORD(lp)) ::InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_SIZE:
      if (v) ScrollTo(hwnd, *v, static_cast<long long>(v->top));
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (v) OnScroll(hwnd, *v, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wp));
      return 0;
    case WM_MOUSEWHEEL:
      if (v) ScrollTo(hwnd, *v, static_cast<long long>(v->top) - GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA * 3);
      return 0;
    case WM_LBUTTONDOWN:
      ::SetFocus(hwnd);
      if (v && Count(*v) > 0) {
        ::SetCapture(hwnd);
        v->picked_from = v->picked_to = LineAt(*v, GET_Y_LPARAM(lp));
        ::InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (v && ::GetCapture() == hwnd && v->picked_from >= 0) {
        RECT r{};
        ::GetClientRect(hwnd, &r);
        const int y = GET_Y_LPARAM(lp);
        // Past an edge the view scrolls on.
        if (y < 0) ScrollTo(hwnd, *v, static_cast<long long>(v->top) - 1);
        if (y > r.bottom) ScrollTo(hwnd, *v, static_cast<long long>(v->top) + 1);
        v->picked_to = LineAt(*v, std::min(y, static_cast<int>(r.bottom) - 1));
        ::InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (::GetCapture() == hwnd) ::ReleaseCapture();
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      if (!v) return 0;
      switch (wp) {
        case VK_UP:
          OnScroll(hwnd, *v, SB_VERT, SB_LINEUP);
          break;
        case VK_DOWN:
          OnScroll(hwnd, *v, SB_VERT, SB_LINEDOWN);
          break;
        case VK_PRIOR:
          OnScroll(hwnd, *v, SB_VERT, SB_PAGEUP);
          break;
        case VK_NEXT:
          OnScroll(hwnd, *v, SB_VERT, SB_PAGEDOWN);
          break;
        case VK_HOME:
          OnScroll(hwnd, *v, SB_VERT, SB_TOP);
          break;
        case VK_END:
          OnScroll(hwnd, *v, SB_VERT, SB_BOTTOM);
          break;
        case VK_LEFT:
          OnScroll(hwnd, *v, SB_HORZ, SB_LINELEFT);
          break;
        case VK_RIGHT:
          OnScroll(hwnd, *v, SB_HORZ, SB_LINERIGHT);
          break;
        case 'C':
          if (::GetKeyState(VK_CONTROL) < 0) {
            const std::string text = CopiedText(*v);
            if (!text.empty()) SetClipboardText(hwnd, text);
          }
          break;
        default:
          break;
      }
      return 0;
    // Read as an edit box is read.
    case WM_GETTEXTLENGTH:
      return v ? static_cast<LRESULT>(ViewText(hwnd, *v).size()) : 0;
    case WM_GETTEXT: {
      if (!v || wp == 0) return 0;
      const std::string text = ViewText(hwnd, *v);
      const std::size_t n = std::min<std::size_t>(text.size(), wp - 1);
      std::memcpy(reinterpret_cast<char*>(lp), text.data(), n);
      reinterpret_cast<char*>(lp)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case EM_GETLINECOUNT:
      return v ? static_cast<LRESULT>(Count(*v)) : 0;
    case EM_GETFIRSTVISIBLELINE:
      return v ? static_cast<LRESULT>(v->top) : 0;
    case EM_LINEFROMCHAR:
      return v ? static_cast<LRESULT>(v->selected_line) : -1;
    case kLineViewLineHeight:
      return v ? static_cast<LRESULT>(v->line_height) : 0;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterLineViewClass() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = LineViewProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_IBEAM));
  wc.lpszClassName = kLineViewClass;
  ::RegisterClassA(&wc);
}

void SetLineViewColours(HWND view, COLORREF text, COLORREF fill) {
  if (View* v = Of(view)) {
    v->text = text;
    v->fill = fill;
    ::InvalidateRect(view, nullptr, FALSE);
  }
}

void SetLineViewSource(HWND view, const LineSource* source) {
  View* v = Of(view);
  if (!v) return;
  v->source = source;
  v->top = 0;
  v->left = 0;
  v->widest = 0;
  v->selected_line = -1;
  v->picked_from = v->picked_to = -1;
  UpdateBars(view, *v);
  ::InvalidateRect(view, nullptr, FALSE);
}

void LineViewChanged(HWND view, bool follow_end) {
  View* v = Of(view);
  if (!v) return;
  const bool at_end = v->top >= MaxTop(view, *v);
  if (v->selected_line >= static_cast<long long>(Count(*v))) v->selected_line = -1;
  if (std::max(v->picked_from, v->picked_to) >= static_cast<long long>(Count(*v))) v->picked_from = v->picked_to = -1;
  if (Count(*v) == 0) v->widest = 0;
  ScrollTo(view, *v, follow_end && at_end ? LLONG_MAX / 2 : static_cast<long long>(v->top));
}

void LineViewSelect(HWND view, std::size_t line, std::size_t byte_column, std::size_t byte_length) {
  View* v = Of(view);
  if (!v || line >= Count(*v)) return;
  v->selected_line = static_cast<long long>(line);
  v->picked_from = v->picked_to = -1;
  v->selected_column = byte_column;
  v->selected_length = byte_length;
  const std::size_t page = PageLines(view, *v);
  ScrollTo(view, *v, static_cast<long long>(line) - static_cast<long long>(page / 2));
  // The match in sight sideways too.
  if (v->source) {
    const std::vector<ShownLine> lines = v->source->Lines(line, 1);
    if (!lines.empty()) {
      HDC dc = ::GetDC(view);
      HGDIOBJ old = ::SelectObject(dc, v->font ? v->font : ::GetStockObject(DEFAULT_GUI_FONT));
      const int x0 = Width(dc, lines[0].text, std::min(byte_column, kDrawnBytes));
      const int x1 = Width(dc, lines[0].text, std::min(byte_column + byte_length, kDrawnBytes));
      ::SelectObject(dc, old);
      ::ReleaseDC(view, dc);
      RECT r{};
      ::GetClientRect(view, &r);
      v->widest = std::max(v->widest, Scaled(kMarginPx) + x1 + Scaled(kMarginPx));
      if (x0 < v->left || x1 > v->left + static_cast<int>(r.right - r.left)) {
        ScrollSideways(view, *v, x0 - static_cast<int>(r.right - r.left) / 3);
      }
    }
  }
}

}  // namespace vestrant::win
