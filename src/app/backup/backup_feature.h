#pragma once
// The world backups: "立即备份", "恢复备份" (the window "备份与恢复") and
// "打开备份目录" on the tasks page, the backup task's action, and the wait of
// the launch, the stop and the exit for a backup or restore that runs.
#include "app/app_services.h"
#include "app/description_builder.h"
#include "tasks/backup_window.h"
#include "tasks/world_backup.h"

namespace vestrant {

class BackupFeature {
 public:
  explicit BackupFeature(AppServices& app);
  BackupFeature(const BackupFeature&) = delete;
  BackupFeature& operator=(const BackupFeature&) = delete;

  // With `self` null the events are bound to nothing that can run.
  static void Describe(DescriptionBuilder& b, BackupFeature* self);

  // "立即备份" and the backup task.
  void Start() { backup_.Start(); }
  // "打开备份目录": made when missing; one that cannot be opened says so in a box.
  void OpenFolder();

  WorldBackup& Backup() { return backup_; }
  BackupWindow& Window() { return window_; }

  // This server's archives in the backup folder, newest first.
  std::vector<BackupArchive> Archives() const;
  // After the yes of "恢复": a running server is stopped first.
  void Restore(const BackupArchive& archive);

 private:
  std::string Level() const;
  void OnRestored(const std::string& name, const RestoreOutcome& outcome);

  AppServices& app_;
  // Waits for a running backup before the server control goes.
  WorldBackup backup_;
  BackupWindow window_;
};

}  // namespace vestrant
