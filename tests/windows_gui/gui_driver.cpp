// Drives vestrant.exe under Wine the way a user would, through window
// messages only: finds the window and its controls by their names (the
// "VestrantName" property), clicks, types and selects, and checks what the
// manager shows and writes. Screenshots of every page (pageN.bmp), the about
// window, both popup menus, the file dialog, the connection window and the
// log viewer go to --shots.
//   gui_driver --manager EXE --run-dir DIR --java STANDIN --shots DIR
#include <winsock2.h>
#include <windows.h>
#include <bcrypt.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// main fills this from the command line before the manager starts, and nothing changes it
// afterwards. The four strings must not be empty, or main stops with the usage text and exit code
// 2.
struct Options {
  std::string manager, run_dir, java, shots;
  // The DPI Wine was set to (its LogPixels value); with --layout-only only
  // the resources, the scaled layout and two screenshots are checked.
  int dpi = 96;
  bool layout_only = false;
};

// Limits of the waits: generous, since Wine on a busy machine can be slow;
// a wait that holds ends as soon as its condition does.
constexpr int kWaitMs = 30000;
constexpr int kLongWaitMs = 60000;  // a process starting or ending

Options g_opt;
// Filled by CreateProcessA in StartManager. The process id picks the manager's windows out of all
// others on the desktop, and the process handle serves to wait for its end, to read its exit code
// and to end it.
PROCESS_INFORMATION g_proc{};
// What the manager wrote to its standard output and error.
CRITICAL_SECTION g_output_lock;
// The reader thread appends to it under g_output_lock, and TestNoUnknownControls copies it under
// the same lock.
std::string g_output;
// Set by the first wait of TestStartUp. While it is null main skips the tests that need the
// window.
HWND g_main = nullptr;
// Raised only by Check. Zero at the end gives exit code 0, anything else exit code 1.
int g_failures = 0;
// g_freq has to be set before MsSince divides by it. g_first_paint stays zero until the reader
// thread has seen the manager's report, so zero means "not seen".
LARGE_INTEGER g_freq{}, g_started{}, g_first_paint{};

// Counter ticks to milliseconds: with 10,000,000 ticks a second, a distance of 25,000,000 ticks
// gives 2500.
double MsSince(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(g_freq.QuadPart);
}

// A failure is counted and the run goes on, so one run reports as much as it can. A test whose
// later steps need the result has to return by itself. The flush keeps the lines written so far if
// the driver is ended from outside.
void Check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  std::fflush(stdout);
  if (!ok) ++g_failures;
}

// The property holds a global atom, which can be read from any process; a pointer to the text
// would mean something only inside the manager. A window without the property gives an empty name.
std::string NameOf(HWND h) {
  const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(::GetPropA(h, "VestrantName")));
  if (atom == 0) return {};
  char buffer[256] = {};
  const UINT n = ::GlobalGetAtomNameA(atom, buffer, sizeof buffer);
  return std::string(buffer, n);
}

DWORD OwnerPid(HWND h) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  return pid;
}

// Keeps the manager's own windows. Message boxes, popup menus and dialogs are top-level windows of
// the same process, which is why FindMessageBox and FindMenu can build on this list. TRUE keeps
// the enumeration going.
BOOL CALLBACK CollectOwn(HWND h, LPARAM lp) {
  if (OwnerPid(h) == g_proc.dwProcessId) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
  return TRUE;
}

BOOL CALLBACK CollectAll(HWND h, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
  return TRUE;
}

std::vector<HWND> TopWindows() {
  std::vector<HWND> out;
  ::EnumWindows(CollectOwn, reinterpret_cast<LPARAM>(&out));
  return out;
}

// EnumChildWindows also descends into children of children, so a control nested inside a page is
// found as well as the page.
std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> out;
  ::EnumChildWindows(parent, CollectAll, reinterpret_cast<LPARAM>(&out));
  return out;
}

// A named control of the manager, in any of its top-level windows.
HWND Find(const std::string& name) {
  // The windows are listed anew on every call, so a handle from a closed dialog is not given out
  // again. Hidden windows match too: a caller that needs the window on the screen has to ask
  // IsWindowVisible as well.
  for (HWND top : TopWindows()) {
    if (NameOf(top) == name) return top;
    for (HWND h : Children(top)) {
      if (NameOf(h) == name) return h;
    }
  }
  return nullptr;
}

std::string ClassOf(HWND h) {
  char buffer[64] = {};
  ::GetClassNameA(h, buffer, sizeof buffer);
  return buffer;
}

// WM_GETTEXT is sent because GetWindowText does not fetch a control's text from another process.
// The size passed counts the closing zero: for "MB" the length is 2, the buffer 3, and the resize
// to the 2 copied characters drops the zero. A manager that hangs gives an empty string after the
// timeout.
std::string Text(HWND h) {
  DWORD_PTR len = 0;
  if (!::SendMessageTimeoutA(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &len)) return {};
  std::string s(len + 1, '\0');
  DWORD_PTR got = 0;
  ::SendMessageTimeoutA(h, WM_GETTEXT, len + 1, reinterpret_cast<LPARAM>(s.data()), SMTO_ABORTIFHUNG, kWaitMs, &got);
  s.resize(got);
  return s;
}

// A control that is missing reads as empty text, like one that has none.
std::string TextOf(const std::string& name) {
  HWND h = Find(name);
  return h ? Text(h) : std::string();
}

// The manager's message boxes (a #32770 dialog): title and texts.
HWND FindMessageBox() {
  for (HWND top : TopWindows()) {
    if (ClassOf(top) == "#32770" && ::IsWindowVisible(top)) return top;
  }
  return nullptr;
}

// Title and static texts in one string, so that a test can look for a part of either and a failed
// check prints the whole box.
std::string BoxText(HWND box) {
  std::string all = Text(box) + " |";
  for (HWND h : Children(box)) {
    if (ClassOf(h) == "Static") all += " " + Text(h);
  }
  return all;
}

