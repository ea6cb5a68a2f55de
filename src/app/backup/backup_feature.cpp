#include "app/backup/backup_feature.h"

#include <string>

#include "app/console/console_feature.h"
#include "app/frame/pages.h"
#include "platform/desktop.h"
#include "platform/file_io.h"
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
                          .finished = nullptr}) {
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

void BackupFeature::Describe(DescriptionBuilder& b, BackupFeature* self) {
  b.In(kTasksPage);
  b.Add(ControlKind::kButton, tasks::kBackupNowButton, kTasksPage, {516, 396, 120, 34}, "立即备份").on.click = [self] {
    self->Start();
  };
  b.Add(ControlKind::kButton, tasks::kBackupFolderButton, kTasksPage, {646, 396, 140, 34}, "打开备份目录").on.click =
      [self] { self->OpenFolder(); };
}

}  // namespace vestrant
