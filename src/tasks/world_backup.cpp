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
constexpr std::string_view kPausedText = "服务器正在运行：已发送 save-off 和 save-all，等待服务器保存世界……";
constexpr std::string_view kSavedText = "服务器已保存世界，开始打包。";
constexpr std::string_view kNoConfirmText = "60秒内没有收到服务器的保存确认，按磁盘上现有的存档继续备份。";
constexpr std::string_view kServerGoneText = "服务器已经关闭，直接打包。";
constexpr std::string_view kResumedText = "已发送 save-on，服务器恢复自动保存。";
constexpr std::string_view kProgressText = "备份进度：";
constexpr std::string_view kDoneText = "世界备份完成：";
constexpr std::string_view kFailedText = "世界备份失败：";
constexpr std::string_view kRetentionText = "按保留份数删除了旧备份：";
constexpr std::size_t kSkippedListed = 20;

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
  }
  return "已跳过：";
}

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

std::string FormatSeconds(std::int64_t ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(std::max<std::int64_t>(ms, 0)) / 1000.0);
  return buf;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool IsFolderBelowRunDir(const std::string& level) {
  // "C:x" is relative to another drive's current folder on Windows.
  const bool drive = level.size() >= 2 && level[1] == ':';
  if (level.empty() || drive || platform::IsAbsolutePath(level)) return false;
  for (const std::string& part : Split(ReplaceAll(level, "\\", "/"), "/")) {
    if (part == "..") return false;
  }
  return true;
}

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

std::string Timestamp(const platform::CalendarTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

// "-YYYYMMDD-HHMMSS.zip" at the end of a name.
bool EndsWithArchiveStamp(std::string_view name) {
  constexpr std::string_view kZip = ".zip";
  if (name.size() < 20 || !EndsWith(name, kZip)) return false;
  std::string_view stamp = name.substr(name.size() - 20, 16);  // "-YYYYMMDD-HHMMSS"
  return stamp[0] == '-' && stamp[9] == '-' && AllDigits(stamp.substr(1, 8)) && AllDigits(stamp.substr(10, 6));
}

// Sends "save-on" once the archive no longer reads the world, and on every way out.
class SavingPause {
 public:
  SavingPause(const BackupHooks& hooks, std::function<void(const std::string&)> report)
      : hooks_(hooks), report_(std::move(report)) {}
  ~SavingPause() { Resume(); }
  void Pause() {
    paused_ = true;
    Send("save-off");
  }
  void Send(std::string_view command) {
    if (hooks_.send_command) hooks_.send_command(command);
  }
  void Resume() {
    if (!paused_) return;
    paused_ = false;
    Send("save-on");
    report_(std::string(kResumedText));
  }

 private:
  const BackupHooks& hooks_;
  std::function<void(const std::string&)> report_;
  bool paused_ = false;
};

}  // namespace

std::string LevelNameFromProperties(std::string_view properties_text) {
  const std::string level = PropertyValueIn(properties_text, "level-name");
  return level.empty() ? std::string("world") : level;
}

std::string ArchiveStem(std::string_view level) {
  std::string out;
  for (char c : level) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool bad = u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                     c == '>' || c == '|';
    out.push_back(bad ? '_' : c);
  }
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.back() = '_';
  return out.empty() ? std::string("world") : out;
}

bool IsArchiveOf(std::string_view file_name, std::string_view stem) {
  return file_name.size() == stem.size() + 20 && StartsWith(file_name, stem) && EndsWithArchiveStamp(file_name);
}

bool IsSaveConfirmation(std::string_view line) {
  const std::string plain = PlainLine(line);
  // The server's own message, whole; chat ("<name> ...") and other senders'
  // lines do not count.
  std::optional<std::string_view> message = ServerMessage(plain);
  if (!message) return false;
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

WorldBackup::~WorldBackup() {
  worker_.JoinAll();
  WaitUntilIdle();
  guarded_.Revoke();
}

bool WorldBackup::Claim() {
  bool expected = false;
  return running_.compare_exchange_strong(expected, true);
}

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
      if (when_idle_.empty()) {
        running_.store(false);
        break;
      }
      then.swap(when_idle_);
    }
    for (auto& f : then) {
      guarded_.Post(std::move(f));
    }
  }
  idle_changed_.notify_all();
}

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
      while (hooks_.is_running && hooks_.is_running()) {
        if (clock_.NowMs() >= deadline) {
          outcome.failure = "服务器在 " + std::to_string(stop_wait_ms / 1000) + " 秒内没有关闭，世界未改动。";
          break;
        }
        clock_.SleepMs(options_.poll_ms);
      }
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

void WorldBackup::RunWhenIdle(std::function<void()> then) {
  {
    std::lock_guard<std::mutex> lock(idle_mutex_);
    if (running_.load()) {
      when_idle_.push_back(std::move(then));
      return;
    }
  }
  then();
}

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
  return static_cast<int>(std::clamp(cores, 1u, 4u));
}