// Polls every 50 ms on the driver's own thread. The condition is tried before the clock is read,
// so it is tested at least once. The wait reports a timeout but counts no failure; that is left to
// a Check around it.
bool WaitFor(const std::function<bool()>& ready, int timeout_ms, const std::string& what) {
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  for (;;) {
    if (ready()) return true;
    // A box nobody expects would block the manager, so it is printed and answered with OK. A
    // caller waiting for a box, or for one to close, must have "message box" in its text: "the
    // close message box" leaves the box alone, while "the fade-out" would have it answered.
    if (HWND box = FindMessageBox(); box && what.find("message box") == std::string::npos) {
      std::printf("unexpected message box while waiting for %s: %s\n", what.c_str(), BoxText(box).c_str());
      ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    if (::GetTickCount64() >= deadline) {
      std::printf("timed out waiting for %s\n", what.c_str());
      return false;
    }
    ::Sleep(50);
  }
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Posted and not sent: a click may open a modal box, and a sent message would return only when
// that box is closed, with the driver stuck meanwhile.
void Click(HWND h) { ::PostMessageA(h, BM_CLICK, 0, 0); }
// For the labels, which are not buttons: they get the raw press of the left button at a point just
// inside their corner.
void Press(HWND h) { ::PostMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }

// The system carries the text of WM_SETTEXT into the other process. The call returns once the
// control has taken it, so a message posted afterwards finds the new text.
void SetText(HWND h, const std::string& text) {
  DWORD_PTR r = 0;
  ::SendMessageTimeoutA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, kWaitMs, &r);
}

// As a user's choice: the selection, then the notification to the parent.
void Select(HWND combo, int index) {
  // CB_SETCURSEL changes the selection without telling the parent. The posted CBN_SELCHANGE makes
  // up for that; without it the manager would not learn of the choice.
  DWORD_PTR r = 0;
  ::SendMessageTimeoutA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0, SMTO_ABORTIFHUNG, kWaitMs, &r);
  ::PostMessageA(::GetParent(combo), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

// A control that cannot be found counts as not enabled.
bool Enabled(const std::string& name) {
  HWND h = Find(name);
  return h && ::IsWindowEnabled(h);
}

// The property holds the colour plus one, so that black differs from a missing property, which
// reads as 0. RGB(2, 158, 229) is 15048194 and is stored as 15048195. Without the property the
// result is CLR_INVALID.
COLORREF Fill(const std::string& name) {
  HWND h = Find(name);
  const auto v = h ? reinterpret_cast<ULONG_PTR>(::GetPropA(h, "VestrantFill")) : 0;
  return v == 0 ? CLR_INVALID : static_cast<COLORREF>(v - 1);
}

bool PageShowing(const std::string& page) {
  HWND h = Find(page);
  return h && ::IsWindowVisible(h);
}

// The press is only posted, so the page change has to be waited for. Tests start with this to
// reach their page from wherever the one before left off.
void Navigate(const std::string& label, const std::string& page) {
  Press(Find(label));
  Check(WaitFor([&] { return PageShowing(page); }, kWaitMs, page), "navigation label " + label + " shows " + page);
}

// Shares reading, writing and deleting, so that an open handle here gets in the manager's way as
// little as possible. A missing file gives an empty string, which lets a wait poll for content
// before the file exists.
std::string ReadFileText(const std::string& path) {
  HANDLE f = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  std::string out;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
  ::CloseHandle(f);
  return out;
}

// A part of the screen as it is, into a 24-bit BMP.
void ScreenshotRect(const std::string& file, RECT r) {
  ::Sleep(300);  // lets the page finish painting
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A positive height makes the bitmap bottom-up, which is also the row order of a BMP file, so
  // the pixels can be written just as they lie in memory.
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(mem, dib);
  ::BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  ::GdiFlush();
  // Rows of a bitmap are padded to a multiple of 4 bytes. A width of 1002 needs 3006 bytes, and
  // (3006 + 3) & ~3 makes 3008.
  const DWORD stride = static_cast<DWORD>((w * 3 + 3) & ~3);
  const DWORD image = stride * static_cast<DWORD>(h);
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  // At 24 bits there is no colour table, so the pixels follow the two headers at 14 + 40 = 54. A
  // picture of 1002 x 520 has 3008 * 520 = 1564160 bytes of pixels and a file size of 1564214.
  fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
  fh.bfSize = fh.bfOffBits + image;
  const std::string path = g_opt.shots + "\\" + file;
  HANDLE f = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  bool ok = f != INVALID_HANDLE_VALUE;
  if (ok) {
    DWORD n = 0;
    ok = ::WriteFile(f, &fh, sizeof fh, &n, nullptr) &&
         ::WriteFile(f, &bi.bmiHeader, sizeof bi.bmiHeader, &n, nullptr) && ::WriteFile(f, bits, image, &n, nullptr);
    ::CloseHandle(f);
  }
  ::SelectObject(mem, old);
  ::DeleteObject(dib);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  Check(ok, "screenshot " + path);
}

RECT WindowRect(HWND h) {
  RECT r{};
  ::GetWindowRect(h, &r);
  return r;
}

// The inside of a dialog: without a window manager on the virtual display
// its frame is not drawn, and the frame's place shows what lies below.
RECT ClientRect(HWND h) {
  RECT r{};
  ::GetClientRect(h, &r);
  // GetClientRect counts from the window's own corner, while the screenshot copies from the
  // screen, so both corners are converted.
  POINT top_left{r.left, r.top}, bottom_right{r.right, r.bottom};
  ::ClientToScreen(h, &top_left);
  ::ClientToScreen(h, &bottom_right);
  return RECT{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
}

// The main window as it is on the screen.
void Screenshot(const std::string& file) { ScreenshotRect(file, WindowRect(g_main)); }

// Replaces the file and writes the bytes as given, without touching line ends, which the tests on
// CR LF and LF rely on. A short write counts as a failure.
bool WriteFileText(const std::string& path, const std::string& text) {
  HANDLE f = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  const bool ok = ::WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) && n == text.size();
  ::CloseHandle(f);
  return ok;
}

// The manager's open popup menu.
HWND FindMenu() {
  for (HWND top : TopWindows()) {
    if (ClassOf(top) == "#32768" && ::IsWindowVisible(top)) return top;
  }
  return nullptr;
}

// In the release's last parameter the low bits give a repeat count of 1, and the two top bits say
// that the key was down before and is now going up.
void PostKey(HWND h, UINT vk) {
  ::PostMessageA(h, WM_KEYDOWN, vk, 1);
  ::PostMessageA(h, WM_KEYUP, vk, 0xC0000001);
}

// Entry `index` of the open menu, by the keyboard: the first Down marks the
// first entry (separators are skipped).
void ChooseMenuEntry(HWND menu, int index) {
  // Index 1 takes two Downs, the first onto entry 0 and the second onto entry 1, before Return
  // chooses it.
  for (int i = 0; i <= index; ++i) PostKey(menu, VK_DOWN);
  PostKey(menu, VK_RETURN);
}

// The pointer to a point of a control, then a press and release of a button there.
void ClickAt(HWND h, POINT client, bool right) {
  // The pointer is moved as well, for code that asks the system where it is instead of reading the
  // message. The messages carry the point in the control's own coordinates, SetCursorPos needs it
  // in the screen's.
  POINT screen = client;
  ::ClientToScreen(h, &screen);
  ::SetCursorPos(screen.x, screen.y);
  const LPARAM at = MAKELPARAM(client.x, client.y);
  ::PostMessageA(h, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, at);
  ::PostMessageA(h, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
}

// The main window with the open menu over it.
void ScreenshotMenu(const std::string& file, HWND menu) {
  RECT r = WindowRect(g_main);
  const RECT m = WindowRect(menu);
  // A menu may reach past the edge of the main window, so the picture covers the rectangle around
  // both.
  RECT both{};
  ::UnionRect(&both, &r, &m);
  ScreenshotRect(file, both);
}

// The middle of row `row` of a list box.
POINT ListBoxRow(HWND list, int row) {
  // With rows 16 high, row 1 gives y = 16 + 8 = 24. Counted from the top of the list box, so it
  // holds while the list is not scrolled.
  const int h = static_cast<int>(::SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  return POINT{10, h * row + h / 2};
}

int ListBoxCount(HWND list) { return static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0)); }

// Runs on its own thread, so that the manager does not stall on a full pipe. ReadFile fails when
// the last write end is closed, which ends the loop and the thread.
DWORD WINAPI ReadManagerOutput(LPVOID pipe) {
  std::string seen;
  char buffer[256];
  DWORD got = 0;
  while (::ReadFile(static_cast<HANDLE>(pipe), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    seen.append(buffer, got);
    ::EnterCriticalSection(&g_output_lock);
    g_output.append(buffer, got);
    ::LeaveCriticalSection(&g_output_lock);
    // The whole text seen is searched, not just the last piece, since the word may be split
    // between two reads. The test for zero keeps the time of the first sighting.
    if (g_first_paint.QuadPart == 0 && Contains(seen, "first-paint")) ::QueryPerformanceCounter(&g_first_paint);
  }
  return 0;
}

bool StartManager() {
  // Makes both pipe ends inheritable; the read end is then taken out again, so the manager gets
  // only the write end. The driver closes its own copy of the write end after the launch, as
  // ReadManagerOutput would otherwise not see the pipe end when the manager exits.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!::CreatePipe(&read_end, &write_end, &sa, 0)) return false;
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  ::SetEnvironmentVariableA("VESTRANT_REPORT_FIRST_PAINT", "1");
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write_end;
  si.hStdError = write_end;
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  // Both paths are quoted because they may hold spaces. The line is kept in a string of its own
  // since CreateProcess asks for a buffer it may write to.
  std::string command = "\"" + g_opt.manager + "\" --run-dir \"" + g_opt.run_dir + "\"";
  ::QueryPerformanceCounter(&g_started);
  // The run directory is also the working directory. Handles must be inherited here, or the
  // redirected output would not reach the pipe.
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, g_opt.run_dir.c_str(), &si,
                        &g_proc)) {
    std::printf("cannot start %s: error %lu\n", command.c_str(), ::GetLastError());
    return false;
  }
  ::CloseHandle(write_end);
  ::CreateThread(nullptr, 0, ReadManagerOutput, read_end, 0, nullptr);
  return true;
}

// 0 also stands for a window that has no attributes yet or that no longer exists, so "less than
// 255" covers those cases too.
BYTE Alpha() {
  BYTE alpha = 0;
  DWORD flags = 0;
  COLORREF key = 0;
  // A layered window without attributes yet is not drawn at all.
  if (!::GetLayeredWindowAttributes(g_main, &key, &alpha, &flags) || !(flags & LWA_ALPHA)) return 0;
  return alpha;
}

void TestStartUp() {
  // The window exists, invisible, while its pages are built: it counts once shown.
  Check(WaitFor([] { return (g_main = Find("主窗口")) != nullptr && ::IsWindowVisible(g_main); }, kLongWaitMs,
                "the main window"),
        "main window found and shown");
  if (!g_main) return;
  RECT r{};
  ::GetWindowRect(g_main, &r);
  // MulDiv rounds to the nearest pixel: at 144 DPI the window is 1503 x 780, and at 120 DPI the
  // width of 1252.5 becomes 1253.
  const int want_w = ::MulDiv(1002, g_opt.dpi, 96), want_h = ::MulDiv(520, g_opt.dpi, 96);
  Check(r.left == 50 && r.top == 50 && r.right - r.left == want_w && r.bottom - r.top == want_h,
        "main window " + std::to_string(want_w) + " x " + std::to_string(want_h) + " at 50,50 (" +
            std::to_string(g_opt.dpi) + " DPI): " + std::to_string(r.right - r.left) + " x " +
            std::to_string(r.bottom - r.top));
  Check((::GetWindowLongA(g_main, GWL_EXSTYLE) & WS_EX_LAYERED) != 0, "main window is layered");
  // While it fades in it takes no input.
  bool refused_while_fading = true;
  // Only printed and not checked, since the fade may be over before the first look at the window.
  bool saw_fading = false;
  WaitFor(
      [&] {
        const BYTE a = Alpha();
        const bool enabled = ::IsWindowEnabled(g_main);
        if (a < 255) {
          saw_fading = true;
          if (enabled) refused_while_fading = false;
        }
        return a == 255 && enabled;
      },
      kWaitMs, "the fade-in");
  std::printf("fade-in observed part-transparent: %s\n", saw_fading ? "yes" : "no");
  Check(Alpha() == 255 && ::IsWindowEnabled(g_main), "fade-in ends opaque and enabled");
  Check(refused_while_fading, "input refused while the window is not yet opaque");
  Check(PageShowing("首页页") && !PageShowing("控制台页"), "start-up on page 0");
  Check(Fill("首页") == RGB(2, 158, 229) && Fill("控制台") == RGB(255, 255, 255), "首页 has the current-page colour");
  // The label under the pointer shows the hover colour; the window's own surface clears it.
  ::PostMessageA(Find("控制台"), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  Check(WaitFor([] { return Fill("控制台") == RGB(70, 180, 230); }, kWaitMs, "the hover colour"),
        "控制台 under the pointer shows the hover colour");
  ::PostMessageA(Find("背景标签"), WM_MOUSEMOVE, 0, MAKELPARAM(500, 500));
  Check(WaitFor([] { return Fill("控制台") == RGB(255, 255, 255); }, kWaitMs, "the hover colour to clear"),
        "moving onto the window's background clears the hover colour");
  Check(Fill("首页") == RGB(2, 158, 229), "首页 keeps the current-page colour");
  HWND list = Find("超级列表框1");
  // Among the list-view messages only those without a buffer are used in this driver: the system
  // does not carry the buffers of the others across processes. The header's window handle is valid
  // here as well.
  HWND header = list ? reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0)) : nullptr;
  Check(header && ::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0) == 5, "task list view has five columns");
  // Lines that start with "figure:" are measurements for whoever reads the output. They do not
  // decide the result.
  if (g_first_paint.QuadPart != 0) std::printf("figure: first-paint-ms %.0f\n", MsSince(g_started, g_first_paint));
  ::Sleep(1500);
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  if (::GetProcessMemoryInfo(g_proc.hProcess, &pmc, sizeof pmc)) {
    std::printf("figure: idle-working-set-kb %lu\n", static_cast<unsigned long>(pmc.WorkingSetSize / 1024));
  }
  Screenshot("page0.bmp");
}

