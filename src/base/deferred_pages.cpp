#include "base/deferred_pages.h"

namespace vestrant {

void DeferredPages::Describe(const WindowSpec& spec) {
  spec_ = &spec;
  pages_.clear();
  page_of_.clear();
  // Parents come before their children.
  std::set<std::string_view> pages;
  for (const ControlSpec& c : spec.controls) {
    if (c.id.name.empty()) continue;
    if (c.kind == ControlKind::kPage) {
      pages.insert(c.id.name);
      pages_.emplace_back(c.id.name);
    } else if (pages.count(c.parent.name)) {
      page_of_[std::string(c.id.name)] = std::string(c.parent.name);
    } else if (auto up = page_of_.find(c.parent.name); up != page_of_.end()) {
      page_of_[std::string(c.id.name)] = std::string(up->second);
    }
  }
}

void DeferredPages::Defer(ControlId page) { deferred_.insert(std::string(page.name)); }

std::string DeferredPages::DeferredPageOf(ControlId control) const {
  if (deferred_.empty()) return {};
  auto on = page_of_.find(control.name);
  if (on == page_of_.end() || !deferred_.count(on->second)) return {};
  return on->second;
}

std::string DeferredPages::FirstDeferred() const {
  for (const std::string& page : pages_) {
    if (deferred_.count(page)) return page;
  }
  return {};
}

PendingControl* DeferredPages::PendingFor(ControlId control) {
  return const_cast<PendingControl*>(static_cast<const DeferredPages*>(this)->PendingFor(control));
}

const PendingControl* DeferredPages::PendingFor(ControlId control) const {
  if (DeferredPageOf(control).empty()) return nullptr;
  auto it = pending_.find(control.name);
  if (it == pending_.end()) it = pending_.emplace(std::string(control.name), PendingControl{}).first;
  return &it->second;
}

std::optional<std::string> DeferredPages::Text(ControlId control) const {
  const PendingControl* p = PendingFor(control);
  const ControlSpec* c = Spec(control);
  if (!p || !c) return std::nullopt;
  switch (c->kind) {
    case ControlKind::kLabel:
    case ControlKind::kButton:
    case ControlKind::kEdit:
    case ControlKind::kCheckBox:
    case ControlKind::kGroup:
      return p->text ? *p->text : c->caption;
    case ControlKind::kComboBox: {
      const std::vector<std::string>& items = p->items ? *p->items : c->items;
      const std::optional<int> i = CurrentIndex(control);
      return i && *i >= 0 && *i < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(*i)]
                                                                 : std::string();
    }
    default:
      return std::nullopt;
  }
}

std::optional<bool> DeferredPages::IsEnabled(ControlId control) const {
  const PendingControl* p = PendingFor(control);
  const ControlSpec* c = Spec(control);
  if (!p || !c) return std::nullopt;
  return p->enabled.value_or(c->enabled);
}

std::optional<bool> DeferredPages::IsVisible(ControlId control) const {
  const PendingControl* p = PendingFor(control);
  const ControlSpec* c = Spec(control);
  if (!p || !c) return std::nullopt;
  return p->visible.value_or(c->visible);
}

std::optional<bool> DeferredPages::IsChecked(ControlId control) const {
  const PendingControl* p = PendingFor(control);
  if (!p) return std::nullopt;
  return p->checked.value_or(false);
}

std::optional<int> DeferredPages::CurrentIndex(ControlId control) const {
  const PendingControl* p = PendingFor(control);
  const ControlSpec* c = Spec(control);
  if (!p || !c) return std::nullopt;
  if (c->kind == ControlKind::kComboBox) {
    // A drop-down list shows its first row until another is chosen.
    const int count = static_cast<int>(p->items ? p->items->size() : c->items.size());
    const int i = p->index.value_or(count > 0 ? 0 : -1);
    return i < count ? i : -1;
  }
  if (c->kind == ControlKind::kListBox || c->kind == ControlKind::kListView) {
    // A row counts while it is selected; nobody has selected one yet.
    const int count = static_cast<int>(p->items ? p->items->size() : c->items.size());
    return p->index && *p->index < count ? *p->index : -1;
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> DeferredPages::Items(ControlId control) const {
  const PendingControl* p = PendingFor(control);
  const ControlSpec* c = Spec(control);
  if (!p || !c) return std::nullopt;
  if (p->items) return *p->items;
  if (c->kind == ControlKind::kListView) return std::vector<std::string>{};
  return c->items;
}

std::vector<std::pair<std::string, PendingControl>> DeferredPages::TakePage(std::string_view page) {
  std::vector<std::pair<std::string, PendingControl>> out;
  auto it = deferred_.find(page);
  if (it == deferred_.end()) return out;
  const std::string name = *it;
  deferred_.erase(it);
  for (auto p = pending_.begin(); p != pending_.end();) {
    auto on = page_of_.find(p->first);
    if (on == page_of_.end() || on->second != name) {
      ++p;
      continue;
    }
    out.emplace_back(p->first, std::move(p->second));
    p = pending_.erase(p);
  }
  return out;
}

void DeferredPages::Apply(Ui& ui, ControlId control, const PendingControl& p) {
  if (p.items) ui.SetItems(control, *p.items);
  if (p.text) ui.SetText(control, *p.text);
  if (p.index) ui.SetCurrentIndex(control, *p.index);
  if (p.checked) ui.SetChecked(control, *p.checked);
  if (p.enabled) ui.SetEnabled(control, *p.enabled);
  if (p.visible) ui.SetVisible(control, *p.visible);
  if (p.placeholder) ui.SetPlaceholder(control, *p.placeholder);
  if (p.fill) ui.SetFillColor(control, *p.fill);
  if (p.width) ui.SetWidth(control, *p.width);
  if (p.series) ui.SetSeries(control, *p.series);
  if (p.source) ui.SetLineSource(control, *p.source);
  if (p.lines_changed) ui.LinesChanged(control, *p.lines_changed);
}

}  // namespace vestrant
