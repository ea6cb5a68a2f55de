/*
 * Describes the main window's frame and the about window as control specs with events. The
 * handlers reach the Shell through the app when an event fires, so the look is set here and the
 * behaviour lives there. The pages are created first, then a place is reserved for each, so that
 * other features can add their controls to them. The home page reserves a further place for
 * content that must come before the about tile.
 */
#include "app/frame/frame_feature.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/frame/pages.h"
#include "app/frame/shell.h"
#include "config/settings_controls.h"

namespace vestrant {

namespace {
constexpr int kWindowWidth = 1002;
constexpr int kWindowHeight = 520;
}  // namespace

void FrameFeature::Describe(DescriptionBuilder& b, FrameFeature* self) {
  using K = ControlKind;
  using R = StyleRole;
  // Looks the shell up when an event fires, not while describing, so a null `self` is not
  // dereferenced here.
  const auto shell = [self]() -> Shell& { return self->app_.GetShell(); };

  ControlSpec& window =
      b.Add(K::kWindow, kMainWindow, ControlId{}, {50, 50, kWindowWidth, kWindowHeight}, "Vestrant 开服器 5.4");
  const auto surface_hover = [shell] { shell().OnSurfaceMouseMove(); };
  window.drag_surface = true;
  window.on.hover = surface_hover;
  window.on.close = [shell] { shell().OnCloseQuery(); };

  ControlSpec& background = b.Add(K::kLabel, kBackground, kMainWindow, {0, 0, kWindowWidth, kWindowHeight});
  background.role = R::kSurface;
  background.drag_surface = true;
  background.on.hover = surface_hover;

  b.Add(K::kLabel, kSideBar, kMainWindow, {0, 40, 203, 480}).role = R::kSideStrip;

  ControlSpec& title = b.Add(K::kLabel, kTitleBar, kMainWindow, {0, 0, kWindowWidth, 40}, "  Vestrant 开服器 5.4");
  title.role = R::kTitleStrip;
  title.drag_surface = true;
  title.on.hover = surface_hover;

  ControlSpec& close = b.Add(K::kLabel, kCloseControl, kMainWindow, {960, 8, 32, 24}, "×");
  close.role = R::kCloseGlyph;
  close.align = Align::kCenter;
  close.hand_cursor = true;
  close.on.click = [shell] { shell().OnCloseControl(); };

  // Top to bottom: neighbours overlap by a few pixels, and the lower one is drawn over.
  std::array<NavLabel, kNavLabels.size()> column = kNavLabels;
  // Sorts a copy, because the Shell indexes its own arrays by the order of kNavLabels. There 163
  // comes before 86; sorted, the tops run 47, 86, 126, 163 and on to 321. With a height of 40 the
  // label at 126 ends at 166, three pixels into the one at 163.
  std::sort(column.begin(), column.end(), [](const NavLabel& x, const NavLabel& y) { return x.top < y.top; });
  for (const NavLabel& nav : column) {
    ControlSpec& label = b.Add(K::kLabel, nav.id, kMainWindow, {4, nav.top, 198, 40}, std::string(nav.caption));
    label.role = R::kNav;
    label.align = Align::kCenter;
    label.hand_cursor = true;
    const ControlId id = nav.id;
    label.on.hover = [shell, id] { shell().OnNavHover(id); };
    label.on.click = [shell, id] { shell().OnNavClick(id); };
  }

  b.Add(K::kPageControl, kPages, kMainWindow, {203, 44, 798, 456});
  // The order of kAllPages gives each page its index, which NavLabel::page refers to: "文件配置" names
  // page 2, and kAllPages[2] is kPropertiesPage. Reordering one without the other sends clicks to
  // the wrong page.
  for (ControlId page : kAllPages) b.Add(K::kPage, page, kPages, {0, 0, 798, 456});
  // Each page's controls, page by page, whichever feature adds them.
  for (ControlId page : kAllPages) b.Place(page);

  b.In(kHomePage);
  // Reserved before the about tile is added; the settings feature fills it by name.
  b.Place(kHomeContentPlace);
  ControlSpec& about = b.Add(K::kLabel, settings_ui::kAboutTile, kHomePage, {614, 350, 160, 56}, "关于程序");
  about.role = R::kTile;
  about.align = Align::kCenter;
  about.hand_cursor = true;
  about.on.click = [self] { self->app_.GetUi().ShowDialog(kAboutWindow); };

  b.In(kAboutWindow);
  b.Add(K::kWindow, kAboutWindow, kMainWindow, {0, 0, 420, 220}, "关于程序");
  b.Caption(kAboutWindow, {24, 20, 372, 32}, "Vestrant 开服器 5.4").role = R::kDisplay;
  ControlSpec& text = b.Caption(kAboutWindow, {24, 60, 372, 90},
                                // Broken where the list allows: wrapped by the box, a word would split.
                                "Minecraft（Java 版）服务器管理工具：\r\n"
                                "启动与停止服务器、控制台、计划任务、\r\n"
                                "自动重启、内存警报、server.properties 编辑\r\n"
                                "与在线玩家管理。",
                                Align::kTopLeft);
  text.word_wrap = true;
  b.Add(K::kButton, kAboutOk, kAboutWindow, {296, 168, 100, 32}, "确定").on.click = [self] {
    self->app_.GetUi().CloseDialog(kAboutWindow);
  };
}

}  // namespace vestrant