bool WorldBackup::WaitForSave() {
  const std::int64_t deadline = clock_.NowMs() + options_.save_wait_ms;
  while (!saved_.load()) {
    if (hooks_.is_running && !hooks_.is_running()) {
      Report(std::string(kServerGoneText));
      return true;
    }
    if (clock_.NowMs() >= deadline) {
      Report(std::string(kNoConfirmText));
      return false;
    }
    clock_.SleepMs(options_.poll_ms);
  }
  Report(std::string(kSavedText));
  return true;
}

BackupOutcome WorldBackup::Run() {
  try {
    const std::int64_t started = clock_.NowMs();
    std::string properties;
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
  auto fail = [&](std::string why) {
    outcome.ok = false;
    outcome.failure = std::move(why);
    Report(std::string(kFailedText) + outcome.failure);
    return outcome;
  };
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
  for (const platform::DirectoryEntry& e : existing) {
    if (EndsWith(e.name, kBackupTempSuffix) &&
        EndsWithArchiveStamp(std::string_view(e.name).substr(0, e.name.size() - kBackupTempSuffix.size()))) {
      platform::RemoveFile(backup_dir + sep + e.name);
    }
  }

  const std::string stem = ArchiveStem(level);
  const std::string name = stem + "-" + Timestamp(platform::LocalCalendarTime(platform::UnixTimeNow())) + ".zip";
  const std::string final_path = backup_dir + sep + name;
  const std::string temp_path = final_path + std::string(kBackupTempSuffix);

  SavingPause pause(hooks_, [this](const std::string& t) { Report(t); });
  if (hooks_.is_running && hooks_.is_running()) {
    pause.Pause();
    {
      std::lock_guard<std::mutex> lock(watch_mutex_);
      watching_ = true;
      partial_line_.clear();
      saved_.store(false);
    }
    pause.Send("save-all");
    Report(std::string(kPausedText));
    WaitForSave();
    std::lock_guard<std::mutex> lock(watch_mutex_);
    watching_ = false;
  }

  ArchiveList list;
  std::string exclude = backup_dir;
  while (exclude.size() > 1 && (exclude.back() == '/' || exclude.back() == sep.back())) exclude.pop_back();
  if (!CollectFolder(world, level, list, exclude)) return fail("无法读取世界文件夹 " + world);
  for (const char* suffix : {"_nether", "_the_end"}) {
    const std::string extra = run_dir_.File(level + suffix);
    if (platform::LinkInfoOf(extra).link) {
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
  const std::uint64_t total = list.total_bytes;
  int next_mark = 10;
  zip_options.progress = [&](std::uint64_t done) {
    while (total > 0 && next_mark <= 100 && done * 100 >= total * static_cast<std::uint64_t>(next_mark)) {
      Report(std::string(kProgressText) + std::to_string(next_mark) + "%");
      next_mark += 10;
    }
  };
  ZipResult written = WriteZip(temp_path, list.items, zip_options);
  // A full disk is given back before the server may save again.
  if (!written.ok()) platform::RemoveFile(temp_path);
  pause.Resume();

  std::vector<SkippedFile> skipped = list.skipped;
  skipped.insert(skipped.end(), written.unreadable.begin(), written.unreadable.end());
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
      default:
        return fail("无法写入备份文件 " + temp_path);
    }
  }
  const std::string problem = CheckZip(temp_path, written.entries, zip_options.workers);
  if (!problem.empty()) {
    platform::RemoveFile(temp_path);
    return fail("备份文件校验失败（" + problem + "），已删除。");
  }
  if (!platform::RenameOver(temp_path, final_path)) {
    platform::RemoveFile(temp_path);
    return fail("无法把备份文件改名为 " + final_path);
  }
  outcome.ok = true;
  outcome.archive_path = final_path;
  outcome.archive_bytes = written.archive_bytes;
  Report(std::string(kDoneText) + name + "，大小 " + FormatSize(written.archive_bytes) + "，用时 " +
         FormatSeconds(clock_.NowMs() - started_ms) + " 秒（保存在 " + backup_dir + "）。");

  // Retention, only now that the new archive is there.
  const std::string keep_text(TrimBlanks(settings_.ReadSetting(cfg::kBackup, cfg::kBackupKeep)));
  const long long keep = AllDigits(keep_text) ? ToInt(keep_text) : cfg::kDefaultBackupKeep;
  if (keep > 0) {
    std::vector<std::string> archives;
    platform::ReadDirectoryEntries(backup_dir, existing);
    for (const platform::DirectoryEntry& e : existing) {
      if (e.info.kind == platform::FileInfo::Kind::kFile && IsArchiveOf(e.name, stem)) archives.push_back(e.name);
    }
    std::sort(archives.begin(), archives.end(), std::greater<>());  // newest first: the stamp sorts
    for (std::size_t i = static_cast<std::size_t>(keep); i < archives.size(); ++i) {
      if (archives[i] != name && platform::RemoveFile(backup_dir + sep + archives[i])) {
        outcome.deleted.push_back(archives[i]);
      }
    }
    if (!outcome.deleted.empty()) {
      std::sort(outcome.deleted.begin(), outcome.deleted.end());
      std::string names;
      for (const std::string& n : outcome.deleted) names += (names.empty() ? "" : "、") + n;
      Report(std::string(kRetentionText) + names + "（保留 " + std::to_string(keep) + " 份）");
    }
  }
  return outcome;
}

}  // namespace vestrant
