/*
 * Lays out a page with a clickable link list and a row of four buttons for server folders.
 * Describe records the controls and binds their events. A click in the list goes to the page
 * object by row, while a button goes through OpenFolder, which turns a reported problem into a
 * warning box.
 */
#include "app/extras/resources_feature.h"

#include <string>

#include "app/frame/pages.h"
#include "platform/desktop.h"

namespace vestrant {

ResourcesFeature::ResourcesFeature(AppServices& app)
    : app_(app), page_(app.GetSettings(), app.GetUi(), platform::OpenUrl), folder_opener_(platform::OpenFolder) {}

void ResourcesFeature::OpenFolder(FolderShortcut which) {
  // An empty string means success; anything else is the text to show. The opener is read from the
  // member at each call, so a replacement takes effect on the next click.
  const std::string problem = OpenFolderShortcut(app_.Dir(), which, folder_opener_);
  if (!problem.empty()) app_.GetUi().MessageBox(problem, "", mb::kOk | mb::kIconWarning);
}

void ResourcesFeature::Describe(DescriptionBuilder& b, ResourcesFeature* self) {
  using K = ControlKind;
  b.In(kResourcesPage);
  b.Heading(kResourcesPage, {16, 12, 400, 24}, "资源下载");
  b.Caption(kResourcesPage, {16, 40, 600, 22}, "点击一项，用浏览器打开它的网址。");
  // Filled by the core once the window is built.
  ControlSpec& links = b.Add(K::kListBox, resources::kList, kResourcesPage, {16, 68, 766, 304});
  links.hand_cursor = true;
  links.on.select = [self](int row) { self->page_.OnLinkClicked(row); };

  // The server's folders in the file manager.
  struct Shortcut {
    FolderShortcut which;
    ControlId id;
    int left, width;
  };
  const Shortcut shortcuts[] = {{FolderShortcut::kServer, folders::kServerButton, 16, 140},
                                {FolderShortcut::kPlugins, folders::kPluginsButton, 166, 100},
                                {FolderShortcut::kLogs, folders::kLogsButton, 276, 100},
                                {FolderShortcut::kWorld, folders::kWorldButton, 386, 100}};
  for (const Shortcut& s : shortcuts) {
    // Copied because the handler runs after the loop variable and the local array are gone.
    const FolderShortcut which = s.which;
    b.Add(K::kButton, s.id, kResourcesPage, {s.left, 388, s.width, 34}, std::string(FolderCaption(which))).on.click =
        [self, which] { self->OpenFolder(which); };
  }
}

}  // namespace vestrant
