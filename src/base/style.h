#pragma once
// How the window looks, for both front ends: the colours of the product and,
// for each role of the window description, its fill, text colour and font.
// A front end turns these into its own brushes, style sheets and fonts.
#include <optional>

#include "base/ui.h"
#include "base/window_spec.h"

namespace vestrant::style {

inline constexpr Rgb kBrandBlue{2, 158, 229};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kGrey{128, 128, 128};
inline constexpr Rgb kPage{236, 242, 247};  // the window's surface behind the pages
inline constexpr Rgb kConsoleText{220, 220, 220};
// Console lines by level, on its black: warnings, errors, chat, the manager's own.
inline constexpr Rgb kConsoleWarn{255, 215, 0};
inline constexpr Rgb kConsoleError{255, 85, 85};
inline constexpr Rgb kConsoleChat{110, 220, 130};
inline constexpr Rgb kConsoleOwn = kBrandBlue;
inline constexpr Rgb kRunningGreen{0, 150, 0};
// A navigation label: of the page on show, under the mouse, otherwise.
inline constexpr Rgb kNavCurrent = kBrandBlue;
inline constexpr Rgb kNavHover{70, 180, 230};
inline constexpr Rgb kNavNormal = kWhite;

// Charts: the line, the area under it, the grid, the frame, the scale text.
inline constexpr Rgb kChartBackground = kWhite;
inline constexpr Rgb kChartLine = kBrandBlue;
inline constexpr Rgb kChartFill{214, 236, 250};
inline constexpr Rgb kChartGrid{225, 230, 236};
inline constexpr Rgb kChartFrame{190, 198, 206};
inline constexpr Rgb kChartScale = kGrey;

inline constexpr int kWeightNormal = 400;
inline constexpr int kWeightBold = 700;

struct Font {
  int px = 0;  // character height in pixels; 0: the front end's normal text
  int weight = kWeightNormal;
  bool underline = false;
  friend constexpr bool operator==(const Font&, const Font&) = default;
};

struct Look {
  Font font = {};
  std::optional<Rgb> fill = std::nullopt;  // none: the parent's background shows
  std::optional<Rgb> text = std::nullopt;  // none: the front end's normal text colour
};

// The table of roles.
constexpr Look LookOf(StyleRole role) {
  switch (role) {
    case StyleRole::kPlain:
      return {};
    case StyleRole::kHeading:
      return {.font = {.px = 16}};
    case StyleRole::kDisplay:
    case StyleRole::kFigure:
      return {.font = {.px = 19}};
    case StyleRole::kTile:
    case StyleRole::kCloseGlyph:
      return {.font = {.px = 20}, .fill = kBrandBlue, .text = kWhite};
    case StyleRole::kTitleStrip:
      return {.font = {.px = 16}, .fill = kBrandBlue, .text = kWhite};
    case StyleRole::kNav:
      return {.font = {.px = 16}, .fill = kWhite};
    case StyleRole::kSideStrip:
      return {.fill = kWhite};
    case StyleRole::kSurface:
      return {.fill = kPage};
    case StyleRole::kConsole:
      return {.fill = kBlack, .text = kConsoleText};
    case StyleRole::kLink:
      return {.font = {.underline = true}, .text = kBrandBlue};
    case StyleRole::kHint:
      return {.text = kGrey};
    case StyleRole::kRunning:
      return {.text = kRunningGreen};
  }
  return {};
}

// The small notice window of Ui::ShowNotice.
inline constexpr Look kNotice{.font = {.px = 15}, .fill = kBrandBlue, .text = kWhite};

}  // namespace vestrant::style
