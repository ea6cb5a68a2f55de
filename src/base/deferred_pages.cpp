#include "base/deferred_pages.h"

namespace vestrant {

void DeferredPages::Describe(const WindowSpec& spec) {
  spec_ = &spec;
  pages_.clear();
  page_of_.clear();
  deferred_.clear();
  pending_.clear();
  // Parents come before their children.
  std::set<std::string_view> pages;
  for (const ControlSpec& c : spec.controls) {
    if (c.id.name.empty()) continue;
    if (c.kind == ControlKind::kPage) {
      pages.insert(c.id.name);
      if (c.parent == kPages) {
        if (!pages_.empty()) deferred_.emplace(c.id.name);
        pages_.emplace_back(c.id.name);
      }
    } else if (pages.count(c.parent.name)) {
      page_of_[std::string(c.id.name)] = std::string(c.parent.name);
    } else if (auto up = page_of_.find(c.parent.name); up != page_of_.end()) {
      page_of_[std::string(c.id.name)] = std::string(up->second);
    }
  }
}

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

bool DeferredPages::MakePage(std::string_view page) {
  auto it = deferred_.find(page);
  if (it == deferred_.end()) return false;
  const std::string name = *it;
  deferred_.erase(it);  // from here on the page's controls are the front end's
  std::vector<std::pair<std::string, PendingControl>> kept;
  for (auto p = pending_.begin(); p != pending_.end();) {
    auto on = page_of_.find(p->first);
    if (on == page_of_.end() || on->second != name) {
      ++p;
      continue;
    }
    kept.emplace_back(p->first, std::move(p->second));
    p = pending_.erase(p);
  }
  if (make_page_) make_page_(ControlId(name));
  // In the order the core could have set them: the rows before the row.
  Ui& ui = Inner();
  for (const auto& [id, k] : kept) {
    const ControlId c(id);
    if (k.items) ui.SetItems(c, *k.items);
    if (k.text) ui.SetText(c, *k.text);
    if (k.index) ui.SetCurrentIndex(c, *k.index);
    if (k.checked) ui.SetChecked(c, *k.checked);
    if (k.enabled) ui.SetEnabled(c, *k.enabled);
    if (k.visible) ui.SetVisible(c, *k.visible);
    if (k.placeholder) ui.SetPlaceholder(c, *k.placeholder);
    if (k.fill) ui.SetFillColor(c, *k.fill);
    if (k.width) ui.SetWidth(c, *k.width);
    if (k.series) ui.SetSeries(c, *k.series);
    if (k.source) ui.SetLineSource(c, *k.source);
    if (k.lines_changed) ui.LinesChanged(c, *k.lines_changed);
  }
  return true;
}

PendingControl* DeferredPages::PendingFor(ControlId control) const {
  if (DeferredPageOf(control).empty()) return nullptr;
  auto it = pending_.find(control.name);
  if (it == pending_.end()) it = pending_.emplace(std::string(control.name), PendingControl{}).first;
  return &it->second;
}

void DeferredPages::MakePageOf(ControlId control) const {
  if (const std::string page = DeferredPageOf(control); !page.empty()) {
    const_cast<DeferredPages*>(this)->MakePage(page);
  }
}

std::optional<std::string> DeferredPages::KeptText(ControlId control) const {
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
      const std::optional<int> i = KeptIndex(control, *p);
      return i && *i >= 0 && *i < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(*i)] : std::string();
    }
    default:
      return std::nullopt;
  }
}

std::optional<int> DeferredPages::KeptIndex(ControlId control, const PendingControl& p) const {
  const ControlSpec* c = Spec(control);
  if (!c) return std::nullopt;
  const int count = static_cast<int>(p.items ? p.items->size() : c->items.size());
  if (c->kind == ControlKind::kComboBox) {
    // A drop-down list shows its first row until another is chosen.
    const int i = p.index.value_or(count > 0 ? 0 : -1);
    return i < count ? i : -1;
  }
  if (c->kind == ControlKind::kListBox || c->kind == ControlKind::kListView) {
    // A row counts while it is selected; nobody has selected one yet.
    return p.index && *p.index < count ? *p.index : -1;
  }
  return std::nullopt;
}

void DeferredPages::SetText(ControlId c, const std::string& t) {
  if (PendingControl* p = PendingFor(c)) {
    p->text = t;
    return;
  }
  ForwardingUi::SetText(c, t);
}

void DeferredPages::AppendText(ControlId c, const std::string& t) {
  if (PendingControl* p = PendingFor(c)) {
    if (std::optional<std::string> kept = KeptText(c)) {
      p->text = *kept + t;
      return;
    }
    MakePageOf(c);
  }
  ForwardingUi::AppendText(c, t);
}

