#pragma once
// The resources page "资源下载": the list of links, and the shortcuts to the
// server's folders in the file manager.
#include "app/app_services.h"
#include "app/description_builder.h"
#include "extras/folder_shortcuts.h"
#include "extras/resource_page.h"

namespace vestrant {

class ResourcesFeature {
 public:
  explicit ResourcesFeature(AppServices& app);
  ResourcesFeature(const ResourcesFeature&) = delete;
  ResourcesFeature& operator=(const ResourcesFeature&) = delete;

  // With `self` null the events are bound to nothing that can run.
  static void Describe(DescriptionBuilder& b, ResourcesFeature* self);

  void OnCreated() { page_.Show(); }

  // "打开服务器目录", "插件目录", "日志目录", "世界目录": a folder that is
  // missing or cannot be opened says so in a box.
  void OpenFolder(FolderShortcut which);
  // Tests open no file manager.
  void SetFolderOpener(FolderOpener open) { folder_opener_ = std::move(open); }

  ResourcePage& Page() { return page_; }

 private:
  AppServices& app_;
  ResourcePage page_;
  FolderOpener folder_opener_;
};

}  // namespace vestrant