// The resources of vestrant.exe: the manifest (common controls 6, per-monitor
// DPI awareness v2, Windows 7 to 11) and the icon.
void TestResources() {
  // Opened as data, the program's resources can be read without any of its code running, so this
  // test needs no started manager.
  HMODULE exe = ::LoadLibraryExA(g_opt.manager.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  Check(exe != nullptr, "vestrant.exe opens as a data file");
  if (!exe) return;
  std::string manifest;
  if (HRSRC res = ::FindResourceA(exe, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {  // RT_MANIFEST
    if (HGLOBAL data = ::LoadResource(exe, res)) {
      // The resource is a run of bytes without a closing zero, so its length has to come from
      // SizeofResource.
      manifest.assign(static_cast<const char*>(::LockResource(data)), ::SizeofResource(exe, res));
    }
  }
  Check(!manifest.empty(), "vestrant.exe holds an application manifest (resource 1 of type 24)");
  Check(Contains(manifest, "Microsoft.Windows.Common-Controls") && Contains(manifest, "version=\"6.0.0.0\""),
        "the manifest asks for common controls version 6");
  Check(Contains(manifest, "PerMonitorV2") && Contains(manifest, "true/pm"),
        "the manifest declares per-monitor DPI awareness v2");
  bool all_os = true;
  for (const char* id : {"35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
                         "1f676c76-80e1-4239-95bb-83d0f6d0da78", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"}) {
    // One missing id is enough to fail the check; a later match does not set the flag back.
    if (!Contains(manifest, id)) all_os = false;
  }
  Check(all_os, "the manifest names Windows 7, 8, 8.1 and 10/11 as supported");
  Check(::FindResourceA(exe, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14)) != nullptr,  // RT_GROUP_ICON
        "vestrant.exe holds an icon");
  ::FreeLibrary(exe);
}

// A control's window and client rectangles in screen pixels.
RECT ScreenRect(HWND h) {
  RECT r{};
  ::GetWindowRect(h, &r);
  return r;
}

// The layout at the DPI: controls at their described size times DPI / 96,
// edit boxes with their line in the middle, the player list as tall as 发送.
void TestScaledLayout() {
  // The same rounding as for the main window: 84 x 28 becomes 105 x 35 at 120 DPI and 126 x 42 at
  // 144.
  auto scaled = [](int px) { return ::MulDiv(px, g_opt.dpi, 96); };
  // Allows one pixel of difference, since edges and sizes may be rounded separately: with 105
  // wanted, 104 to 106 pass.
  auto about = [](int a, int b) { return a - b <= 1 && b - a <= 1; };
  Navigate("控制台", "控制台页");
  HWND send = Find("发送");
  HWND players = Find("组合框1");
  if (send && players) {
    const RECT b = ScreenRect(send), c = ScreenRect(players);
    Check(about(b.right - b.left, scaled(84)) && about(b.bottom - b.top, scaled(28)),
          "发送 is 84 x 28 scaled: " + std::to_string(b.right - b.left) + " x " + std::to_string(b.bottom - b.top));
    // Compared exactly and not with about: the two stand side by side, where a single pixel would
    // show.
    Check(c.bottom - c.top == b.bottom - b.top && c.top == b.top,
          "the player-list drop-down is as tall as 发送: " + std::to_string(c.bottom - c.top) + " and " +
              std::to_string(b.bottom - b.top));
  } else {
    Check(false, "发送 and 组合框1 found");
  }
  // The console's line view: its place and its font follow the DPI too
  // (the view answers WM_USER + 0x100 with its line height).
  if (HWND console = Find("信息EX")) {
    const RECT r = ScreenRect(console);
    Check(about(r.right - r.left, scaled(632)) && about(r.bottom - r.top, scaled(360)),
          "信息EX is 632 x 360 scaled: " + std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top));
    const LRESULT line = ::SendMessageA(console, WM_USER + 0x100, 0, 0);
    // The line height depends on the font, so a range is accepted: 13 to 26 pixels at 96 DPI, and
    // 20 to 40 at 144, where 19.5 rounds up.
    Check(line >= scaled(13) && line <= scaled(13) * 2,
          "信息EX draws its lines in a font scaled from 13 px: a line is " + std::to_string(line) + " px");
  } else {
    Check(false, "信息EX found");
  }
  Navigate("系统设置", "系统设置页");
  if (HWND edit = Find("编辑j")) {
    const RECT w = ScreenRect(edit);
    RECT client{};
    ::GetClientRect(edit, &client);
    POINT origin{0, 0};
    ::ClientToScreen(edit, &origin);
    // The frame around the client area, above and below. A window from 100 to 126 whose client
    // area starts at 105 and is 16 high has 5 above and 126 - 121 = 5 below. More than 2 is asked
    // for, so a thin border alone does not pass.
    const int above = origin.y - w.top;
    const int below = w.bottom - (origin.y + client.bottom);
    Check(about(w.bottom - w.top, scaled(26)), "编辑j is 26 high scaled: " + std::to_string(w.bottom - w.top));
    Check(above - below <= 1 && below - above <= 1 && above > 2,
          "编辑j has its text line in the middle: " + std::to_string(above) + " above, " + std::to_string(below) +
              " below");
  }
  if (HWND save = Find("按钮7")) {
    const RECT r = ScreenRect(save);
    Check(about(r.right - r.left, scaled(120)) && about(r.bottom - r.top, scaled(32)),
          "按钮7 is 120 x 32 scaled: " + std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top));
  }
  Screenshot("settings-dpi" + std::to_string(g_opt.dpi) + ".bmp");
  Navigate("操作控制", "监控控制页");
  // The result is not checked. The wait only makes sure the picture taken below has figures to
  // show.
  WaitFor([] { return Contains(TextOf("剩余内存数值"), "MB"); }, kWaitMs, "the first sample");
  ::Sleep(2500);
  Screenshot("monitor-dpi" + std::to_string(g_opt.dpi) + ".bmp");
}

// The edit box shows LF as CR LF: a file with LF line ends keeps them, an
// unedited one is not written, and 按钮18 removes it again.
void TestArgumentsKeepTheirBytes() {
  const std::string path = g_opt.run_dir + "\\VestrantRun.txt";
  const std::string file = "-Xmx1G\nnogui\n";
  Check(WriteFileText(path, file), "a custom-argument file with LF line ends");
  // Waits for the file's text as well as for the page, so that the next step does not act on a box
  // that is still empty.
  auto open_page = [] {
    Click(Find("按19"));
    return WaitFor([] { return PageShowing("自定义参数页") && Contains(TextOf("参数"), "nogui"); }, kWaitMs,
                   "the custom-argument page with the file");
  };
  auto confirm = [] {
    Click(Find("按钮15"));
    return WaitFor([] { return PageShowing("系统设置页"); }, kWaitMs, "the settings page after 确定");
  };
  // The order of the && matters: the file is compared only after the page was opened and confirmed
  // without an edit.
  Check(open_page() && confirm() && ReadFileText(path) == file, "an unedited file keeps its bytes");
  // A line typed at the end, as the box holds it then (EM_REPLACESEL is not
  // carried across processes).
  if (open_page()) {
    Check(TextOf("参数") == "-Xmx1G\r\nnogui\r\n", "the box shows the file's lines with CR LF");
    // The whole content is set with the new line at its end. After the confirmation the file must
    // read "-Xmx1G\nnogui\n--port 1\n", so each CR LF from the box has to become LF again.
    SetText(Find("参数"), "-Xmx1G\r\nnogui\r\n--port 1\r\n");
  }
  Check(confirm() && ReadFileText(path) == file + "--port 1\n",
        "an edit keeps the file's LF line ends: " + ReadFileText(path));
  // Both clicks are posted to the same thread and handled in this order. 按钮18 can be looked up
  // before its page shows because Find also matches hidden controls.
  Click(Find("按19"));
  Click(Find("按钮18"));
  Check(WaitFor(
            [&] { return ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES && PageShowing("系统设置页"); },
            kWaitMs, "the file removed"),
        "按钮18 removes the custom-argument file");
}

void TestSettingsSave() {
  Navigate("系统设置", "系统设置页");
  Check(Fill("系统设置") == RGB(2, 158, 229) && Fill("首页") == RGB(255, 255, 255),
        "only the pressed label has the current-page colour");
  SetText(Find("编辑j"), g_opt.java);
  SetText(Find("编辑d"), "server.jar");
  SetText(Find("最大内存"), "256");
  SetText(Find("最小内存"), "128");
  // Index 1 must be saved as UTF-8 for the output and index 2 as ANSI for the input. Different
  // choices in the two boxes show if they are mixed up.
  Select(Find("输出编码组合框"), 1);
  Select(Find("输入编码组合框"), 2);
  Click(Find("按钮7"));
  // The file is read once the save is over: an open reader would stand in the
  // way of the atomic replace.
  HWND notice = nullptr;
  const bool shown =
      WaitFor([&] { return (notice = Find("通知窗口")) && ::IsWindowVisible(notice); }, kWaitMs, "the notice");
  const std::string notice_text = TextOf("通知内容");
  Check(shown && Contains(notice_text, "保存正常"), "the save shows the notice window: " + notice_text);
  const std::string saved = ReadFileText(g_opt.run_dir + "\\vestrant.cfg");
  Check(
      Contains(saved, "server.jar") && Contains(saved, g_opt.java) && Contains(saved, "256") && Contains(saved, "128"),
      "settings page saved to vestrant.cfg: jar, java path and both memory sizes");
  Check(Contains(saved, "OutEncoding=UTF-8") && Contains(saved, "InEncoding=ANSI"),
        "the encoding boxes are saved with the page: " + saved);
  Screenshot("page3.bmp");
  // Back to 自动 for the console tests.
  Select(Find("输出编码组合框"), 0);
  Select(Find("输入编码组合框"), 0);
  Click(Find("按钮7"));
  Check(WaitFor(
            [] {
              // This save is waited for in the file itself: the notice of the save before may
              // still be on the screen and would prove nothing.
              const std::string cfg = ReadFileText(g_opt.run_dir + "\\vestrant.cfg");
              return Contains(cfg, "OutEncoding=auto") && Contains(cfg, "InEncoding=auto");
            },
            kWaitMs, "the encodings back to auto"),
        "自动 is saved as auto");

  // The guard settings as the user sets them: typed threshold, chosen action, the box clicked on.
  SetText(Find("警报抵制内存"), "777");
  // The threshold and the action are set before the box is clicked, because that click is what has
  // to store them.
  Select(Find("内存警报组合K"), 1);
  Click(Find("内存警报"));
  Check(WaitFor(
            [] {
              const std::string cfg = ReadFileText(g_opt.run_dir + "\\vestrant.cfg");
              return Contains(cfg, "NeiInt=777") && Contains(cfg, "X=NORes") && Contains(cfg, "Nei=T");
            },
            kWaitMs, "the memory alarm settings"),
        "内存警报 switched on stores the typed threshold and the chosen action");
  // The same click again turns the box off. Leaving it off keeps the alarm out of the tests that
  // run a server later.
  Click(Find("内存警报"));
  Check(WaitFor([] { return Contains(ReadFileText(g_opt.run_dir + "\\vestrant.cfg"), "Nei=F"); }, kWaitMs,
                "the memory alarm off"),
        "内存警报 switched off is stored");

  // Run from here because it starts on the settings page. It ends there too with its file removed,
  // so the next click finds the page as it was.
  TestArgumentsKeepTheirBytes();

  Click(Find("按19"));
  Check(WaitFor([] { return PageShowing("自定义参数页"); }, kWaitMs, "the custom-argument page"),
        "按19 opens the custom-argument page");
  Screenshot("page8.bmp");
  Click(Find("按钮16"));
  Check(WaitFor([] { return PageShowing("系统设置页"); }, kWaitMs, "the settings page"),
        "按钮16 goes back to the settings");
}

void TestAbout() {
  Press(Find("关于"));
  HWND about = nullptr;
  Check(WaitFor([&] { return (about = Find("关于窗口")) != nullptr && ::IsWindowVisible(about); }, kWaitMs,
                "the about window"),
        "关于 opens the about window");
  if (!about) return;
  // A modal window shows from outside only by its owner being disabled.
  Check(!::IsWindowEnabled(g_main), "the about window is modal: the main window takes no input");
  Check(Text(about) == "关于程序" && TextOf("关于确定") == "确定", "the about window's title and button");
  ScreenshotRect("about.bmp", ClientRect(about));
  Click(Find("关于确定"));
  // Both conditions belong together: the window may be gone a moment before or after its owner
  // takes input again, and the next Press needs the main window enabled.
  Check(WaitFor([] { return Find("关于窗口") == nullptr && ::IsWindowEnabled(g_main); }, kWaitMs,
                "the about window to close"),
        "关于确定 closes the about window; the main window takes input again");

  // Opened a second time to cover the other way out, WM_CLOSE, and to show that the first closing
  // left nothing in the way of a new window.
  Press(Find("关于"));
  Check(WaitFor([&] { return (about = Find("关于窗口")) != nullptr; }, kWaitMs, "the about window again"),
        "关于 opens the about window again");
  if (about) ::PostMessageA(about, WM_CLOSE, 0, 0);
  Check(WaitFor([] { return Find("关于窗口") == nullptr && ::IsWindowEnabled(g_main); }, kWaitMs,
                "the about window to close"),
        "the about window's close box closes it");
}

// The pages the other tests do not pass through, with the resource list's clicks.
void TestOtherPages() {
  Navigate("文件配置", "文件配置页");
  // The values come from the server.properties that main wrote before the launch.
  Check(WaitFor([] { return TextOf("编辑框_端口") == "25566" && TextOf("编辑框_人数上限") == "12"; }, kWaitMs,
                "the properties"),
        "the properties page shows server.properties: port 25566, 12 players");
  Screenshot("page2.bmp");

  Navigate("资源下载", "资源下载页");
  HWND links = Find("资源列表");
  Check(links && ListBoxCount(links) == 2, "资源列表 lists the two links of vestrant.cfg");
  // Addresses the manager refuses to open: the refusal shows that the click arrived.
  for (int i = 0; links && i < 2; ++i) {
    // The second round clicks the row that is already selected, so what counts has to be the click
    // and not a change of the selection.
    ClickAt(links, ListBoxRow(links, 0), false);
    HWND box = nullptr;
    const bool shown = WaitFor([&] { return (box = FindMessageBox()) != nullptr; }, kWaitMs, "the link's message box");
    const std::string text = box ? BoxText(box) : std::string();
    Check(shown && Contains(text, "ftp://127.0.0.1/first"),
          std::string(i == 0 ? "a click" : "a second click") + " on the first link reaches the core: " + text);
    if (box) ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    // The box must be gone before the next round, or FindMessageBox would find the old one and
    // pass without a new click having worked.
    WaitFor([] { return FindMessageBox() == nullptr; }, kWaitMs, "the message box to close");
  }
  Screenshot("page4.bmp");

  Navigate("意见反馈", "意见反馈页");
  Screenshot("page5.bmp");

  // The monitor pings the configured host; never one outside this machine.
  if (Contains(ReadFileText(g_opt.run_dir + "\\vestrant.cfg"), "PingHost=127.0.0.1")) {
    Navigate("操作控制", "监控控制页");
    Screenshot("page6.bmp");
  } else {
    Check(false, "vestrant.cfg keeps PingHost=127.0.0.1; the monitor page is left out");
  }
}

// While it is there the stand-in answers "vestrantplayerlist" as the
// companion plugin would, with its text in the plugin's file. It is staged
// before the launch: the plugin's file written by the test would race the
// manager's first query, and a server that answered that query with
// "Unknown command" has no plugin, so the manager rightly asks with "list".
std::string StagedPlayersFile() { return g_opt.run_dir + "\\standin-players.txt"; }

// The player menu acts on the row right-clicked, not the one selected before.
void TestPlayerMenu() {
  HWND list = Find("列表框1");
  Check(WaitFor([&] { return list && ListBoxCount(list) == 2; }, kWaitMs, "the player list"),
        "列表框1 shows the two players online");
  Check(Contains(TextOf("标签玩家"), "2"), "标签玩家 counts them: " + TextOf("标签玩家"));
  if (!list || ListBoxCount(list) != 2) return;
  Screenshot("page1.bmp");

  ::SendMessageA(list, LB_SETCURSEL, 0, 0);
  // Row 0 was selected just before, and row 1 gets the right click. With the staged players that
  // is alice selected and bob under the pointer, so the later check can tell which row the menu
  // used.
  ClickAt(list, ListBoxRow(list, 1), true);
  HWND menu = nullptr;
  Check(WaitFor([&] { return (menu = FindMenu()) != nullptr; }, kWaitMs, "the player menu"),
        "a right click on 列表框1 opens its menu");
  if (!menu) return;
  ScreenshotMenu("menu-players.bmp", menu);
  // The manager still answers while the menu is open, since the menu's own loop goes on handling
  // messages.
  Check(::SendMessageA(list, LB_GETCURSEL, 0, 0) == 1, "the row under the pointer is selected when the menu opens");
  ChooseMenuEntry(menu, 1);  // 移出服务器
  const std::string log = g_opt.run_dir + "\\standin.log";
  Check(WaitFor([&] { return Contains(ReadFileText(log), "kick bob"); }, kWaitMs, "the kick"),
        "移出服务器 kicks the player right-clicked");
  Check(!Contains(ReadFileText(log), "kick alice"), "the player selected before is left alone");
}

// Pages on 127.0.0.1: the public-IP page, which tells every asker the same
// address, and the files a server publisher serves (set before they are asked).
constexpr char kPublicAddress[] = "203.0.113.7";
SOCKET g_ip_page = INVALID_SOCKET;
// Scheme, host and port without a closing slash, so that paths such as "/manifest.json" can be
// appended. Set by StartIpPage.
std::string g_page_base;
std::map<std::string, std::string> g_pages;  // path → body
CRITICAL_SECTION g_pages_lock;

// Locked because ServeIpPage reads the map from its own thread. StartIpPage must have run first,
// as it sets up the lock. A path set again gets the new body.
void SetPage(const std::string& path, const std::string& body) {
  ::EnterCriticalSection(&g_pages_lock);
  g_pages[path] = body;
  ::LeaveCriticalSection(&g_pages_lock);
}

// Serves one connection after the other, each with one answer and a close. It ends when accept
// fails.
DWORD WINAPI ServeIpPage(LPVOID) {
  for (;;) {
    SOCKET client = ::accept(g_ip_page, nullptr, nullptr);
    if (client == INVALID_SOCKET) return 0;
    std::string request;
    char buffer[1024];
    // The empty line ends the request's header. Nothing is read past it on purpose, since a GET
    // carries no body.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const int got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    // "GET /path HTTP/1.1"
    const std::size_t start = request.find(' ') + 1, end = request.find(' ', start);
    // For "GET /ip HTTP/1.1" start is 4 and end is 7, which gives "/ip". Without a space find
    // returns npos, start wraps to 0 and the path stays empty, which is answered with 404.
    const std::string path = start > 0 && end != std::string::npos ? request.substr(start, end - start) : "";
    // The address stands inside a sentence, so the manager has to pick it out of the text;
    // TestToolWindows expects the bare address in the window.
    std::string body = std::string("您的IP是：") + kPublicAddress, status = "200 OK";
    if (path != "/ip") {
      ::EnterCriticalSection(&g_pages_lock);
      auto it = g_pages.find(path);
      if (it == g_pages.end()) {
        status = "404 Not Found";
        body = "not found";
      } else {
        body = it->second;
      }
      ::LeaveCriticalSection(&g_pages_lock);
    }
    // Built after the body is settled, because Content-Length has to match it byte for byte.
    const std::string response =
        "HTTP/1.1 " + status +
        "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    ::send(client, response.data(), static_cast<int>(response.size()), 0);
    ::shutdown(client, SD_SEND);
    ::closesocket(client);
  }
}

// The page's address, or empty when no socket could listen.
std::string StartIpPage() {
  ::InitializeCriticalSection(&g_pages_lock);
  WSADATA wsa{};
  if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return {};
  g_ip_page = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof addr;
  // The port is left at 0, so the system chooses a free one and getsockname tells which. The steps
  // are joined by ||, so the first that fails stops the rest.
  if (g_ip_page == INVALID_SOCKET || ::bind(g_ip_page, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(g_ip_page, 8) != 0 || ::getsockname(g_ip_page, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return {};
  }
  ::CreateThread(nullptr, 0, ServeIpPage, nullptr, 0, nullptr);
  g_page_base = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  return g_page_base + "/ip";
}

// SHA-1 in hex, through the system's own implementation.
std::string Sha1Hex(const std::string& bytes) {
  BCRYPT_ALG_HANDLE alg = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  unsigned char digest[20] = {};
  std::string hex;
  // The calls return 0 on success. When the provider cannot be opened the result is empty instead
  // of a digest.
  if (::BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA1_ALGORITHM, nullptr, 0) != 0) return hex;
  if (::BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0) == 0) {
    ::BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())), static_cast<ULONG>(bytes.size()),
                     0);
    if (::BCryptFinishHash(hash, digest, sizeof digest, 0) == 0) {
      // The high half of a byte goes first: 0xA9 gives digit 10 and digit 9, so "a9". The 20 bytes
      // make 40 characters.
      for (unsigned char b : digest) {
        const char* digits = "0123456789abcdef";
        hex += digits[b >> 4];
        hex += digits[b & 15];
      }
    }
    ::BCryptDestroyHash(hash);
  }
  ::BCryptCloseAlgorithmProvider(alg, 0);
  return hex;
}