std::string DeferredPages::Text(ControlId c) const {
  if (std::optional<std::string> kept = KeptText(c)) return *kept;
  MakePageOf(c);
  return ForwardingUi::Text(c);
}

void DeferredPages::SetEnabled(ControlId c, bool e) {
  if (PendingControl* p = PendingFor(c)) {
    p->enabled = e;
    return;
  }
  ForwardingUi::SetEnabled(c, e);
}

bool DeferredPages::IsEnabled(ControlId c) const {
  const PendingControl* p = PendingFor(c);
  const ControlSpec* s = Spec(c);
  if (p && s) return p->enabled.value_or(s->enabled);
  return ForwardingUi::IsEnabled(c);
}

void DeferredPages::SetVisible(ControlId c, bool v) {
  if (PendingControl* p = PendingFor(c)) {
    p->visible = v;
    return;
  }
  ForwardingUi::SetVisible(c, v);
}

bool DeferredPages::IsVisible(ControlId c) const {
  const PendingControl* p = PendingFor(c);
  const ControlSpec* s = Spec(c);
  if (p && s) return p->visible.value_or(s->visible);
  return ForwardingUi::IsVisible(c);
}

void DeferredPages::SetChecked(ControlId c, bool v) {
  if (PendingControl* p = PendingFor(c)) {
    p->checked = v;
    return;
  }
  ForwardingUi::SetChecked(c, v);
}

bool DeferredPages::IsChecked(ControlId c) const {
  if (const PendingControl* p = PendingFor(c)) return p->checked.value_or(false);
  return ForwardingUi::IsChecked(c);
}

void DeferredPages::SetCurrentIndex(ControlId c, int i) {
  if (PendingControl* p = PendingFor(c)) {
    p->index = i;
    return;
  }
  // A page is made before it shows.
  if (c == kPages && i >= 0 && i < static_cast<int>(pages_.size())) MakePage(pages_[static_cast<std::size_t>(i)]);
  ForwardingUi::SetCurrentIndex(c, i);
}

int DeferredPages::CurrentIndex(ControlId c) const {
  if (const PendingControl* p = PendingFor(c)) {
    if (std::optional<int> kept = KeptIndex(c, *p)) return *kept;
    MakePageOf(c);
  }
  return ForwardingUi::CurrentIndex(c);
}

void DeferredPages::SetWidth(ControlId c, int w) {
  if (PendingControl* p = PendingFor(c)) {
    p->width = w;
    return;
  }
  ForwardingUi::SetWidth(c, w);
}

void DeferredPages::SetPlaceholder(ControlId c, const std::string& t) {
  if (PendingControl* p = PendingFor(c)) {
    p->placeholder = t;
    return;
  }
  ForwardingUi::SetPlaceholder(c, t);
}

void DeferredPages::SetFillColor(ControlId c, Rgb colour) {
  if (PendingControl* p = PendingFor(c)) {
    p->fill = colour;
    return;
  }
  ForwardingUi::SetFillColor(c, colour);
}

void DeferredPages::SetItems(ControlId c, const std::vector<std::string>& items) {
  if (PendingControl* p = PendingFor(c)) {
    // New rows leave no row chosen in a list and the first in a combo box.
    p->items = items;
    p->index.reset();
    return;
  }
  ForwardingUi::SetItems(c, items);
}

std::vector<std::string> DeferredPages::Items(ControlId c) const {
  const PendingControl* p = PendingFor(c);
  const ControlSpec* s = Spec(c);
  if (p && s) {
    if (p->items) return *p->items;
    return s->kind == ControlKind::kListView ? std::vector<std::string>{} : s->items;
  }
  return ForwardingUi::Items(c);
}

void DeferredPages::SetSeries(ControlId c, const ChartSeries& series) {
  if (PendingControl* p = PendingFor(c)) {
    p->series = series;
    return;
  }
  ForwardingUi::SetSeries(c, series);
}

void DeferredPages::SelectLineText(ControlId c, std::size_t line, std::size_t byte_column, std::size_t byte_length) {
  MakePageOf(c);
  ForwardingUi::SelectLineText(c, line, byte_column, byte_length);
}

void DeferredPages::SetLineSource(ControlId c, const LineSource* source) {
  if (PendingControl* p = PendingFor(c)) {
    p->source = source;
    return;
  }
  ForwardingUi::SetLineSource(c, source);
}

void DeferredPages::LinesChanged(ControlId c, bool follow_end) {
  if (PendingControl* p = PendingFor(c)) {
    p->lines_changed = p->lines_changed.value_or(false) || follow_end;
    return;
  }
  ForwardingUi::LinesChanged(c, follow_end);
}

}  // namespace vestrant
