#include "gui/windows/window_builder.h"

#include <string_view>
#include <utility>

#include "gui/windows/widgets.h"

namespace vestrant::win {

namespace {

// Where the children of a window, page or group box go.
struct Place {
  ControlId id;
  HWND window;
  int dx, dy;
};

LRESULT CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (DispatchChildMessage(hwnd, msg, wp, lp, &result)) return result;
  switch (msg) {
    case WM_COMMAND:
      // Escape and Enter through the dialog manager, not from a control.
      if (lp == 0 && LOWORD(wp) == IDCANCEL) ::PostMessageA(hwnd, WM_CLOSE, 0, 0);
      if (lp == 0 && LOWORD(wp) == IDOK) {
        if (HWND ok = reinterpret_cast<HWND>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA))) {
          ::PostMessageA(ok, BM_CLICK, 0, 0);
        }
      }
      return 0;
    case WM_DPICHANGED: {
      // Its children follow with the main window's; the frame takes the size offered.
      if (ActiveControls()) ApplyDpi(*ActiveControls(), HIWORD(wp));
      const auto* want = reinterpret_cast<const RECT*>(lp);
      ::SetWindowPos(hwnd, nullptr, want->left, want->top, want->right - want->left, want->bottom - want->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE: {
      Control* c = ActiveControls() ? ActiveControls()->FindHwnd(hwnd) : nullptr;
      if (c && c->On().close) {
        c->On().close();
      } else {
        ::DestroyWindow(hwnd);
      }
      return 0;
    }
    default:
      return ::DefWindowProcA(hwnd, msg, wp, lp);
  }
}

void RegisterDialogClass() {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  if (::GetClassInfoA(instance, kDialogClass, &wc)) return;
  wc.lpfnWndProc = DialogProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = ::CreateSolidBrush(kPageColour);
  wc.lpszClassName = kDialogClass;
  ::RegisterClassA(&wc);
}

// The window of a dialog: its rectangle is the inside, centred over the owner.
HWND MakeDialogWindow(const ControlSpec& dialog, HWND owner) {
  RECT frame{0, 0, Scaled(dialog.rect.w), Scaled(dialog.rect.h)};
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const DWORD ex_style = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  ::AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  RECT at{};
  ::GetWindowRect(owner, &at);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  return ::CreateWindowExA(ex_style, kDialogClass, dialog.caption.c_str(), style,
                           at.left + (at.right - at.left - w) / 2, at.top + (at.bottom - at.top - h) / 2, w, h, owner,
                           nullptr, ::GetModuleHandleA(nullptr), nullptr);
}

// The dialog's own message loop, until its window is gone.
void RunModalLoop(HWND dialog) {
  MSG msg{};
  while (::IsWindow(dialog)) {
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the main loop
      break;
    }
    if (!::IsDialogMessageA(dialog, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
}

}  // namespace

std::vector<Control*> BuildChildren(const WindowSpec& spec, Controls& controls, ControlId root, HWND root_window,
                                    DeferredPages* deferred) {
  std::vector<Place> places{{root, root_window, 0, 0}};
  std::vector<Control*> made;
  auto place_of = [&places](ControlId id) -> const Place* {
    for (const Place& p : places) {
      if (p.id == id) return &p;
    }
    return nullptr;
  };
  for (const ControlSpec& s : spec.controls) {
    if (!s.id.name.empty() && s.id == root) continue;
    const Place* parent = place_of(s.parent);
    // Under another window, or a menu or dialog: made when it opens.
    if (!parent || s.kind == ControlKind::kMenu || s.kind == ControlKind::kWindow) continue;
    const Rect at{parent->dx + s.rect.x, parent->dy + s.rect.y, s.rect.w, s.rect.h};
    HWND parent_window = parent->window;
    HWND hwnd = MakeControl(controls, s, parent_window, at);
    if (!hwnd) {
      ReportProgrammingError("cannot make the window of control \"" + std::string(s.id.name) + "\"");
      continue;
    }
    made.push_back(controls.FindHwnd(hwnd));
    if (s.id.name.empty()) continue;
    // A deferred page takes no place: its controls are made when it is first needed.
    const bool later = s.kind == ControlKind::kPage && deferred && deferred->IsDeferred(s.id.name);
    if (s.kind == ControlKind::kGroup) {
      places.push_back({s.id, parent_window, at.x, at.y});
    } else if ((s.kind == ControlKind::kPageControl || s.kind == ControlKind::kPage) && !later) {
      places.push_back({s.id, hwnd, 0, 0});
    }
  }
  return made;
}

void RunDialog(const WindowSpec& spec, Controls& controls, const ControlSpec& dialog, HWND owner) {
  RegisterDialogClass();
  HWND hwnd = MakeDialogWindow(dialog, owner);
  if (!hwnd) return;
  controls.Add(dialog.id, hwnd, ControlKind::kWindow, &dialog);
  // The first button is the one Enter presses, and has the focus.
  HWND default_button = nullptr;
  for (Control* c : BuildChildren(spec, controls, dialog.id, hwnd)) {
    if (c->kind != ControlKind::kButton || default_button) continue;
    default_button = c->hwnd;
    ::SendMessageA(default_button, BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
  }
  ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(default_button));

  if (dialog.modeless) {
    ::ShowWindow(hwnd, SW_SHOW);
    if (default_button) ::SetFocus(default_button);
    if (dialog.on.shown) dialog.on.shown();
    return;
  }
  const bool owner_was_enabled = ::IsWindowEnabled(owner) != FALSE;
  ::EnableWindow(owner, FALSE);
  ::ShowWindow(hwnd, SW_SHOW);
  if (default_button) ::SetFocus(default_button);
  if (dialog.on.shown) dialog.on.shown();
  RunModalLoop(hwnd);
  controls.ForgetDead();
  if (owner_was_enabled) ::EnableWindow(owner, TRUE);
  ::SetForegroundWindow(owner);
}

bool IsModelessDialogMessage(MSG& msg) {
  HWND active = ::GetActiveWindow();
  if (!active) return false;
  char name[64] = {};
  ::GetClassNameA(active, name, sizeof name);
  if (std::string_view(name) != kDialogClass) return false;
  return ::IsDialogMessageA(active, &msg) != FALSE;
}

}  // namespace vestrant::win
