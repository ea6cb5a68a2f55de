#pragma once
// The walker of the window description: it makes the windows of the
// controls under a window, and runs the description's dialogs.
#include <vector>

#include "base/deferred_pages.h"

#include "gui/windows/win_ui.h"

namespace vestrant::win {

// Makes, in the description's order, every control whose chain of parents
// leads to `root`, whose window `root_window` exists already. The controls of
// a group box are children of the box's own parent, placed over the box at
// the box's place plus their own: a box made their parent would clip them and
// would take their notifications. Menus and dialogs are made when they open.
// With `deferred`, the controls of the pages it defers are left for later
// (DeferredPages::MakePage makes them).
// Returns the controls made.
std::vector<Control*> BuildChildren(const WindowSpec& spec, Controls& controls, ControlId root, HWND root_window,
                                    DeferredPages* deferred = nullptr);

// Shows a dialog of the description (a window whose parent is the main
// window) modally over `owner` and returns once it is closed; a modeless one
// is shown and the call returns at once.
void RunDialog(const WindowSpec& spec, Controls& controls, const ControlSpec& dialog, HWND owner);

// Tab, Enter and Esc in an open modeless dialog, for the main message loop:
// true when the message was the dialog's.
bool IsModelessDialogMessage(MSG& msg);

}  // namespace vestrant::win
