#pragma once
// The window as data: every control with its name, kind, parent, place,
// caption, initial state, style role and the core calls its events go to.
// The description itself lives in src/app/window_description.cpp; each front
// end builds its widgets by walking it and holds no product text of its own.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ui.h"

namespace vestrant {

class TickTimer;

// GCC 12 reports a scoped enumerator as shadowing a control handle of the
// same name, although only ControlKind::kPages can name it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class ControlKind {
  kWindow,       // the main window or a dialog: a top-level window
  kPageControl,  // the page control: one child page shown at a time, no tab strip
  kPage,         // a page of the page control
  kGroup,        // a framed group box; its children are placed inside it
  kLabel,        // a text; with a click event or a fill colour it acts as a button
  kButton,
  kEdit,     // one line
  kTextBox,  // several lines
  kCheckBox,
  kComboBox,  // a drop-down list
  kListBox,
  kListView,  // rows with columns
  kMenu,      // a popup menu; its entries are the items
  kChart,     // a line chart the core fills through Ui::SetSeries
  kLineView,  // read-only lines drawn from a LineSource, only those on screen
};

// How a control looks; each front end maps a role to its own colours and fonts.
enum class StyleRole {
  kPlain,
  kHeading,     // page titles
  kDisplay,     // the home page's large text
  kFigure,      // the monitor's large figures
  kTile,        // a big blue label acting as a button
  kTitleStrip,  // the blue title bar of the main window
  kCloseGlyph,  // the "×" of the title bar
  kNav,         // a navigation label
  kSideStrip,   // the white column behind the navigation labels
  kSurface,     // the window's background surface
  kConsole,     // the console box: light text on black
  kLink,        // underlined blue text acting as a button
  kHint,        // grey helper text
  kRunning,     // green state text
};
#pragma GCC diagnostic pop

enum class Align { kLeft, kCenter, kRight, kTopLeft };

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct ListColumn {
  std::string header;
  int width = 0;
};

// Events a control can report. The front end calls only those that are set.
struct ControlEvents {
  std::function<void()> click;                     // button clicked; label pressed with the left button
  std::function<void(bool)> checked;               // check box clicked by the user (its new state)
  std::function<void(int)> select;                 // combo box item chosen, list box row clicked (row index)
  std::function<void()> enter;                     // Enter pressed in an edit box
  std::function<void()> focus;                     // the edit box gained the focus
  std::function<void()> context;                   // right click; the row under the pointer is selected first
  std::function<void()> hover;                     // the mouse moved over it
  std::function<void()> close;                     // a top-level window's close request
  std::function<void()> shown;                     // a dialog's controls are made; it is about to show
  std::function<void(const std::string&)> edited;  // the user changed the text (the new text)
  std::function<void(int)> key;                    // a key in an edit box: kKeyUp, kKeyDown, kKeyEscape
};

inline constexpr int kKeyUp = 1;
inline constexpr int kKeyDown = 2;
inline constexpr int kKeyEscape = 3;

struct ControlSpec {
  ControlId id;  // empty for captions nobody addresses
  ControlKind kind = ControlKind::kLabel;
  ControlId parent;                 // a window, page or group; empty for the main window
  Rect rect;                        // relative to the parent
  std::string caption;              // label, button and check box text; an edit's initial content; a window's title
  std::vector<std::string> items;   // combo box, list box and menu entries
  std::vector<ListColumn> columns;  // list view
  StyleRole role = StyleRole::kPlain;
  Align align = Align::kLeft;
  bool enabled = true;
  bool visible = true;
  bool read_only = false;
  bool word_wrap = false;
  bool unwrapped = false;  // a text box: long lines scroll sideways instead of wrapping
  bool hand_cursor = false;
  bool drag_surface = false;  // a left press here moves the borderless window
  // A dialog that leaves the rest of the manager usable: ShowDialog returns
  // at once; its close request (title bar, Esc) goes to on.close, which
  // closes it with CloseDialog.
  bool modeless = false;
  std::string dim_text;     // an edit box shows grey while its text is this hint
  std::string placeholder;  // an edit box shows this grey while it is empty (Ui::SetPlaceholder)
  ControlEvents on;
};

struct WindowSpec {
  std::vector<ControlSpec> controls;  // parents come before their children
  std::vector<TickTimer*> timers;     // every timer the front end runs

  const ControlSpec* Find(ControlId id) const {
    for (const ControlSpec& c : controls) {
      if (!c.id.name.empty() && c.id == id) return &c;
    }
    return nullptr;
  }
};

}  // namespace vestrant
