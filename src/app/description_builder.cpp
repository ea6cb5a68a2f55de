#include "app/description_builder.h"

#include <stdexcept>

namespace vestrant {

std::vector<DescriptionBuilder::Entry>& DescriptionBuilder::Part(std::string_view name) {
  auto it = parts_.find(name);
  if (it == parts_.end()) {
    it = parts_.emplace(std::string(name), std::vector<Entry>{}).first;
    named_.emplace_back(name);
  }
  return it->second;
}

void DescriptionBuilder::In(std::string_view part) {
  Part(part);
  current_ = std::string(part);
}

void DescriptionBuilder::Place(std::string_view part) {
  if (part.empty() || part == current_ || !placed_.emplace(std::string(part), true).second) {
    throw std::logic_error("part placed twice or in itself: " + std::string(part));
  }
  Part(part);
  Part(current_).push_back(Entry{nullptr, std::string(part)});
}

ControlSpec& DescriptionBuilder::Add(ControlKind kind, ControlId id, ControlId parent, Rect rect, std::string caption) {
  auto control = std::make_unique<ControlSpec>();
  control->kind = kind;
  control->id = id;
  control->parent = parent;
  control->rect = rect;
  control->caption = std::move(caption);
  ControlSpec& c = *control;
  ++added_;
  Part(current_).push_back(Entry{std::move(control), {}});
  return c;
}

ControlSpec& DescriptionBuilder::Caption(ControlId parent, Rect rect, std::string text, Align align) {
  ControlSpec& c = Add(ControlKind::kLabel, ControlId{}, parent, rect, std::move(text));
  c.align = align;
  return c;
}

ControlSpec& DescriptionBuilder::Heading(ControlId parent, Rect rect, std::string text) {
  ControlSpec& c = Caption(parent, rect, std::move(text));
  c.role = StyleRole::kHeading;
  return c;
}

void DescriptionBuilder::AddTimers(const std::vector<TickTimer*>& timers) {
  timers_.insert(timers_.end(), timers.begin(), timers.end());
}

void DescriptionBuilder::Flatten(const std::string& part, std::vector<ControlSpec>& out, int depth) const {
  // Each part is placed once, so the nesting is no deeper than the parts.
  if (depth > static_cast<int>(parts_.size())) throw std::logic_error("parts placed in a ring: " + part);
  const auto it = parts_.find(part);
  if (it == parts_.end()) return;
  for (const Entry& e : it->second) {
    if (e.control) {
      out.push_back(std::move(*e.control));
    } else {
      Flatten(e.part, out, depth + 1);
    }
  }
}

WindowSpec DescriptionBuilder::Finish() {
  WindowSpec spec;
  Flatten("", spec.controls, 0);
  for (const std::string& name : named_) {
    if (!name.empty() && !placed_.contains(name)) Flatten(name, spec.controls, 0);
  }
  if (spec.controls.size() != added_) throw std::logic_error("parts placed in a ring: their controls are lost");
  spec.timers = std::move(timers_);
  parts_.clear();
  named_.clear();
  placed_.clear();
  current_.clear();
  added_ = 0;
  return spec;
}

}  // namespace vestrant
