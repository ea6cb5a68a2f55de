#pragma once
// The main window's frame: the window, its title bar and close control, the
// navigation labels, the page control and its pages, and the about window.
// Its rules are the Shell's.
#include "app/app_services.h"
#include "app/description_builder.h"

namespace vestrant {

// The about window, opened from the home page.
inline constexpr ControlId kAboutWindow{"关于窗口"};
inline constexpr ControlId kAboutOk{"关于确定"};

class FrameFeature {
 public:
  explicit FrameFeature(AppServices& app) : app_(app) {}
  FrameFeature(const FrameFeature&) = delete;
  FrameFeature& operator=(const FrameFeature&) = delete;

  // With `self` null the events are bound to nothing that can run.
  static void Describe(DescriptionBuilder& b, FrameFeature* self);

 private:
  AppServices& app_;
};

}  // namespace vestrant
