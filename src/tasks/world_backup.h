#pragma once
// World backups: the world folder named by level-name (with the plugin-server
// "_nether" and "_the_end" folders beside it) into backups/ under a name that
// tells the world, the server folder and the time (tasks/archive_name.h), on
// a worker thread. A running server is told "save-off" and "save-all flush"
// first and always "save-on" afterwards; without its confirmation nothing is
// archived. The archive is written under a temporary name and renamed only
// once it has been read back whole. One that lacks a file (or holds one that
// changed while it was read) is kept under a name that says it is incomplete;
// only after a complete one are this server's oldest complete archives beyond
// "Keep" deleted.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/guarded_poster.h"
#include "base/poster.h"
#include "platform/run_dir.h"
#include "base/worker_set.h"
#include "config/settings.h"
#include "tasks/archive_name.h"
#include "tasks/world_archive.h"
#include "tasks/world_restore.h"

namespace vestrant {

namespace cfg {
inline constexpr std::string_view kBackup = "VestrantBackup";
inline constexpr std::string_view kBackupDir = "Dir";    // empty: "backups" in the run directory
inline constexpr std::string_view kBackupKeep = "Keep";  // archives kept per world; 0 keeps all
inline constexpr int kDefaultBackupKeep = 10;
}  // namespace cfg

inline constexpr std::string_view kBackupFolder = "backups";
// How long a running server gets to confirm "save-all".
inline constexpr int kSaveConfirmWaitMs = 60000;
// For the exit or stop that waits for a backup still running.
inline constexpr std::string_view kBackupWaitNotice = "正在备份世界，备份完成后继续……";

struct BackupHooks {
  // Whether the server runs. Called from the backup's thread.
  std::function<bool()> is_running;
  // Sends one console command line. Called from the backup's thread.
  std::function<bool(std::string_view)> send_command;
  // One line of feedback for the console box (no line end), in the system
  // code page. Posted: it runs on the thread that drains the poster.
  std::function<void(const std::string&)> report;
  // After the backup ended, succeeded or not; posted after its last report.
  std::function<void(bool ok, const std::string& archive_path)> finished;
};

struct BackupOptions {
  // Threads that deflate; 0: one a processor, at most 4 (all below normal priority).
  int workers = 0;
  int level = 6;
  int save_wait_ms = kSaveConfirmWaitMs;
  int poll_ms = 50;
  // Bytes of the world read so far, on the thread that read them (for those
  // that follow the archive: benchmarks, tests).
  std::function<void(std::uint64_t done)> progress = nullptr;
};

struct BackupOutcome {
  bool ok = false;  // an archive was written, complete or not
  bool complete = false;
  // What a backup that is not complete lacks (or holds as it changed).
  std::vector<SkippedFile> missing;
  std::string archive_path;  // the final name, when ok
  std::string failure;       // why not, when not ok
  std::uint64_t archive_bytes = 0;
  std::vector<std::string> deleted;  // old archives removed by retention
};

// The world folder's name from a server.properties text: the value of
// "level-name" as the server reads it; "world" when missing or empty.
std::string LevelNameFromProperties(std::string_view properties_text);
// A level name may name a folder below the run directory, never one outside it.
bool IsFolderBelowRunDir(const std::string& level);
// The first folder on the way from the run directory to the world (the
// world's own folder included) that is a link; empty when there is none.
std::string LinkOnTheWay(const RunDir& run_dir, const std::string& level);
// Whether the server confirmed a "save-all" with that console line (without
// its line end): a console message "Saved the world" (up to 1.12), "Saved the
// game" (from 1.13) or "Save complete." (the plugin servers of 1.7.10).
bool IsSaveConfirmation(std::string_view line);

class WorldBackup {
 public:
  WorldBackup(const RunDir& run_dir, const Settings& settings, Poster& poster, Clock& clock, BackupHooks hooks,
              BackupOptions options = {});
  // Waits for a backup still running.
  ~WorldBackup();
  WorldBackup(const WorldBackup&) = delete;
  WorldBackup& operator=(const WorldBackup&) = delete;

  // Starts a backup on a worker thread ("备份世界", "立即备份"). While one runs
  // it is refused with a message, and false. GUI thread.
  bool Start();
  // The whole backup on the calling thread (benchmarks, tools). Refused, as
  // Start is, while another runs.
  BackupOutcome RunHere();

  // Puts the archive back as the world `level` on a worker thread ("恢复" of
  // the backup window), holding the same place a backup holds: launches,
  // stops and backups wait for it as for a backup. A server still running
  // (told to stop by the caller) is given `stop_wait_ms` to end; still
  // running then, nothing is changed. `finished` is posted at the end.
  // Refused, and false, while a backup or another restore runs. GUI thread.
  bool StartRestore(std::string archive_path, std::string level,
                    std::function<void(const RestoreOutcome&)> finished, int stop_wait_ms = 60000);

  // Any thread.
  bool IsRunning() const { return running_.load(); }
  // Ends the running backup early: no archive, saving turned back on (the
  // exit that will not wait). Any thread.
  void Cancel() { cancel_.store(true); }
  // Blocks until no backup runs.
  void WaitUntilIdle();
  // Runs `then` at once when no backup runs, otherwise posts it after the
  // running one has ended (for a stop or an exit that waits). GUI thread.
  void RunWhenIdle(std::function<void()> then);

  // Every piece of the server's console output, as read (a line may come in
  // pieces). Console reader thread.
  void OnConsoleOutput(std::string_view bytes);

  // Where the archives go, from the "Dir" setting.
  std::string BackupDirectory() const;

 private:
  bool Claim();
  void Release(const BackupOutcome& outcome);
  void ReleaseClaim();
  BackupOutcome Run();
  BackupOutcome Archive(const std::string& level, const std::string& backup_dir, std::int64_t started_ms);
  bool WaitForSave();
  void Report(const std::string& text);
  int Workers() const;

  const RunDir& run_dir_;
  const Settings& settings_;
  Poster& poster_;
  Clock& clock_;
  BackupHooks hooks_;
  BackupOptions options_;

  std::atomic<bool> running_{false};
  std::atomic<bool> cancel_{false};
  std::mutex idle_mutex_;
  std::condition_variable idle_changed_;
  std::vector<std::function<void()>> when_idle_;

  // The console watch for the save confirmation.
  std::mutex watch_mutex_;
  bool watching_ = false;
  std::string partial_line_;
  std::atomic<bool> saved_{false};

  // Revoked as the object goes: a hook still queued then does nothing.
  GuardedPoster guarded_{poster_};
  WorkerSet worker_;
};

}  // namespace vestrant
