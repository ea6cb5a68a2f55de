#pragma once
// The line view of the window description on Win32: a window of its own
// that paints only the lines on screen, asked of the core's LineSource. A
// test driver in another process reads it as it reads an edit box:
// WM_GETTEXT gives the selected text, EM_LINEFROMCHAR with -1 the selected
// line, EM_GETLINECOUNT and EM_GETFIRSTVISIBLELINE what they say; with
// nothing selected WM_GETTEXT gives the text (or, of a long one, the lines
// on screen); kLineViewLineHeight the height of a line in pixels, which
// follows the font and so the DPI.
#include "base/line_source.h"
#include "gui/windows/win_ui.h"

namespace vestrant::win {

inline constexpr char kLineViewClass[] = "VestrantLineView";
inline constexpr UINT kLineViewLineHeight = WM_USER + 0x100;

void RegisterLineViewClass();
// The view's colours (the role's look).
void SetLineViewColours(HWND view, COLORREF text, COLORREF fill);
void SetLineViewSource(HWND view, const LineSource* source);
void LineViewChanged(HWND view, bool follow_end);
void LineViewSelect(HWND view, std::size_t line, std::size_t byte_column, std::size_t byte_length);

}  // namespace vestrant::win
