#include "app/backup/backup_feature.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/console/console_feature.h"
#include "app/frame/pages.h"
#include "platform/desktop.h"
#include "platform/file_io.h"
#include "platform/fs.h"
#include "properties/properties_file.h"
#include "tasks/task_list.h"

namespace vestrant {

namespace {
constexpr std::string_view kBackupFolderFailedText = "无法打开备份目录：";
}  // namespace

BackupFeature::BackupFeature(AppServices& app)
    : app_(app),
      backup_(app.Dir(), app.GetSettings(), app.GetPoster(), app.GetClock(),
              BackupHooks{.is_running = [&app] { return app.Server().Running(); },
                          .send_command = [&app](std::string_view t) { return app.Server().Send(t); },
                          .report = [&app](const std::string& line) { app.Server().Append(line + "\r\n"); },
                          .finished = nullptr}),
      window_(app.GetUi(), BackupWindow::Hooks{.list = [this] { return Archives(); },
                                               .level = [this] { return Level(); },
                                               .busy = [this] { return backup_.IsRunning(); },
                                               .restore = [this](const BackupArchive& a) { Restore(a); }}) {
  app.Server().Control().ObserveOutput([this](std::string_view chunk) { backup_.OnConsoleOutput(chunk); });
  app.Server().WaitFor(backup_);
}

void BackupFeature::OpenFolder() {
  const std::string dir = backup_.BackupDirectory();
  // Created as the backup creates it: for its owner only.
  if (!platform::MakeDirectories(dir, true) || !platform::OpenFolder(dir)) {
    app_.GetUi().MessageBox(std::string(kBackupFolderFailedText) + dir, "", mb::kOk | mb::kIconError);
  }
}

std::string BackupFeature::Level() const {
  std::string properties;
  if (!platform::ReadRunDirFile(app_.Dir().File(kPropertiesFileName), properties, platform::kTextFileLimit)) {
    return "world";
  }
  return LevelNameFromProperties(properties);
}

std::vector<BackupArchive> BackupFeature::Archives() const {
  const std::string dir = backup_.BackupDirectory();
  const std::string stem = ArchiveStem(Level());
  const std::string server = ServerTag(app_.Dir().Path());
  std::vector<platform::DirectoryEntry> entries;
  platform::ReadDirectoryEntries(dir, entries);
  std::vector<std::pair<std::string, BackupArchive>> found;
  for (const platform::DirectoryEntry& e : entries) {
    if (e.info.link || e.info.kind != platform::FileInfo::Kind::kFile) continue;
    const std::optional<ArchiveName> name = ParseArchiveName(e.name);
    // This server's, and those from before names said which server made
    // them: restoring one is the user's choice, as deleting it is.
    if (!name || name->temporary || name->stem != stem || (!name->server.empty() && name->server != server)) continue;
    found.push_back({name->stamp, {.name = e.name,
                                   .path = dir + std::string(platform::PathSeparator()) + e.name,
                                   .mtime = e.info.mtime,
                                   .size = e.info.size,
                                   .complete = name->complete}});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second.name > b.second.name;
  });
  std::vector<BackupArchive> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

void BackupFeature::Restore(const BackupArchive& archive) {
  if (app_.Server().Running()) {
    app_.Server().Append("\r\n[开服器信息] 正在关闭服务器，关闭后恢复备份 " + archive.name + "……\r\n");
    app_.Server().Stop();
  }
  const std::string name = archive.name;
  if (backup_.StartRestore(archive.path, Level(),
                           [this, name](const RestoreOutcome& outcome) { OnRestored(name, outcome); })) {
    app_.Server().Append("开始恢复备份：" + name + "\r\n");
  }
}

void BackupFeature::OnRestored(const std::string& name, const RestoreOutcome& outcome) {
  Ui& ui = app_.GetUi();
  if (!outcome.ok) {
    app_.Server().Append("恢复备份失败：" + outcome.failure + "\r\n");
    ui.MessageBox("恢复备份失败：" + outcome.failure, std::string(backup_window::kTitle), mb::kOk | mb::kIconError);
    return;
  }
  app_.Server().Append("恢复备份完成：" + name + "，共 " + std::to_string(outcome.files) + " 个文件。\r\n");
  if (app_.Server().Running()) return;
  if (ui.MessageBox("世界已从备份 " + name + " 恢复。是否现在启动服务器？", std::string(backup_window::kTitle),
                    mb::kYesNo | mb::kIconQuestion) == mb::kIdYes) {
    app_.Server().LaunchAsked();
  }
}

void BackupFeature::Describe(DescriptionBuilder& b, BackupFeature* self) {
  b.In(kTasksPage);
  b.Add(ControlKind::kButton, tasks::kBackupNowButton, kTasksPage, {516, 396, 120, 34}, "立即备份").on.click = [self] {
    self->Start();
  };
  b.Add(ControlKind::kButton, tasks::kBackupFolderButton, kTasksPage, {646, 396, 140, 34}, "打开备份目录").on.click =
      [self] { self->OpenFolder(); };
  b.Add(ControlKind::kButton, backup_window::kOpenButton, kTasksPage, {386, 396, 120, 34},
        std::string(backup_window::kOpenButton.name))
      .on.click = [self] { self->window_.Open(); };
  b.In(backup_window::kWindow);
  DescribeBackupWindow(
      [&b](ControlKind kind, ControlId id, ControlId parent, Rect rect, std::string caption) -> ControlSpec& {
        return b.Add(kind, id, parent, rect, std::move(caption));
      },
      [self]() -> BackupWindow* { return self ? &self->window_ : nullptr; });
}

}  // namespace vestrant
