#pragma once
// The Win32 side of the window description: which window class, style, font
// and colours each kind of control and each style role gets, and how the
// controls' notifications become the events of the description.
#include <string>
#include <vector>

#include "base/style.h"
#include "gui/windows/win_ui.h"

namespace vestrant::win {

// The window classes of the front end; registered once.
void RegisterWindowClasses();
// The one name map the window procedures dispatch through.
void SetActiveControls(Controls* controls);
Controls* ActiveControls();
constexpr COLORREF ToColorRef(Rgb c) { return RGB(c.r, c.g, c.b); }
// A font of the style table, made once and kept.
HFONT GetFont(const style::Font& font = {});

inline constexpr COLORREF kPageColour = ToColorRef(style::kPage);
// Pages and the page control; forwards its children's notifications.
inline constexpr char kPanelClass[] = "VestrantPanel";
// Our painted label: fill colour, text colour, click, hover.
inline constexpr char kLabelClass[] = "VestrantLabel";
// A chart, drawn with GDI from its series.
inline constexpr char kChartClass[] = "VestrantChart";
// A dialog of the description.
inline constexpr char kDialogClass[] = "VestrantDialog";

// The DPI the layout is scaled to: the description's pixels are 96 DPI ones.
int CurrentDpi();
void SetCurrentDpi(int dpi);
int Scaled(int px);
Rect Scaled(const Rect& r);
// The DPI of the monitor the window is on: GetDpiForWindow where the system
// has it (Windows 10 1607 on), else the system's DPI.
int QueryDpi(HWND hwnd);
// The DPI changed (WM_DPICHANGED): every control placed again from its
// description and given the fonts of the new DPI.
void ApplyDpi(Controls& controls, int dpi);

// Handles what a child control reports to its parent (commands,
// notifications, colours, cursor); true when handled, with the answer in *result.
bool DispatchChildMessage(HWND parent, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);

// Makes the window of one described control as a child of `parent`, at
// `place` in the parent's coordinates, above the siblings made before it
// (later controls of the description lie on top, as in the Qt window).
HWND MakeControl(Controls& controls, const ControlSpec& spec, HWND parent, const Rect& place);
// A painted label of the front end's own window (the notice).
HWND MakeOwnLabel(Controls& controls, HWND parent, ControlId name, const Rect& place, const style::Font& font);

// Rows of a list box, combo box or list view (cells split at "\t").
void FillItems(const Control& c, const std::vector<std::string>& items);
std::vector<std::string> ReadItems(const Control& c);
// The selected row of a list box, combo box or list view; -1 for none.
void SelectRow(const Control& c, int row);
int SelectedRow(const Control& c);

// Moves the top-level window holding `hwnd` as if its title bar were pressed.
void StartDrag(HWND hwnd);

}  // namespace vestrant::win
