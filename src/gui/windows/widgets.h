#pragma once
// Makers for the Win32 controls of the pages: each gets the product's name
// (name map and window property), its place and its font. Controls inside a
// group box are children of the page, placed over the box.
#include <string_view>

#include "gui/windows/win_ui.h"

namespace vestrant::win {

enum class Font { kNormal, kHeading, kBig, kLarge, kNav, kTitle, kNotice };

// The window classes of the front end; registered once.
void RegisterWindowClasses();
// The one name map the window procedures dispatch through.
void SetActiveControls(Controls* controls);
Controls* ActiveControls();
HFONT GetFont(Font font);

// Page background, as the Qt pages show it.
inline constexpr COLORREF kPageColour = RGB(236, 242, 247);
// Our panel class: pages and the page control; forwards its children's notifications.
inline constexpr char kPanelClass[] = "VestrantPanel";
inline constexpr char kLabelClass[] = "VestrantLabel";

// Handles what a child control reports to its parent (commands, notifications,
// colours); true when handled, with the answer in *result.
bool DispatchChildMessage(HWND parent, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);

HWND MakePanel(Controls& c, HWND parent, std::string_view name, int x, int y, int w, int h, bool visible);
// Our painted label (fill colour, click, hover).
HWND MakeLabel(Controls& c, HWND parent, std::string_view name, std::string_view text, int x, int y, int w, int h,
               Font font = Font::kNormal);
// A plain text; `name` may be empty.
HWND MakeStatic(Controls& c, HWND parent, std::string_view name, std::string_view text, int x, int y, int w, int h,
                Font font = Font::kNormal, DWORD align = SS_LEFT);
HWND MakeButton(Controls& c, HWND parent, std::string_view name, std::string_view text, int x, int y, int w, int h);
HWND MakeEdit(Controls& c, HWND parent, std::string_view name, std::string_view text, int x, int y, int w, int h);
HWND MakeMultiEdit(Controls& c, HWND parent, std::string_view name, std::string_view text, int x, int y, int w,
                   int h, bool read_only);
HWND MakeCheck(Controls& c, HWND parent, std::string_view name, std::string_view text, int x, int y, int w, int h);
// New children go below the ones made before: a group box made before its
// controls would clip them away, so the page moves its boxes under them.
void SendGroupsToBottom(Controls& c, HWND parent);
HWND MakeGroup(Controls& c, HWND parent, std::string_view name, std::string_view text, int x, int y, int w, int h);
// A drop-down list; its height is that of the closed box.
HWND MakeCombo(Controls& c, HWND parent, std::string_view name, int x, int y, int w, int h,
               std::initializer_list<std::string_view> items = {});
HWND MakeList(Controls& c, HWND parent, std::string_view name, int x, int y, int w, int h);
HWND MakeListView(Controls& c, HWND parent, std::string_view name, int x, int y, int w, int h);

inline Control& Get(Controls& c, HWND hwnd) { return *c.FindHwnd(hwnd); }

}  // namespace vestrant::win
