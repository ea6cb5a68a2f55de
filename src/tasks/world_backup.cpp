/*
 * Packs a server's world folders into a ZIP archive, and runs restores under the same
 * one-at-a-time claim. A run takes the claim, reads the world's name from the properties file, has
 * a running server stop saving and flush, then collects, zips, reads back and renames the archive
 * before old ones are pruned. Console output arrives from outside through OnConsoleOutput and
 * reaches the waiting run through saved_, while report lines and results leave as posts through
 * guarded_. Callers that must not overlap a run queue with RunWhenIdle, which shares idle_mutex_
 * with the release of the claim.
 */
#include "tasks/world_backup.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <thread>

#include "base/bytes.h"
#include "base/log_line.h"
#include "platform/file_io.h"
#include "platform/fs.h"
#include "platform/thread_priority.h"
#include "properties/java_properties.h"
#include "properties/properties_file.h"
#include "tasks/world_archive.h"

namespace vestrant {

namespace {

constexpr std::string_view kRefusedText = "已有一个世界备份正在进行，请等它完成后再试。";
constexpr std::string_view kStartText = "开始备份世界：";
constexpr std::string_view kPausedText = "服务器正在运行：已发送 save-off 和 save-all flush，等待服务器保存世界……";
constexpr std::string_view kSavedText = "服务器已保存世界，开始打包。";
// After the seconds waited: a world the server may be writing is not archived.
constexpr std::string_view kNoConfirmText = "秒内没有收到服务器的保存确认，磁盘上的存档可能只写了一半，备份已取消。";
constexpr std::string_view kCancelledText = "备份已取消。";
constexpr std::string_view kServerGoneText = "服务器已经关闭，直接打包。";
constexpr std::string_view kResumedText = "已发送 save-on，服务器恢复自动保存。";
constexpr std::string_view kProgressText = "备份进度：";
constexpr std::string_view kDoneText = "世界备份完成：";
constexpr std::string_view kIncompleteText = "世界备份不完整：";
constexpr std::string_view kIncompleteKeptText =
    "这份备份缺少上面列出的文件，已按不完整的备份保存，不计入保留份数，也不会因此删除旧备份。";
constexpr std::string_view kFailedText = "世界备份失败：";
constexpr std::string_view kRetentionText = "按保留份数删除了旧备份：";
// Caps both the skipped-file report and the list of missing names; what lies beyond it is given as
// a number.
constexpr std::size_t kSkippedListed = 20;

// Compared with the whole message, so a longer line that merely contains one of these does not
// count.
constexpr std::string_view kSaveConfirmations[] = {"Saved the world", "Saved the game", "Save complete."};

std::string SkipReason(SkippedFile::Why why) {
  switch (why) {
    case SkippedFile::Why::kLock:
      return "已跳过（服务器的锁定文件）：";
    case SkippedFile::Why::kUnreadable:
      return "已跳过（无法读取）：";
    case SkippedFile::Why::kLink:
      return "已跳过（链接，不跟随）：";
    case SkippedFile::Why::kNotAFile:
      return "已跳过（不是普通文件）：";
    case SkippedFile::Why::kChanged:
      return "备份期间被改动（可能不完整）：";
  }
  return "已跳过：";
}

// Units are powers of 1024 and the unit is picked before rounding: 1536 gives "1.5 KB", while
// 1048575 is still below 1 MB and prints as "1024.0 KB".
std::string FormatSize(std::uint64_t bytes) {
  char buf[64];
  if (bytes < 1024) {
    std::snprintf(buf, sizeof buf, "%llu 字节", static_cast<unsigned long long>(bytes));
  } else if (bytes < (1ull << 20)) {
    std::snprintf(buf, sizeof buf, "%.1f KB", static_cast<double>(bytes) / 1024.0);
  } else if (bytes < (1ull << 30)) {
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  } else {
    std::snprintf(buf, sizeof buf, "%.2f GB", static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
  }
  return buf;
}

// A negative span, possible if the clock is set back during a run, prints as "0.0"; 12345 ms
// prints as "12.3".
std::string FormatSeconds(std::int64_t ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(std::max<std::int64_t>(ms, 0)) / 1000.0);
  return buf;
}

// An empty text or one with a sign fails, so a retention setting of "-1" falls back to the default
// instead of being converted.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Purely textual, without touching the disk. Whole parts are compared, so "a..b" passes, while
// "saves/../world" is refused although it would resolve inside the directory.
bool IsFolderBelowRunDir(const std::string& level) {
  // "C:x" is relative to another drive's current folder on Windows.
  const bool drive = level.size() >= 2 && level[1] == ':';
  if (level.empty() || drive || platform::IsAbsolutePath(level)) return false;
  for (const std::string& part : Split(ReplaceAll(level, "\\", "/"), "/")) {
    if (part == "..") return false;
  }
  return true;
}

// Checks each prefix of the path from the top: for "saves/main" first "saves", then "saves/main".
// The last part is included because CollectFolder relies on its root being no link. Returns the
// first link found, or an empty string.
std::string LinkOnTheWay(const RunDir& run_dir, const std::string& level) {
  std::string relative;
  for (const std::string& part : Split(ReplaceAll(level, "\\", "/"), "/")) {
    if (part.empty() || part == ".") continue;
    relative += (relative.empty() ? "" : std::string(platform::PathSeparator())) + part;
    const std::string path = run_dir.File(relative);
    if (platform::LinkInfoOf(path).link) return path;
  }
  return {};
}

namespace {

// Removes escape sequences (colours) and trailing blanks of a console line.
std::string PlainLine(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Skips ESC, "[" and the parameters up to a final byte in 0x40-0x7E; the loop's own ++i then
    // steps over that byte. "\x1b[32mDone\x1b[0m" becomes "Done", and an unterminated sequence
    // swallows the rest of the line.
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() && !(line[i] >= 0x40 && line[i] <= 0x7E)) ++i;
      continue;
    }
    out.push_back(line[i]);
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\r')) out.pop_back();
  return out;
}

// Zero-padded fields of falling weight, as in "20240305-070901", make text order equal time order;
// the retention sort in Archive depends on this.
std::string Timestamp(const platform::CalendarTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

// Sends "save-on" once the archive no longer reads the world, and on every way out.
class SavingPause {
 public:
  SavingPause(const BackupHooks& hooks, std::function<void(const std::string&)> report)
      : hooks_(hooks), report_(std::move(report)) {}
  // Covers the early returns and exceptions in Archive; after an explicit Resume it does nothing.
  ~SavingPause() { Resume(); }
  void Pause() {
    // Set before the command goes out, so that "save-on" still follows if sending throws half-way.
    paused_ = true;
    Send("save-off");
  }
  void Send(std::string_view command) {
    if (hooks_.send_command) hooks_.send_command(command);
  }
  // Clearing the flag first makes a second call harmless: "save-on" goes out once per Pause, and
  // not at all if the server was never paused.
  void Resume() {
    if (!paused_) return;
    paused_ = false;
    Send("save-on");
    report_(std::string(kResumedText));
  }

 private:
  // A reference, so the hooks must outlive the pause; Archive passes the backup object's own
  // member.
  const BackupHooks& hooks_;
  std::function<void(const std::string&)> report_;
  bool paused_ = false;
};

}  // namespace

// A missing key and an empty value both give "world".
std::string LevelNameFromProperties(std::string_view properties_text) {
  const std::string level = PropertyValueIn(properties_text, "level-name");
  return level.empty() ? std::string("world") : level;
}

bool IsSaveConfirmation(std::string_view line) {
  const std::string plain = PlainLine(line);
  // The server's own message, whole; chat ("<name> ...") and other senders'
  // lines do not count.
  std::optional<std::string_view> message = ServerMessage(plain);
  if (!message) return false;
  // The prefix is nine characters long, counting the blank after the colon.
  if (message->starts_with("CONSOLE: ")) message->remove_prefix(9);
  for (std::string_view text : kSaveConfirmations) {
    if (*message == text) return true;
  }
  return false;
}

WorldBackup::WorldBackup(const RunDir& run_dir, const Settings& settings, Poster& poster, Clock& clock,
                         BackupHooks hooks, BackupOptions options)
    : run_dir_(run_dir),
      settings_(settings),
      poster_(poster),
      clock_(clock),
      hooks_(std::move(hooks)),
      options_(options) {}

// The order matters. Joining ends the spawned runs, and the idle wait also covers a RunHere still
// active on another thread; with both over, nothing here posts through guarded_ any more and it
// can be revoked.
WorldBackup::~WorldBackup() {
  worker_.JoinAll();
  WaitUntilIdle();
  guarded_.Revoke();
}

// The compare-and-swap lets one of several simultaneous callers win. The cancel flag is cleared
// after winning, so a refused caller cannot wipe out a cancel meant for the run in progress.
bool WorldBackup::Claim() {
  bool expected = false;
  if (!running_.compare_exchange_strong(expected, true)) return false;
  cancel_.store(false);
  return true;
}

// The finished hook is posted ahead of the release, which puts it before the callbacks waiting for
// idle. It is copied into the post, together with the two values it needs.
void WorldBackup::Release(const BackupOutcome& outcome) {
  if (hooks_.finished) {
    guarded_.Post([finished = hooks_.finished, ok = outcome.ok, path = outcome.archive_path] { finished(ok, path); });
  }
  ReleaseClaim();
}

void WorldBackup::ReleaseClaim() {
  // Everything waiting is posted before the backup counts as ended, so that
  // whoever saw it end finds them queued.
  for (;;) {
    std::vector<std::function<void()>> then;
    {
      std::lock_guard<std::mutex> lock(idle_mutex_);
      // The empty check and the clearing of running_ share one lock with RunWhenIdle. A callback
      // is thus either queued in time to be seen here, or its caller finds the run ended and calls
      // it directly; none is stranded.
      if (when_idle_.empty()) {
        running_.store(false);
        break;
      }
      then.swap(when_idle_);
    }
    // Posted without the lock held. Callbacks added meanwhile land in the emptied list, and the
    // next round picks them up.
    for (auto& f : then) {
      guarded_.Post(std::move(f));
    }
  }
  idle_changed_.notify_all();
}

// True means only that the run began; its result comes later through the finished hook.
bool WorldBackup::Start() {
  if (!Claim()) {
    Report(std::string(kRefusedText));
    return false;
  }
  worker_.Spawn([this] {
    platform::LowerThisThreadPriority();
    Release(Run());
  });
  return true;
}

// Uses the same claim as a backup, so the two exclude each other. The outcome goes to this call's
// own callback, not to the finished hook.
bool WorldBackup::StartRestore(std::string archive_path, std::string level,
                               std::function<void(const RestoreOutcome&)> finished, int stop_wait_ms) {
  if (!Claim()) {
    Report(std::string(kRefusedText));
    return false;
  }
  worker_.Spawn([this, archive_path = std::move(archive_path), level = std::move(level),
                 finished = std::move(finished), stop_wait_ms] {
    platform::LowerThisThreadPriority();
    RestoreOutcome outcome;
    try {
      const std::int64_t deadline = clock_.NowMs() + stop_wait_ms;
      // Without an is_running hook the server counts as stopped and the restore starts at once.
      while (hooks_.is_running && hooks_.is_running()) {
        if (clock_.NowMs() >= deadline) {
          outcome.failure = "服务器在 " + std::to_string(stop_wait_ms / 1000) + " 秒内没有关闭，世界未改动。";
          break;
        }
        clock_.SleepMs(options_.poll_ms);
      }
      // A failure already set here means the wait ran out, so the world is left untouched.
      if (outcome.failure.empty()) {
        outcome = RestoreWorld(run_dir_, archive_path, level, platform::UnixTimeNow(),
                               [this](const std::string& line) { Report(line); });
      }
    } catch (const std::exception& e) {
      outcome = {};
      outcome.failure = std::string("内部错误（") + e.what() + "），世界可能未完全恢复。";
    }
    if (finished) guarded_.Post([finished, outcome] { finished(outcome); });
    ReleaseClaim();
  });
  return true;
}

// Runs on the calling thread and blocks until the end, without lowering that thread's priority.
// The finished hook is still posted, in addition to the returned outcome.
BackupOutcome WorldBackup::RunHere() {
  if (!Claim()) {
    Report(std::string(kRefusedText));
    BackupOutcome refused;
    refused.failure = std::string(kRefusedText);
    return refused;
  }
  BackupOutcome outcome = Run();
  Release(outcome);
  return outcome;
}

void WorldBackup::WaitUntilIdle() {
  std::unique_lock<std::mutex> lock(idle_mutex_);
  idle_changed_.wait(lock, [&] { return !running_.load(); });
}

// While a run is active the callback is posted later through guarded_; otherwise it runs before
// this returns, on the caller's thread.
void WorldBackup::RunWhenIdle(std::function<void()> then) {
  {
    std::lock_guard<std::mutex> lock(idle_mutex_);
    if (running_.load()) {
      when_idle_.push_back(std::move(then));
      return;
    }
  }
  // Called after the lock is dropped, so the callback may itself call RunWhenIdle or start a
  // backup without deadlocking.
  then();
}

// Output may be cut anywhere: "Saved the" followed by " world\n" is joined in partial_line_ and
// tested at the line end. Bytes that arrive outside a save wait are dropped.
void WorldBackup::OnConsoleOutput(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(watch_mutex_);
  if (!watching_) return;
  for (char c : bytes) {
    if (c == '\n') {
      if (IsSaveConfirmation(partial_line_)) saved_.store(true);
      partial_line_.clear();
    } else if (partial_line_.size() < 4096) {
      partial_line_.push_back(c);
    }
  }
}

// An empty setting means the default folder, a relative one is taken from the server directory,
// and an absolute one is used as it is.
std::string WorldBackup::BackupDirectory() const {
  const std::string dir(TrimBlanks(settings_.ReadSetting(cfg::kBackup, cfg::kBackupDir)));
  if (dir.empty()) return run_dir_.File(kBackupFolder);
  if (platform::IsAbsolutePath(dir)) return dir;
  return run_dir_.File(dir);
}

void WorldBackup::Report(const std::string& text) {
  if (!hooks_.report) return;
  guarded_.Post([report = hooks_.report, text] { report(text); });
}

int WorldBackup::Workers() const {
  if (options_.workers > 0) return options_.workers;
  // Every core, up to four: the backup's threads run below the server's
  // priority, so they take only the time the game leaves.
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1, and
  // 16 cores into 4.
  return static_cast<int>(std::clamp(cores, 1u, 4u));
}

// True means the files may be read: the save was confirmed, or the server has ended. False stands
// for both a timeout and a cancel, which Archive tells apart by looking at cancel_.
bool WorldBackup::WaitForSave() {
  const std::int64_t deadline = clock_.NowMs() + options_.save_wait_ms;
  while (!saved_.load()) {
    if (hooks_.is_running && !hooks_.is_running()) {
      Report(std::string(kServerGoneText));
      return true;
    }
    if (clock_.NowMs() >= deadline || cancel_.load()) return false;
    clock_.SleepMs(options_.poll_ms);
  }
  Report(std::string(kSavedText));
  return true;
}

BackupOutcome WorldBackup::Run() {
  try {
    const std::int64_t started = clock_.NowMs();
    std::string properties;
    // Stays in force when the properties file cannot be read.
    std::string level = "world";
    if (platform::ReadRunDirFile(run_dir_.File(kPropertiesFileName), properties, platform::kTextFileLimit)) {
      // The server refuses a file with a broken \u escape as a whole and runs
      // with another world than the one it names: none is guessed here.
      if (const std::size_t line = ParseProperties(properties).malformed_line; line > 0) {
        BackupOutcome refused;
        refused.failure = "server.properties 第 " + std::to_string(line) +
                          " 行的 \\u 转义不完整，服务器读不了这个文件，无法确定要备份的世界。";
        Report(std::string(kFailedText) + refused.failure);
        return refused;
      }
      level = LevelNameFromProperties(properties);
    }
    Report(std::string(kStartText) + level);
    // The start time was taken before the properties were read, so the reported duration includes
    // the wait for the save.
    return Archive(level, BackupDirectory(), started);
  } catch (const std::exception& e) {
    BackupOutcome failed;
    failed.failure = std::string("内部错误（") + e.what() + "）";
    Report(std::string(kFailedText) + failed.failure);
    return failed;
  }
}

BackupOutcome WorldBackup::Archive(const std::string& level, const std::string& backup_dir, std::int64_t started_ms) {
  BackupOutcome outcome;
  // Reports the reason and returns a copy of the outcome, so a caller can leave with "return
  // fail(...)". It deletes nothing: a temporary file must be removed before it is called.
  auto fail = [&](std::string why) {
    outcome.ok = false;
    outcome.failure = std::move(why);
    Report(std::string(kFailedText) + outcome.failure);
    return outcome;
  };
  // The name, link and existence checks come before the backup folder is made, so a bad level name
  // leaves nothing on disk.
  if (!IsFolderBelowRunDir(level)) return fail("level-name 不是服务器目录里的文件夹：" + level);
  const std::string world = run_dir_.File(level);
  if (const std::string link = LinkOnTheWay(run_dir_, level); !link.empty()) {
    return fail("世界文件夹的路径上有链接，备份不跟随链接：" + link);
  }
  if (!platform::IsDirectory(world)) return fail("找不到世界文件夹 " + world);
  // Only its owner may look into a backup folder the manager creates.
  if (!platform::MakeDirectories(backup_dir, true)) return fail("无法创建备份目录 " + backup_dir);

  const std::string sep(platform::PathSeparator());
  // What an earlier run that was ended half-way left behind.
  std::vector<platform::DirectoryEntry> existing;
  platform::ReadDirectoryEntries(backup_dir, existing);
  // Only this server's: another one sharing the folder may be writing its own.
  const std::string server = ServerTag(run_dir_.Path());
  for (const platform::DirectoryEntry& e : existing) {
    const std::optional<ArchiveName> n = ParseArchiveName(e.name);
    // The claim is held, so no run of this object is still writing such a file.
    if (n && n->temporary && n->server == server) platform::RemoveFile(backup_dir + sep + e.name);
  }

  ArchiveName archive_name;
  archive_name.stem = ArchiveStem(level);
  archive_name.server = server;
  archive_name.stamp = Timestamp(platform::LocalCalendarTime(platform::UnixTimeNow()));
  // Differs from the final name by the temporary flag at this point; whether the archive is
  // complete is known only after the world has been read.
  ArchiveName temp_name = archive_name;
  temp_name.temporary = true;
  const std::string temp_path = backup_dir + sep + BuildArchiveName(temp_name);

  SavingPause pause(hooks_, [this](const std::string& t) { Report(t); });
  if (hooks_.is_running && hooks_.is_running()) {
    pause.Pause();
    {
      // Watching starts before "save-all flush" is sent, so a quick answer is not missed. Clearing
      // the flag and the partial line keeps leftovers of an earlier wait from counting as this
      // one's confirmation.
      std::lock_guard<std::mutex> lock(watch_mutex_);
      watching_ = true;
      partial_line_.clear();
      saved_.store(false);
    }
    // "flush": the server writes every chunk before it confirms.
    pause.Send("save-all flush");
    Report(std::string(kPausedText));
    const bool saved = WaitForSave();
    {
      std::lock_guard<std::mutex> lock(watch_mutex_);
      watching_ = false;
    }
    if (!saved) {
      // Saving is switched back on before the failure is reported; the destructor would do it too,
      // but after that message.
      pause.Resume();
      if (cancel_.load()) return fail(std::string(kCancelledText));
      return fail(std::to_string(options_.save_wait_ms / 1000) + std::string(kNoConfirmText));
    }
  }

  ArchiveList list;
  // Trailing separators are stripped, "/srv/backups/" becoming "/srv/backups", while a lone "/" is
  // kept by the size test.
  std::string exclude = backup_dir;
  while (exclude.size() > 1 && (exclude.back() == '/' || exclude.back() == sep.back())) exclude.pop_back();
  if (!CollectFolder(world, level, list, exclude)) return fail("无法读取世界文件夹 " + world);
  // Sibling folders of the world, such as "world_nether" and "world_the_end". A missing one is no
  // error, but one that exists and cannot be read fails the backup.
  for (const char* suffix : {"_nether", "_the_end"}) {
    const std::string extra = run_dir_.File(level + suffix);
    if (platform::LinkInfoOf(extra).link) {
      // Listed as a link, it later counts as missing and makes the archive incomplete.
      list.skipped.push_back({level + suffix + "/", SkippedFile::Why::kLink});
      continue;
    }
    if (platform::IsDirectory(extra) && !CollectFolder(extra, level + suffix, list, exclude)) {
      return fail("无法读取世界文件夹 " + extra);
    }
  }

  ZipWriteOptions zip_options;
  zip_options.workers = Workers();
  zip_options.level = options_.level;
  zip_options.cancel = &cancel_;
  const std::uint64_t total = list.total_bytes;
  int next_mark = 10;
  // May change next_mark without a lock, since WriteZip never calls it from two threads at once.
  zip_options.progress = [&](std::uint64_t done) {
    if (options_.progress) options_.progress(done);
    // Multiplies instead of dividing, and loops because one step can pass several marks. With a
    // total of 200 and 50 done, 5000 reaches 2000 and 4000 but not 6000, so 10% and 20% are
    // reported. A total of 0 reports none.
    while (total > 0 && next_mark <= 100 && done * 100 >= total * static_cast<std::uint64_t>(next_mark)) {
      Report(std::string(kProgressText) + std::to_string(next_mark) + "%");
      next_mark += 10;
    }
  };
  ZipResult written = WriteZip(temp_path, list.items, zip_options);
  // A full disk is given back before the server may save again.
  if (!written.ok()) platform::RemoveFile(temp_path);
  // The world has been read by now, so the server may save again while the archive is being
  // checked.
  pause.Resume();

  std::vector<SkippedFile> skipped = list.skipped;
  skipped.insert(skipped.end(), written.unreadable.begin(), written.unreadable.end());
  skipped.insert(skipped.end(), written.changed.begin(), written.changed.end());
  // Reported before the status is looked at, so a failed backup also tells which files were
  // skipped.
  for (std::size_t i = 0; i < skipped.size() && i < kSkippedListed; ++i) {
    Report(SkipReason(skipped[i].why) + skipped[i].name);
  }
  if (skipped.size() > kSkippedListed) {
    Report("另有 " + std::to_string(skipped.size() - kSkippedListed) + " 个文件被跳过。");
  }

  if (!written.ok()) {
    switch (written.status) {
      case ZipResult::Status::kDiskFull:
        return fail("磁盘空间不足，没有写完的备份文件已删除。");
      case ZipResult::Status::kReadFailed:
        return fail("读取文件时出错：" + written.detail);
      case ZipResult::Status::kChanged:
        return fail("备份期间文件变大了：" + written.detail);
      case ZipResult::Status::kCancelled:
        return fail(std::string(kCancelledText));
      default:
        return fail("无法写入备份文件 " + temp_path);
    }
  }
  // Checked under its temporary name, so an archive that does not read back correctly never gets
  // the final name.
  const std::string problem = CheckZip(temp_path, written.entries, zip_options.workers);
  if (!problem.empty()) {
    platform::RemoveFile(temp_path);
    return fail("备份文件校验失败（" + problem + "），已删除。");
  }
  // The server's lock is no loss; anything else left out, or read while it
  // changed, is.
  for (const SkippedFile& f : skipped) {
    if (f.why != SkippedFile::Why::kLock) outcome.missing.push_back(f);
  }
  // Goes into the file name, which is how later retention runs tell complete archives from
  // incomplete ones.
  archive_name.complete = outcome.missing.empty();
  const std::string name = BuildArchiveName(archive_name);
  const std::string final_path = backup_dir + sep + name;
  if (!platform::RenameOver(temp_path, final_path)) {
    platform::RemoveFile(temp_path);
    return fail("无法把备份文件改名为 " + final_path);
  }
  outcome.ok = true;
  outcome.complete = archive_name.complete;
  outcome.archive_path = final_path;
  outcome.archive_bytes = written.archive_bytes;
  Report(std::string(outcome.complete ? kDoneText : kIncompleteText) + name + "，大小 " +
         FormatSize(written.archive_bytes) + "，用时 " + FormatSeconds(clock_.NowMs() - started_ms) + " 秒（保存在 " +
         backup_dir + "）。");
  // Returns before retention, so an incomplete backup never causes an older one to be deleted.
  if (!outcome.complete) {
    std::string names;
    for (std::size_t i = 0; i < outcome.missing.size() && i < kSkippedListed; ++i) {
      names += (names.empty() ? "" : "、") + outcome.missing[i].name;
    }
    if (outcome.missing.size() > kSkippedListed) names += " 等 " + std::to_string(outcome.missing.size()) + " 个文件";
    Report("缺少或不可靠的文件：" + names);
    Report(std::string(kIncompleteKeptText));
    return outcome;
  }

  // Retention, only now that a complete new archive is there; it counts this
  // server's complete archives of this world, and an incomplete one goes only
  // once it is older than every complete one kept.
  const std::string keep_text(TrimBlanks(settings_.ReadSetting(cfg::kBackup, cfg::kBackupKeep)));
  // "0" turns retention off through the test below; an empty or non-numeric setting uses the
  // default.
  const long long keep = AllDigits(keep_text) ? ToInt(keep_text) : cfg::kDefaultBackupKeep;
  if (keep > 0) {
    struct Found {
      std::string stamp, file;
      bool complete;
    };
    std::vector<Found> archives;
    // Read again because the earlier listing predates the new archive and still holds the removed
    // temporary files.
    platform::ReadDirectoryEntries(backup_dir, existing);
    for (const platform::DirectoryEntry& e : existing) {
      if (e.info.kind != platform::FileInfo::Kind::kFile || !IsArchiveOf(e.name, archive_name.stem, server)) continue;
      const ArchiveName n = *ParseArchiveName(e.name);
      archives.push_back({n.stamp, e.name, n.complete});
    }
    // Newest first: the stamp sorts.
    std::sort(archives.begin(), archives.end(), [](const Found& a, const Found& b) { return a.stamp > b.stamp; });
    std::size_t complete_seen = 0;
    std::string oldest_kept;
    for (const Found& a : archives) {
      // The new archive is counted and kept wherever its stamp sorts, even if the clock was set
      // back and older archives carry later stamps.
      if (a.file == name) {
        ++complete_seen;
        oldest_kept = a.stamp;
        continue;
      }
      bool drop = false;
      // With a limit of 2 and stamps 05 (new), 04 complete, 03 incomplete, 02 complete, 01
      // incomplete: 05 and 04 fill the limit, and the other three go. With a limit of 3, 03 is met
      // while two are counted and stays, 02 becomes the oldest kept, and 01 goes.
      if (a.complete) {
        drop = complete_seen >= static_cast<std::size_t>(keep);
        if (!drop) {
          ++complete_seen;
          oldest_kept = a.stamp;
        }
      } else {
        drop = complete_seen >= static_cast<std::size_t>(keep) && a.stamp < oldest_kept;
      }
      // An archive that could not be removed is left out of the report, and the backup still
      // counts as successful.
      if (drop && platform::RemoveFile(backup_dir + sep + a.file)) outcome.deleted.push_back(a.file);
    }
    if (!outcome.deleted.empty()) {
      // The loop ran from newest to oldest; sorting by name puts the older stamps first in the
      // report.
      std::sort(outcome.deleted.begin(), outcome.deleted.end());
      std::string names;
      for (const std::string& n : outcome.deleted) names += (names.empty() ? "" : "、") + n;
      Report(std::string(kRetentionText) + names + "（保留 " + std::to_string(keep) + " 份）");
    }
  }
  return outcome;
}

}  // namespace vestrant
