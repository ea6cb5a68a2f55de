#pragma once
// Builds Qt widgets from the window description: one widget per control,
// named after it, placed, styled by role and connected to its events.
#include <QWidget>
#include <functional>

#include "base/deferred_pages.h"
#include "base/style.h"
#include "base/window_spec.h"

namespace vestrant::qt {

class QtUi;

class WidgetBuilder {
 public:
  // `start_drag` moves the borderless window; called for presses on drag surfaces.
  WidgetBuilder(const WindowSpec& spec, QtUi& ui, std::function<void()> start_drag, DeferredPages* deferred = nullptr);

  // Builds every descendant of `parent_id` under `parent`, in the order of the
  // description. Dialogs (windows below the main window) are left out: they
  // are built when shown; with `deferred`, so are the controls of the pages
  // it defers.
  void BuildChildren(ControlId parent_id, QWidget* parent);

 private:
  QWidget* Make(const ControlSpec& c, QWidget* parent);
  void Style(const ControlSpec& c, QWidget* w);
  void Connect(const ControlSpec& c, QWidget* w);

  const WindowSpec& spec_;
  QtUi& ui_;
  std::function<void()> start_drag_;
  DeferredPages* deferred_;
};

// Colours, fonts and alignment of a role, shared with the dialogs.
void ApplyRole(StyleRole role, QWidget* w);
// A look of the style table: the font of `w`, the colours as its style sheet.
void ApplyLook(const style::Look& look, QWidget* w);

}  // namespace vestrant::qt
