#pragma once
// What the core asks of a front end. Controls are addressed by typed handles
// holding the names the product gives them ("开服", "信息EX", ...), declared
// beside the rules that use them and listed in the window description; texts
// are bytes in the system's narrow code page. Every call is made on the GUI
// thread. Addressing a control the description does not list is a
// programming error: the test fake fails the test, a front end logs it once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vestrant {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Message box flags and answers, with the values of the Windows API.
namespace mb {
inline constexpr unsigned kOk = 0x0;
inline constexpr unsigned kOkCancel = 0x1;
inline constexpr unsigned kYesNo = 0x4;
inline constexpr unsigned kIconError = 0x10;
inline constexpr unsigned kIconQuestion = 0x20;
inline constexpr unsigned kIconWarning = 0x30;
inline constexpr unsigned kIconInformation = 0x40;
// The second button (No, Cancel) is the default one: what Enter answers.
inline constexpr unsigned kDefaultButton2 = 0x100;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
}  // namespace mb

// What a chart draws: one line of values over a fixed number of slots, the
// newest value at the right edge, so the line moves left as values come.
struct ChartSeries {
  // Oldest first, at most `capacity`; a value below 0 is not known (a gap).
  std::vector<double> values;
  std::size_t capacity = 0;
  // The value at the top of the chart; the bottom is 0.
  double max = 1;
  // The top's value as the chart shows it ("8192MB", "100%").
  std::string scale_text;
  // The bottom's, with the unit ("0MB", "0%").
  std::string zero_text;
  // The time axis: marks spaced evenly from the oldest slot (first) to the
  // newest (last), e.g. "-10分" … "现在".
  std::vector<std::string> time_marks;
  friend bool operator==(const ChartSeries&, const ChartSeries&) = default;
};

// A control's handle: the product's name for it.
struct ControlId {
  std::string_view name;
  constexpr ControlId() = default;
  constexpr explicit ControlId(std::string_view n) : name(n) {}
  friend constexpr bool operator==(ControlId a, ControlId b) { return a.name == b.name; }
};

// The title of boxes that bring none of their own.
inline constexpr std::string_view kProductName = "Vestrant";

// The main window itself and its page control.
inline constexpr ControlId kMainWindow{"主窗口"};
inline constexpr ControlId kPages{"主要"};
// The notice window of ShowNotice and its text, for test drivers.
inline constexpr ControlId kNoticeWindow{"通知窗口"};
inline constexpr ControlId kNoticeText{"通知内容"};

class LineSource;

class Ui {
 public:
  virtual ~Ui() = default;

  virtual void SetText(ControlId control, const std::string& text) = 0;
  // Adds the text at the end of an edit box and scrolls to it.
  virtual void AppendText(ControlId control, const std::string& text) = 0;
  virtual std::string Text(ControlId control) const = 0;
  // The grey hint an edit box shows while it is empty; never its text.
  virtual void SetPlaceholder(ControlId control, const std::string& text) = 0;
  virtual void SetEnabled(ControlId control, bool enabled) = 0;
  virtual bool IsEnabled(ControlId control) const = 0;
  virtual void SetVisible(ControlId control, bool visible) = 0;
  virtual bool IsVisible(ControlId control) const = 0;
  virtual void SetChecked(ControlId control, bool checked) = 0;
  virtual bool IsChecked(ControlId control) const = 0;
  // Selection of a combo box, list box or list view, or the page of a tab
  // control; -1 for none.
  virtual void SetCurrentIndex(ControlId control, int index) = 0;
  virtual int CurrentIndex(ControlId control) const = 0;
  virtual void SetWidth(ControlId control, int width) = 0;
  virtual void SetFillColor(ControlId control, Rgb colour) = 0;
  // Lines of a list box; rows of a list view, cells separated by "\t".
  virtual void SetItems(ControlId control, const std::vector<std::string>& items) = 0;
  virtual std::vector<std::string> Items(ControlId control) const = 0;
  // Redraws a chart with these values.
  virtual void SetSeries(ControlId chart, const ChartSeries& series) = 0;
  // Selects `byte_length` bytes of a text box, starting `byte_column` bytes
  // into its line `line` (0-based; "\r\n", "\n" and a lone "\r" each end a
  // line), and scrolls it into view. Given by line so that a front end maps
  // bytes to its own positions within one line, never over the whole text.
  virtual void SelectLineText(ControlId control, std::size_t line, std::size_t byte_column,
                              std::size_t byte_length) = 0;
  // A line view shows the lines of `source` (none when null); the source
  // stays valid until it is replaced.
  virtual void SetLineSource(ControlId control, const LineSource* source) = 0;
  // The source's lines changed; with `follow_end` the view shows its last
  // lines when it showed them before.
  virtual void LinesChanged(ControlId control, bool follow_end) = 0;

  // Window opacity, 0 (invisible) to 255 (opaque).
  virtual void SetOpacity(int alpha) = 0;
  // A modal message box; returns mb::kIdOk, kIdCancel, kIdYes or kIdNo.
  virtual int MessageBox(const std::string& text, const std::string& title, unsigned flags) = 0;
  // The small non-modal notice window, closing itself; a new one replaces it.
  virtual void ShowNotice(const std::string& text) = 0;
  virtual void Beep() = 0;
  // Pops up a menu of the description at the mouse cursor and waits until it
  // closes; the index of the chosen entry, or -1. An empty entry is a separator.
  virtual int PopupMenu(ControlId menu) = 0;
  // Shows a dialog of the description modally and returns once it is
  // closed; a modeless one (ControlSpec::modeless) is shown, or brought to
  // the front when it is open already, and the call returns at once.
  virtual void ShowDialog(ControlId dialog) = 0;
  virtual void CloseDialog(ControlId dialog) = 0;
  // The common file-open dialog; the chosen path, or empty.
  virtual std::string ChooseFile(const std::string& title, const std::string& filter) = 0;
  // Puts the text on the system clipboard.
  virtual void CopyToClipboard(const std::string& text) = 0;
  // Ends the process at once.
  virtual void EndProcess(int code) = 0;
};

}  // namespace vestrant
