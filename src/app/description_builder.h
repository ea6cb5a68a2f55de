#pragma once
// How the features write their part of the window description. Each adds its
// controls to a named part (a page, a dialog, or a place one feature left for
// another); the description lists the parts where they were placed, so the
// order of the controls, and with it the tab order, is that of the window
// whichever feature is described first.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/window_spec.h"

namespace vestrant {

class DescriptionBuilder {
 public:
  DescriptionBuilder() = default;
  DescriptionBuilder(const DescriptionBuilder&) = delete;
  DescriptionBuilder& operator=(const DescriptionBuilder&) = delete;

  // Controls added from now on go to `part`. A part nobody placed comes
  // after everything else, in the order the parts were first named.
  void In(ControlId part) { In(part.name); }
  void In(std::string_view part);
  // The controls of `part` come here, in the current part. A part is placed
  // once.
  void Place(ControlId part) { Place(part.name); }
  void Place(std::string_view part);

  // The reference stays valid while more controls are added.
  ControlSpec& Add(ControlKind kind, ControlId id, ControlId parent, Rect rect, std::string caption = {});
  // A caption nobody addresses.
  ControlSpec& Caption(ControlId parent, Rect rect, std::string text, Align align = Align::kLeft);
  ControlSpec& Heading(ControlId parent, Rect rect, std::string text);

  void AddTimers(const std::vector<TickTimer*>& timers);

  WindowSpec Finish();

 private:
  struct Entry {
    std::unique_ptr<ControlSpec> control;  // or else the place of `part`
    std::string part;
  };
  std::vector<Entry>& Part(std::string_view name);
  void Flatten(const std::string& part, std::vector<ControlSpec>& out, int depth) const;

  std::map<std::string, std::vector<Entry>, std::less<>> parts_;
  std::vector<std::string> named_;  // in the order first named
  std::map<std::string, bool, std::less<>> placed_;
  std::string current_;
  std::size_t added_ = 0;
  std::vector<TickTimer*> timers_;
};

// Combo box and list items from a table of texts.
std::vector<std::string> ItemStrings(const auto& views) {
  std::vector<std::string> out;
  for (std::string_view v : views) out.emplace_back(v);
  return out;
}

}  // namespace vestrant
