#include "extras/resource_page.h"

#include <utility>

#include "base/bytes.h"

namespace vestrant {

std::vector<ResourceLink> ParseResourceLinks(std::string_view text) {
  std::vector<ResourceLink> links;
  for (const std::string& entry : Split(text, ";")) {
    std::string_view e = TrimBlanks(entry);
    if (e.empty()) continue;
    std::size_t bar = e.find('|');
    ResourceLink link;
    link.url = std::string(TrimBlanks(bar == std::string_view::npos ? e : e.substr(bar + 1)));
    link.name = std::string(TrimBlanks(bar == std::string_view::npos ? e : e.substr(0, bar)));
    if (link.url.empty()) continue;
    if (link.name.empty()) link.name = link.url;
    links.push_back(std::move(link));
  }
  return links;
}

ResourcePage::ResourcePage(Settings& settings, Ui& ui, OpenUrl open_url)
    : settings_(settings), ui_(ui), open_url_(std::move(open_url)) {}

void ResourcePage::Show() {
  links_ =
      ParseResourceLinks(settings_.ReadSetting(resources::kSection, resources::kLinksKey, resources::kDefaultLinks));
  std::vector<std::string> lines;
  for (const ResourceLink& link : links_) lines.push_back(link.name + "    " + link.url);
  ui_.SetItems(resources::kList, lines);
}

void ResourcePage::OnLinkClicked(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= links_.size()) return;
  const std::string& url = links_[static_cast<std::size_t>(index)].url;
  const std::string lower = ToLowerAscii(url);
  if (!lower.starts_with("http://") && !lower.starts_with("https://")) {
    ui_.MessageBox("只能打开以 http:// 或 https:// 开头的网址：" + url, "", mb::kIconError);
    return;
  }
  if (!open_url_(url)) ui_.MessageBox("无法打开浏览器，请手动访问：" + url, "", mb::kIconWarning);
}

}  // namespace vestrant