std::string ClipboardText() {
  std::string text;
  // Fails while another program has the clipboard open. The caller polls, so an empty answer just
  // leads to another try.
  if (!::OpenClipboard(nullptr)) return text;
  if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
    if (const char* at = static_cast<const char*>(::GlobalLock(data))) {
      // Copied while the clipboard is open: the memory belongs to the clipboard and must be
      // neither freed here nor used after it is closed.
      text = at;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

// A dialog of the manager, once it is shown.
HWND WaitForDialog(const std::string& name) {
  HWND dialog = nullptr;
  Check(WaitFor([&] { return (dialog = Find(name)) != nullptr && ::IsWindowVisible(dialog); }, kWaitMs, name),
        name + " opens");
  return dialog;
}

// Works for modal and modeless windows alike, since the main window has to be enabled in both
// cases afterwards.
void WaitClosed(const std::string& name) {
  Check(WaitFor([&] { return Find(name) == nullptr && ::IsWindowEnabled(g_main); }, kWaitMs, name + " to close"),
        name + " closes; the main window takes input again");
}

// The common file dialog of 浏览 on the settings page.
void TestFileDialog() {
  Navigate("系统设置", "系统设置页");
  Click(Find("按钮4"));
  HWND dialog = nullptr;
  // Its window class is the message boxes' one: the wait must not answer it.
  const bool shown = WaitFor(
      [&] {
        for (HWND top : TopWindows()) {
          // The title is what tells the file dialog from a message box of the same class.
          if (ClassOf(top) == "#32770" && ::IsWindowVisible(top) && Text(top) == "选择java路径") dialog = top;
        }
        return dialog != nullptr;
      },
      kWaitMs, "the file dialog's message box window");
  Check(shown, "按钮4 opens the file dialog titled 选择java路径");
  if (!dialog) return;
  ::Sleep(700);  // its folder view fills after it shows
  ScreenshotRect("file-dialog.bmp", ClientRect(dialog));
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  // The words "message box" are in this text as well, or WaitFor would press OK in the dialog that
  // is being cancelled.
  Check(WaitFor([&] { return !::IsWindow(dialog) && ::IsWindowEnabled(g_main); }, kWaitMs,
                "the file dialog's message box window to close"),
        "cancel closes the file dialog");
}

// The monitor page's charts, public-IP button and connection window; the
// resources page's folder shortcuts and log viewer.
void TestToolWindows() {
  Navigate("操作控制", "监控控制页");
  const bool sampled = WaitFor([] { return Contains(TextOf("剩余内存数值"), "MB"); }, kWaitMs, "the first sample");
  Check(sampled, "剩余内存数值 shows the sampler's newest figure: " + TextOf("剩余内存数值"));
  // Holds only before TestConsole has started a server, so the order of the calls in main matters
  // here.
  Check(TextOf("服务器CPU数值") == "服务器CPU：--", "服务器CPU数值 shows -- while no server runs");
  Click(Find("公网IP"));
  const bool looked_up = WaitFor([] { return TextOf("公网IP结果") == kPublicAddress; }, kWaitMs, "the public address");
  Check(looked_up, "公网IP shows the page's address: " + TextOf("公网IP结果"));
  ::Sleep(4500);  // a few more samples on the charts
  Screenshot("page6.bmp");

  Click(Find("连接信息"));
  if (HWND dialog = WaitForDialog("连接信息窗口")) {
    // The copy button becoming enabled is taken as the sign that the lookup is over; only then is
    // the address read.
    Check(WaitFor([] { return Enabled("复制公网地址"); }, kWaitMs, "the public endpoint"),
          "the connection window finds the public address");
    Check(TextOf("公网地址") == std::string(kPublicAddress) + ":25566",
          "公网地址 with the server's port: " + TextOf("公网地址"));
    HWND lan = Find("局域网地址列表");
    Check(lan && ListBoxCount(lan) > 0, "局域网地址列表 lists the LAN addresses (or why there are none)");
    Click(Find("复制公网地址"));
    Check(WaitFor([] { return ClipboardText() == std::string(kPublicAddress) + ":25566"; }, kWaitMs, "the clipboard"),
          "复制 puts the public endpoint on the clipboard: " + ClipboardText());
    ScreenshotRect("connection.bmp", ClientRect(dialog));
    Click(Find("关闭连接信息"));
    WaitClosed("连接信息窗口");
  }

  Navigate("资源下载", "资源下载页");
  // No test up to here makes a world folder. TestBackupWindow creates one and therefore has to run
  // later.
  Click(Find("世界目录"));
  HWND box = nullptr;
  Check(WaitFor([&] { return (box = FindMessageBox()) != nullptr; }, kWaitMs, "the missing folder's message box"),
        "世界目录 of a run directory without a world says so");
  if (box) {
    Check(Contains(BoxText(box), "文件夹不存在") && Contains(BoxText(box), "world"), "the box: " + BoxText(box));
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    WaitFor([] { return FindMessageBox() == nullptr; }, kWaitMs, "the message box to close");
  }

  Click(Find("服务器日志"));
  if (HWND dialog = WaitForDialog("服务器日志窗口")) {
    Check(WaitFor([] { return TextOf("日志状态").rfind("latest.log", 0) == 0; }, kWaitMs, "the log to load"),
          "the newest log opens by itself: " + TextOf("日志状态"));
    HWND files = Find("日志文件列表");
    Check(files && ListBoxCount(files) == 1, "日志文件列表 lists logs/latest.log");
    SetText(Find("日志查找框"), "ALICE");
    Click(Find("下一个"));
    Click(Find("下一个"));
    HWND content = Find("日志内容");
    Check(WaitFor([] { return Contains(TextOf("日志状态"), "48"); }, kWaitMs, "the second match"),
          "下一个 twice finds the second match: " + TextOf("日志状态"));
    // The view answers as an edit box: its text is the selection, its line the selected one.
    const auto length = static_cast<std::size_t>(::SendMessageW(content, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    // The buffer has room for the closing zero; cutting it to the count returned leaves just the
    // selected text for the comparison.
    text.resize(static_cast<std::size_t>(
        ::SendMessageW(content, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()))));
    const LRESULT line = ::SendMessageA(content, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0);
    const LRESULT lines = ::SendMessageA(content, EM_GETLINECOUNT, 0, 0);
    const LRESULT top = ::SendMessageA(content, EM_GETFIRSTVISIBLELINE, 0, 0);
    Check(text == L"alice" && line == 47, "the match on line 48 is selected in 日志内容: line " +
                                              std::to_string(line + 1) + ", " + std::to_string(text.size()) +
                                              " characters");
    // The first visible line has to lie between 28 and 47, counted from 0, so that the match is
    // among the 20 lines from there.
    Check(lines == 400 && top <= 47 && top + 20 > 47,
          "日志内容 holds 400 lines and shows the match: " + std::to_string(lines) + " lines, first shown " +
              std::to_string(top + 1));
    Click(Find("上一个"));
    Check(WaitFor([] { return Contains(TextOf("日志状态"), "第 8 行"); }, kWaitMs, "the match before"),
          "上一个 goes back to the match before: " + TextOf("日志状态"));
    ScreenshotRect("log-viewer.bmp", ClientRect(dialog));
    Click(Find("关闭日志"));
    WaitClosed("服务器日志窗口");
  }
}

// Every core lookup named a control of the description.
void TestNoUnknownControls() {
  ::Sleep(300);
  ::EnterCriticalSection(&g_output_lock);
  // Copied under the lock and then searched without it, so that the reader thread is not held up
  // by the printing below.
  const std::string out = g_output;
  ::LeaveCriticalSection(&g_output_lock);
  std::size_t at = 0;
  // Prints the manager's own messages for whoever reads the run. A last line without a line end is
  // printed to the end of the text, and the position then moves to out.size(), where find ends the
  // loop.
  while ((at = out.find("vestrant: ", at)) != std::string::npos) {
    const std::size_t end = out.find('\n', at);
    std::printf("manager: %s\n", out.substr(at, end == std::string::npos ? end : end - at).c_str());
    at = end == std::string::npos ? out.size() : end;
  }
  Check(!Contains(out, "vestrant: control"), "the manager addressed only controls of its window description");
}

void TestConsole() {
  Navigate("控制台", "控制台页");
  Screenshot("page1-idle.bmp");  // before the server runs: the command box shows its grey hint
  Check(WriteFileText(StagedPlayersFile(), "alice||||bob||||"), "the companion plugin's players staged");
  Click(Find("开服"));
  const std::string log = g_opt.run_dir + "\\standin.log";
  Check(WaitFor([] { return Contains(TextOf("信息EX"), "服务器已正常开启"); }, kLongWaitMs, "the server's start-up"),
        "开服 launches the server; 信息EX shows the translated start-up line");
  Check(!Enabled("开服") && Enabled("关服"), "while running: 开服 disabled, 关服 enabled");
  const std::string console = TextOf("信息EX");
  // Reads as "if the original line is there, so is its translation": a console that shows no Done
  // line passes.
  Check(!Contains(console, "Done (0.1s)") || Contains(console, "【已正常启动】"), "the Done line is translated");

  // SetFocus does not reach a window of another process, so the box is told of the focus, and
  // later of the Enter key, by messages.
  HWND box = Find("命令框");
  ::PostMessageA(box, WM_SETFOCUS, 0, 0);
  SetText(box, "say hello-win");
  ::PostMessageA(box, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  Check(WaitFor([] { return Contains(TextOf("信息EX"), "hello-win"); }, kWaitMs, "the say reply"),
        "a command typed and sent with Enter is answered in 信息EX");
  Check(Contains(ReadFileText(log), "say hello-win"), "the server received the command line");
  Check(WaitFor([] { return TextOf("命令框").empty(); }, kWaitMs, "the command box to clear"),
        "命令框 cleared after sending");
  // The box was empty just before, so the text can only come from the command history.
  PostKey(box, VK_UP);
  Check(WaitFor([] { return TextOf("命令框") == "say hello-win"; }, kWaitMs, "the command history"),
        "Up in 命令框 brings back the command sent");
  PostKey(box, VK_ESCAPE);
  Check(WaitFor([] { return TextOf("命令框").empty(); }, kWaitMs, "the command box to clear"), "Escape clears 命令框");
  // Called here because it needs both the running server, which has to receive the kick, and the
  // staged players, which are deleted right after.
  TestPlayerMenu();
  // The later runs have no plugin again.
  ::DeleteFileA(StagedPlayersFile().c_str());

  // The server's own figures on the monitor page while it runs.
  Navigate("操作控制", "监控控制页");
  // The figure exists only while a server process runs, hence the check between start and stop.
  const bool measured =
      WaitFor([] { return Contains(TextOf("服务器内存数值"), "MB"); }, kWaitMs, "the server's memory");
  Check(measured, "服务器内存数值 shows the running server's memory: " + TextOf("服务器内存数值"));
  ::Sleep(4500);
  Screenshot("page6-server.bmp");
  Navigate("控制台", "控制台页");

  Click(Find("关服"));
  Check(WaitFor([] { return Enabled("开服"); }, kLongWaitMs, "the server to stop"),
        "关服 stops the server; 开服 enabled again");
  Check(Contains(ReadFileText(log), "stop"), "the server received \"stop\"");
}

// The manager's message boxes showing now.
int OpenMessageBoxes() {
  int n = 0;
  // Counts the boxes, where FindMessageBox would stop at the first. The conditional applies to the
  // whole && expression.
  for (HWND top : TopWindows()) n += ClassOf(top) == "#32770" && ::IsWindowVisible(top) ? 1 : 0;
  return n;
}

// A relaunch refused while the crash watchdog is armed: the refusal is a
// notice, not a box, and the watchdog tries again by itself; the jar back,
// its next relaunch succeeds with no one pressing anything.
void TestMissingJarWithCrashRestart() {
  const std::string cfg = g_opt.run_dir + "\\vestrant.cfg";
  Navigate("系统设置", "系统设置页");
  HWND restart = Find("重启机制");
  // A click toggles the box, so it is made only when the box is not checked yet.
  if (::SendMessageA(restart, BM_GETCHECK, 0, 0) != BST_CHECKED) Click(restart);
  Check(WaitFor([&] { return Contains(ReadFileText(cfg), "Res=T"); }, kWaitMs, "重启机制 stored"), "重启机制 checked");
  Navigate("控制台", "控制台页");
  Click(Find("开服"));
  // The console may still hold the start-up line of an earlier run, so the enabled 关服 is asked for
  // as well.
  Check(WaitFor([] { return Enabled("关服") && Contains(TextOf("信息EX"), "服务器已正常开启"); }, kLongWaitMs,
                "the server's start-up"),
        "the server runs with the crash watchdog armed");
  // A stop the user asks for stays, past the watchdog's period and its wait.
  Click(Find("关服"));
  Check(WaitFor([] { return Enabled("开服") && !Enabled("关服") && !Enabled("强关"); }, kLongWaitMs,
                "the server to stop"),
        "关服 with 重启机制 on stops it; 关服 and 强关 disabled again");
  ::Sleep(8000);
  Check(Enabled("开服") && !Enabled("关服") && Contains(TextOf("信息EX"), "服务器已关闭。"),
        "8 s later it is still stopped, and 信息EX says so");
  Click(Find("开服"));
  Check(WaitFor([] { return Enabled("关服") && Contains(TextOf("信息EX"), "服务器已正常开启"); }, kLongWaitMs,
                "the server's start-up"),
        "开服 starts it again");
  // The jar goes while it runs; every launch reads the settings again. A
  // server the user stops stays stopped: this one dies unasked.
  ::WritePrivateProfileStringA("Vestrant", "name", "missing.jar", cfg.c_str());
  HWND command = Find("命令框");
  ::PostMessageA(command, WM_SETFOCUS, 0, 0);
  SetText(command, "test-crash");
  ::PostMessageA(command, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  Check(WaitFor([] { return Contains(TextOf("信息EX"), "服务器意外退出（退出代码 3），3 秒后自动重启。"); },
                kLongWaitMs, "the crash's line"),
        "the crash is said in 信息EX with its exit code and the relaunch's wait");
  HWND notice = nullptr;
  // The text is checked along with the window, since a notice from something earlier might still
  // be showing.
  Check(WaitFor(
            [&] {
              return (notice = Find("通知窗口")) && ::IsWindowVisible(notice) &&
                     Contains(TextOf("通知内容"), "missing.jar");
            },
            kLongWaitMs, "the relaunch's notice"),
        "the watchdog's relaunch is refused with a notice naming the jar: " + TextOf("通知内容"));
  Check(Contains(TextOf("信息EX"), "missing.jar"), "and in 信息EX");
  int most = 0;
  // A plain loop with Sleep and not WaitFor, because WaitFor would answer a box by itself and so
  // hide what is counted here. It looks about ten times a second for 10 s and keeps the highest
  // number seen.
  const ULONGLONG until = ::GetTickCount64() + 10000;
  while (::GetTickCount64() < until) {
    most = (std::max)(most, OpenMessageBoxes());
    ::Sleep(100);
  }
  std::printf("figure: message boxes open at once in 10 s of refused relaunches: %d\n", most);
  Check(most == 0, "10 s of refused relaunches: no box");
  // The jar is back: the watchdog's next relaunch succeeds by itself.
  ::WritePrivateProfileStringA("Vestrant", "name", "server.jar", cfg.c_str());
  // Nothing is pressed between putting the jar back and this wait, so the running server is the
  // watchdog's doing.
  Check(WaitFor([] { return Enabled("关服") && !Enabled("开服"); }, kLongWaitMs, "the relaunch"),
        "with the jar back the watchdog relaunches the server");
  Check(OpenMessageBoxes() == 0, "and no box follows");
  Navigate("系统设置", "系统设置页");
  // Switched off again before the final stop, which leaves the later tests without a watchdog. The
  // handle from the start still holds, as changing pages does not destroy the control.
  Click(restart);
  Check(WaitFor([&] { return Contains(ReadFileText(cfg), "Res=F"); }, kWaitMs, "重启机制 off"), "重启机制 unchecked");
  Navigate("控制台", "控制台页");
  Click(Find("关服"));
  Check(WaitFor([] { return Enabled("开服"); }, kLongWaitMs, "the server to stop"), "关服 stops it; no relaunch");
}

void TestTaskEditor() {
  Navigate("计划任务z", "计划任务页");
  Click(Find("按钮12"));
  Check(WaitFor([] { return PageShowing("新建计划任务页"); }, kWaitMs, "the task editor"),
        "按钮12 opens the task editor");
  SetText(Find("任务名字"), "7");
  Select(Find("任务功能"), 0);
  SetText(Find("任务命令"), "say task-win");
  Select(Find("任务属性"), 1);
  // The changed caption shows that the manager has handled the posted choice, so the time typed
  // next belongs to a periodic task.
  Check(WaitFor([] { return Contains(TextOf("T1前标签"), "每隔"); }, kWaitMs, "the periodic captions"),
        "choosing 周期循环任务 changes the time captions");
  SetText(Find("计划任务时间"), "30");
  SetText(Find("任务备注"), "win");
  Screenshot("page9.bmp");
  Click(Find("按钮19"));
  Check(WaitFor([] { return PageShowing("计划任务页"); }, kWaitMs, "the task list"),
        "after saving the task list shows");
  Check(Contains(ReadFileText(g_opt.run_dir + "\\MCtime.cfg"), "say task-win"),
        "a scheduled task saved through the editor lands in MCtime.cfg");
  HWND list = Find("超级列表框1");
  Check(WaitFor([&] { return ::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 1; }, kWaitMs, "the list row"),
        "the task list view shows the new task");
  Screenshot("page7.bmp");

  // The menu of the list, on the row: its second entry opens a blank editor.
  HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
  // The header covers the top of the list, so its height has to be added to reach the first row:
  // with a header 24 high the click lands at y = 30.
  const RECT header_rect = WindowRect(header);
  ClickAt(list, POINT{40, header_rect.bottom - header_rect.top + 6}, true);
  HWND menu = nullptr;
  Check(WaitFor([&] { return (menu = FindMenu()) != nullptr; }, kWaitMs, "the task menu"),
        "a right click on the task list opens its menu");
  if (!menu) return;
  ScreenshotMenu("menu-tasks.bmp", menu);
  // Searching from -1 gives the first selected row, here 0. With nothing selected the answer would
  // be -1.
  Check(::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == 0,
        "the task row under the pointer is selected");
  ChooseMenuEntry(menu, 1);
  Check(WaitFor([] { return PageShowing("新建计划任务页"); }, kWaitMs, "the task editor"),
        "the menu's second entry opens the task editor");
  Click(Find("按钮20"));
  Check(WaitFor([] { return PageShowing("计划任务页"); }, kWaitMs, "the task list"),
        "按钮20 goes back to the task list");
}

void TestCloseQuery() {
  ::PostMessageA(g_main, WM_CLOSE, 0, 0);
  HWND box = nullptr;
  // "message box" in the text matters most here: without it WaitFor would press OK in this box,
  // which closes the manager.
  Check(WaitFor([&] { return (box = FindMessageBox()) != nullptr; }, kWaitMs, "the close message box"),
        "the close query asks first");
  if (!box) return;
  const std::string text = BoxText(box);
  Check(Contains(text, "Vestrant - 退出") && Contains(text, "请在关闭之前确定您的服务器已关闭"),
        "close query box: " + text);
  ::PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
  Check(WaitFor([] { return FindMessageBox() == nullptr; }, kWaitMs, "the message box to close"),
        "cancel closes the box");
  // A message sent to the window is answered once its thread is back in its
  // loop: the close handling is over, and whatever it would have done is done.
  DWORD_PTR r = 0;
  ::SendMessageTimeoutA(g_main, WM_NULL, 0, 0, SMTO_NORMAL, kWaitMs, &r);
  // Asking with a timeout of 0 does not wait; WAIT_TIMEOUT means that the process is still
  // running.
  Check(::WaitForSingleObject(g_proc.hProcess, 0) == WAIT_TIMEOUT && ::IsWindowVisible(g_main) && Alpha() == 255,
        "after cancel the window stays, opaque");

  ::PostMessageA(g_main, WM_CLOSE, 0, 0);
  Check(WaitFor([&] { return (box = FindMessageBox()) != nullptr; }, kWaitMs, "the close message box"),
        "the close query asks again");
  if (!box) return;
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  // The box first: while it closes it would count as an unexpected one.
  Check(WaitFor([] { return FindMessageBox() == nullptr; }, kWaitMs, "the message box to close"), "OK closes the box");
  // The polling may miss the fade itself, so a window that is already hidden counts too, and so
  // does one already gone, for which Alpha gives 0.
  Check(WaitFor([] { return !::IsWindowVisible(g_main) || Alpha() < 255; }, kWaitMs, "the fade-out"),
        "after OK the window fades out");
  const DWORD waited = ::WaitForSingleObject(g_proc.hProcess, kLongWaitMs);
  // Any value but 0 will do: if the exit code cannot be read, the check must not take the start
  // value for success.
  DWORD code = 99;
  ::GetExitCodeProcess(g_proc.hProcess, &code);
  Check(waited == WAIT_OBJECT_0 && code == 0, "after OK the process ends with exit code 0");
}

}  // namespace

// A server from nothing: the download window (modeless) fetches a server from
// the publisher on 127.0.0.1, it becomes the jar, and 开服 starts it.
void TestDownloadServer() {
  const std::string jar = "a server jar from the publisher\r\n";
  // Size and SHA-1 are computed from the jar served, and the manifest below holds the SHA-1 of
  // this text in turn. So the order has to be jar, version, manifest, and a change to one changes
  // what follows it.
  const std::string version =
      "{\"id\":\"1.16.5\",\"javaVersion\":{\"component\":\"x\",\"majorVersion\":8},"
      "\"downloads\":{\"server\":{\"sha1\":\"" +
      Sha1Hex(jar) + "\",\"size\":" + std::to_string(jar.size()) + ",\"url\":\"" + g_page_base +
      "/data/server.jar\"}}}";
  auto entry = [](const std::string& id, const std::string& type, const std::string& url, const std::string& sha1) {
    return "{\"id\":\"" + id + "\",\"type\":\"" + type + "\",\"url\":\"" + url +
           "\",\"time\":\"t\",\"releaseTime\":\"t\",\"sha1\":\"" + sha1 + "\",\"complianceLevel\":1}";
  };
  SetPage("/data/server.jar", jar);
  SetPage("/v/1.16.5.json", version);
  // The snapshot's address is not among the pages set and would be answered with 404. It is there
  // only to be left out of the list.
  SetPage("/manifest.json", "{\"latest\":{\"release\":\"1.16.5\",\"snapshot\":\"20w99a\"},\"versions\":[" +
                                entry("20w99a", "snapshot", g_page_base + "/v/none.json", Sha1Hex("")) + "," +
                                entry("1.16.5", "release", g_page_base + "/v/1.16.5.json", Sha1Hex(version)) + "]}");
  const std::string cfg = g_opt.run_dir + "\\vestrant.cfg";
  ::WritePrivateProfileStringA("VestrantDownload", "VanillaManifest", (g_page_base + "/manifest.json").c_str(),
                               cfg.c_str());

  Navigate("资源下载", "资源下载页");
  Click(Find("下载服务端"));
  HWND dialog = WaitForDialog("下载服务端窗口");
  if (!dialog) return;
  Check(::IsWindowEnabled(g_main) != FALSE, "the download window leaves the main window usable");
  HWND versions = Find("版本");
  Check(WaitFor([&] { return ListBoxCount(versions) == 1; }, kLongWaitMs, "the version list"),
        "版本 lists the release and not the snapshot: " + std::to_string(ListBoxCount(versions)));
  ::SendMessageA(versions, LB_SETCURSEL, 0, 0);
  // Selecting a row by message does not tell the parent, so a real click follows to make the
  // manager notice the choice.
  ClickAt(versions, ListBoxRow(versions, 0), false);
  Check(WaitFor([] { return Enabled("下载"); }, kWaitMs, "下载 to be enabled"), "a chosen version can be downloaded");
  Check(WaitFor([] { return Contains(TextOf("所需Java"), "需要 Java 8"); }, kWaitMs, "the Java line"),
        "the Java line: " + TextOf("所需Java"));
  ScreenshotRect("download.bmp", ClientRect(dialog));
  Click(Find("下载"));
  const std::string done = "下载完成：minecraft_server.1.16.5.jar，已设为服务端文件。";
  Check(WaitFor([&] { return Contains(TextOf("信息EX"), done); }, kLongWaitMs, "the download"),
        "the download ends and 信息EX says so: " + TextOf("下载进度"));
  // Compared byte for byte, CR LF at the end included, so a transfer that alters line ends would
  // fail.
  Check(ReadFileText(g_opt.run_dir + "\\minecraft_server.1.16.5.jar") == jar, "the jar is in the run directory");
  Check(Contains(ReadFileText(cfg), "name=minecraft_server.1.16.5.jar"), "the jar is the server's jar now");
  Click(Find("关闭下载窗口"));
  WaitClosed("下载服务端窗口");

  Navigate("控制台", "控制台页");
  Click(Find("开服"));
  Check(WaitFor([] { return Enabled("关服") && Contains(TextOf("信息EX"), "服务器已正常开启"); }, kLongWaitMs,
                "the server's start-up"),
        "开服 starts the downloaded server");
  Click(Find("关服"));
  Check(WaitFor([] { return Enabled("开服"); }, kLongWaitMs, "the server to stop"), "关服 stops it");
}

// "恢复备份": the archive 立即备份 made is listed; a restore asks with 否 as
// the default, and 是 puts the archived world back
// with the current one moved aside.
void TestBackupWindow() {
  const std::string world = g_opt.run_dir + "\\world";
  ::CreateDirectoryA(world.c_str(), nullptr);
  // The content tells the states apart: "backed up" goes into the archive, and "played on" is
  // written only once the backup is reported as done.
  WriteFileText(world + "\\level.dat", "backed up");
  Navigate("计划任务z", "计划任务页");
  Click(Find("立即备份"));
  Check(WaitFor([] { return Contains(TextOf("信息EX"), "世界备份完成"); }, kLongWaitMs, "the backup"),
        "立即备份 archives the world: " + TextOf("信息EX").substr(0, 400));
  WriteFileText(world + "\\level.dat", "played on");
  Click(Find("恢复备份"));
  HWND dialog = WaitForDialog("备份与恢复窗口");
  if (!dialog) return;
  HWND list = Find("备份列表");
  Check(WaitFor([&] { return ::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 1; }, kWaitMs, "the archive row"),
        "备份列表 lists the archive");
  HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
  const RECT header_rect = WindowRect(header);
  ClickAt(list, POINT{40, header_rect.bottom - header_rect.top + 6}, false);
  Check(WaitFor([&] { return ::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == 0; },
                kWaitMs, "the row to be chosen"),
        "a click chooses the archive");
  ScreenshotRect("backups.bmp", ClientRect(dialog));
  // No comes first, while the world still holds "played on", so an unwanted restore would show.
  // The second round answers yes and does restore.
  for (bool yes : {false, true}) {
    Click(Find("恢复"));
    HWND box = nullptr;
    Check(WaitFor([&] { return (box = FindMessageBox()) != nullptr; }, kWaitMs, "the restore question's message box"),
          "恢复 asks first");
    if (!box) return;
    Check(Contains(BoxText(box), "恢复世界 world"), "the question names the world: " + BoxText(box));
    if (yes) {
      ::PostMessageA(box, WM_COMMAND, IDYES, 0);
    } else {
      ScreenshotRect("backups-question.bmp", WindowRect(box));
      // Enter presses the default button: it must be 否.
      std::string defaults;
      for (HWND h : Children(box)) {
        // The low four bits of a button's style hold its type. The texts of all default buttons
        // are gathered, so a second one would show up in the check.
        if (ClassOf(h) == "Button" && (::GetWindowLongA(h, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) {
          defaults += Text(h) + ";";
        }
      }
      Check(Contains(defaults, "否") && !Contains(defaults, "是"), "否 is the default button: " + defaults);
      ::PostMessageA(box, WM_COMMAND, IDNO, 0);
    }
    Check(WaitFor([&] { return FindMessageBox() == nullptr; }, kWaitMs, "the question's message box to close"),
          "the box closes");
    if (!yes) {
      ::Sleep(500);
      // The half second before this gives a restore started by mistake time to change the file.
      Check(ReadFileText(world + "\\level.dat") == "played on", "Enter (否) keeps the world as it is");
    }
  }
  HWND start = nullptr;
  // This box comes from the restore itself, which may take a while, hence the long limit. It is
  // answered with no, so that no server runs when the close test begins.
  Check(WaitFor([&] { return (start = FindMessageBox()) != nullptr; }, kLongWaitMs, "the start question's message box"),
        "after the restore it offers to start the server");
  if (start) {
    Check(Contains(BoxText(start), "是否现在启动服务器"), "the start question: " + BoxText(start));
    ::PostMessageA(start, WM_COMMAND, IDNO, 0);
  }
  Check(ReadFileText(world + "\\level.dat") == "backed up", "是 puts the archived world back");
  Check(Contains(TextOf("信息EX"), "恢复备份完成"), "信息EX says the restore is done");
}

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    // The one switch without a value, so it is dealt with before the next argument is taken as
    // one.
    if (key == "--layout-only") {
      g_opt.layout_only = true;
      continue;
    }
    // A key at the very end has no value and ends the reading. An unknown key is skipped together
    // with its value.
    if (i + 1 >= argc) break;
    const char* value = argv[++i];
    if (key == "--manager") g_opt.manager = value;
    if (key == "--run-dir") g_opt.run_dir = value;
    if (key == "--java") g_opt.java = value;
    if (key == "--shots") g_opt.shots = value;
    if (key == "--dpi") g_opt.dpi = std::atoi(value);
  }
  if (g_opt.manager.empty() || g_opt.run_dir.empty() || g_opt.java.empty() || g_opt.shots.empty()) {
    std::fprintf(
        stderr, "usage: gui_driver --manager EXE --run-dir DIR --java STANDIN --shots DIR [--dpi N] [--layout-only]\n");
    return 2;
  }
  ::QueryPerformanceFrequency(&g_freq);
  ::InitializeCriticalSection(&g_output_lock);
  // Resource links the manager refuses to open, and a latency host and a
  // public-IP page on this machine.
  const std::string ip_page = StartIpPage();
  // The page has to be up before vestrant.cfg is written, because its address with the chosen port
  // goes into that file.
  if (ip_page.empty()) {
    std::fprintf(stderr, "cannot serve the public-IP page on 127.0.0.1\n");
    return 1;
  }
  std::string log;
  for (int i = 0; i < 400; ++i) {
    log += "[12:" + std::to_string(10 + i / 60) + ":" + std::to_string(10 + i % 50) + " INFO]: " +
           (i % 40 == 7 ? std::string("玩家 alice 加入了游戏")
                        : "Preparing spawn area: " + std::to_string(i % 100) + "%") +
           "\r\n";
  }
  ::CreateDirectoryA((g_opt.run_dir + "\\logs").c_str(), nullptr);
  // These files must be in place before StartManager, so that the manager finds its links, ping
  // host and address page from the start.
  if (!WriteFileText(g_opt.run_dir + "\\logs\\latest.log", log) ||
      !WriteFileText(g_opt.run_dir + "\\vestrant.cfg",
                     "[VestrantTools]\r\nLinks=first|ftp://127.0.0.1/first;second|ftp://127.0.0.1/second\r\n"
                     "PingHost=127.0.0.1\r\nIpPage=" +
                         ip_page + "\r\n")) {
    std::fprintf(stderr, "cannot write vestrant.cfg in %s\n", g_opt.run_dir.c_str());
    return 1;
  }
  if (!WriteFileText(g_opt.run_dir + "\\server.properties",
                     "#Minecraft server properties\r\nserver-port=25566\r\nmax-players=12\r\ndifficulty=2\r\n"
                     "pvp=false\r\nmotd=A Minecraft Server\r\n")) {
    std::fprintf(stderr, "cannot write server.properties in %s\n", g_opt.run_dir.c_str());
    return 1;
  }
  TestResources();
  if (!StartManager()) return 1;
  TestStartUp();
  if (g_main) TestScaledLayout();
  if (g_main && !g_opt.layout_only) {
    // The order carries state: TestSettingsSave stores the java path and jar that TestConsole
    // starts, TestToolWindows expects no server and no world, TestDownloadServer replaces the jar,
    // and TestCloseQuery ends the manager and so comes last.
    TestAbout();
    TestSettingsSave();
    TestFileDialog();
    TestOtherPages();
    TestToolWindows();
    TestConsole();
    TestMissingJarWithCrashRestart();
    TestTaskEditor();
    TestDownloadServer();
    TestBackupWindow();
    TestCloseQuery();
  }
  TestNoUnknownControls();
  // After --layout-only, or when the close test did not get through, the manager is still running
  // and is ended here, so that none is left behind for the next run.
  if (::WaitForSingleObject(g_proc.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(g_proc.hProcess, 3);
  std::printf("%s: %d failure(s)\n", g_failures == 0 ? "PASSED" : "FAILED", g_failures);
  return g_failures == 0 ? 0 : 1;
}
