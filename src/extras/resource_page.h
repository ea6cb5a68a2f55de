#pragma once
// The resource page: a short list of web links from the settings, opened in
// the user's browser when clicked. Nothing is fetched before that.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ui.h"
#include "config/settings.h"

namespace vestrant {

namespace resources {
inline constexpr ControlId kList{"资源列表"};
inline constexpr std::string_view kSection = "VestrantTools";
// "name|address" entries separated by ";"; an entry without "|" is its own name.
inline constexpr std::string_view kLinksKey = "Links";
inline constexpr std::string_view kDefaultLinks =
    "Minecraft 服务端下载|https://www.minecraft.net/zh-hans/download/server;"
    "Java 运行环境下载|https://adoptium.net/zh-CN/temurin/releases/";
}  // namespace resources

struct ResourceLink {
  std::string name;
  std::string url;
};

std::vector<ResourceLink> ParseResourceLinks(std::string_view text);

class ResourcePage {
 public:
  using OpenUrl = std::function<bool(const std::string&)>;
  ResourcePage(Settings& settings, Ui& ui, OpenUrl open_url);

  // Fills "资源列表" from the settings.
  void Show();
  // A line of "资源列表" clicked.
  void OnLinkClicked(int index);
  const std::vector<ResourceLink>& Links() const { return links_; }

 private:
  Settings& settings_;
  Ui& ui_;
  OpenUrl open_url_;
  std::vector<ResourceLink> links_;
};

}  // namespace vestrant
