/*
 * Restores a world from a zip archive in two stages. The archive's listing is checked name by
 * name, then unpacked into a staging folder, and the existing world folders stay where they are
 * until that unpacking has succeeded. Then they are renamed aside and the staged ones renamed into
 * their place, with each rename recorded so that a failure can be rolled back. The old worlds are
 * kept, and their new paths are returned in the outcome.
 */
#include "tasks/world_restore.h"

#include <cstdio>

#include "base/bytes.h"
#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/fs.h"
#include "tasks/world_backup.h"

namespace vestrant {

namespace {

// Local time, zero-padded to a fixed width, so 7:08:09 in the morning ends in "-070809".
std::string Stamp(std::int64_t now) {
  const platform::CalendarTime t = platform::LocalCalendarTime(now);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

// For paths on disk only; the checks and the messages keep the slashes of the archive.
std::string Native(std::string_view slashed) {
  return ReplaceAll(std::string(slashed), "/", std::string(platform::PathSeparator()));
}

std::string EntryName(const ZipEntryInfo& e) { return e.utf8 ? platform::Utf8ToNarrow(e.name) : e.name; }

// Removes a folder tree that this module made itself (no links in it).
void RemoveTree(const std::string& path) {
  std::vector<platform::DirectoryEntry> entries;
  if (platform::ReadDirectoryEntries(path, entries)) {
    for (const platform::DirectoryEntry& e : entries) {
      const std::string child = path + std::string(platform::PathSeparator()) + e.name;
      // A link is removed as an entry and not entered, so what it points to is not deleted.
      if (e.info.kind == platform::FileInfo::Kind::kDirectory && !e.info.link) {
        RemoveTree(child);
      } else {
        platform::RemoveFile(child);
      }
    }
  }
  platform::RemoveEmptyDirectory(path);
}

// A link counts as present whatever its kind says, so its name isn't taken for free.
bool Exists(const std::string& path) {
  const platform::FileInfo info = platform::LinkInfoOf(path);
  return info.link || info.kind != platform::FileInfo::Kind::kMissing;
}

// A name beside `base` that nothing holds yet: base, base-2, base-3 …
std::string FreeName(const std::string& base) {
  std::string name = base;
  for (int n = 2; Exists(name); ++n) name = base + "-" + std::to_string(n);
  return name;
}

}  // namespace

// Backslashes become slashes and trailing ones go, because entry names are compared with slashes:
// "a\b/" gives "a/b", "a/b_nether" and "a/b_the_end".
std::vector<std::string> RestoreRoots(std::string_view level) {
  std::string root = ReplaceAll(std::string(level), "\\", "/");
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return {root, root + "_nether", root + "_the_end"};
}

// Returns an empty string for an entry that may be unpacked. `name` is the converted name, the
// same one the path on disk is built from.
std::string RefusedEntryReason(const ZipEntryInfo& entry, std::string_view name, std::string_view level) {
  const std::string shown(name);
  if (entry.link) return "备份中有链接：" + shown;
  if (name.empty()) return "备份中有无名的条目";
  if (name.front() == '/') return "备份中有绝对路径：" + shown;
  for (char c : name) {
    // Bytes from 0x80 up are negative where char is signed and would pass for control characters,
    // refusing names that aren't ASCII.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\' || c == ':') return "备份中有不允许的路径（含 \\ 或 :）：" + shown;
    if (u < 0x20 || u == 0x7F) return "备份中的名称含控制字符";
  }
  std::vector<std::string> parts = Split(shown, "/");
  // "world/region/" splits into "world", "region" and an empty part. That last one is normal for a
  // folder; an empty part elsewhere, as in "world//x", is refused.
  if (entry.directory && !parts.empty() && parts.back().empty()) parts.pop_back();
  for (const std::string& part : parts) {
    if (part.empty() || part == "." || part == "..") return "备份中有不允许的路径：" + shown;
  }
  for (const std::string& root : RestoreRoots(level)) {
    // The slash belongs to the comparison: for level "world", "world/" and "world/level.dat" pass,
    // while "world2/level.dat" and a plain file "world" don't.
    if (shown == root + "/" || (shown.size() > root.size() + 1 && shown.compare(0, root.size() + 1, root + "/") == 0)) {
      return {};
    }
  }
  return "备份中有不属于世界 " + std::string(level) + " 的文件：" + shown;
}

RestoreOutcome RestoreWorld(const RunDir& run_dir, const std::string& archive_path, const std::string& level,
                            std::int64_t now, const std::function<void(const std::string&)>& report) {
  RestoreOutcome outcome;
  const auto say = [&](const std::string& text) {
    if (report) report(text);
  };
  const auto fail = [&](std::string why) {
    outcome.ok = false;
    outcome.failure = std::move(why);
    return outcome;
  };
  if (!IsFolderBelowRunDir(level)) return fail("level-name 不是服务器目录里的文件夹：" + level);
  if (const std::string link = LinkOnTheWay(run_dir, level); !link.empty()) {
    return fail("世界文件夹的路径上有链接，不恢复到链接里：" + link);
  }

  std::vector<ZipEntryInfo> entries;
  if (std::string problem = ListZip(archive_path, entries); !problem.empty()) {
    return fail("备份文件已损坏（" + problem + "）");
  }
  if (entries.empty()) return fail("备份文件是空的");
  std::vector<std::string> names;
  names.reserve(entries.size());
  // All names are checked before the first write, so one bad entry refuses the archive with
  // nothing created. `names` runs parallel to `entries`.
  for (const ZipEntryInfo& e : entries) {
    names.push_back(EntryName(e));
    if (std::string why = RefusedEntryReason(e, names.back(), level); !why.empty()) return fail(why);
  }

  const std::string stamp = Stamp(now);
  const std::string sep(platform::PathSeparator());
  // Staging lies in the run directory, as the worlds do, so the swap needs only renames.
  const std::string staging = FreeName(run_dir.File(std::string(kRestoreStagingPrefix) + stamp));
  if (!platform::MakeDirectories(staging, true)) return fail("无法创建临时文件夹 " + staging);

  say("正在检查并解压备份……");
  platform::OutputFile out;
  std::string open_failure;
  std::size_t current = entries.size();
  bool file_open = false;
  const auto close_current = [&]() -> bool {
    if (!file_open) return true;
    // Cleared first, so a file whose sync or close failed isn't closed a second time by the call
    // after ReadZip.
    file_open = false;
    const bool ok = out.Sync() && out.Close();
    if (!ok) open_failure = "无法写入 " + names[current];
    return ok;
  };
  const std::string problem =
      ReadZip(archive_path, [&](std::size_t index) -> std::function<bool(const unsigned char*, std::size_t)> {
        // Must come before `current` changes, or a failed close would be blamed on the next file.
        if (!close_current()) return {};
        current = index;
        const std::string path = staging + sep + Native(names[index]);
        if (entries[index].directory) {
          if (!platform::MakeDirectories(path)) {
            open_failure = "无法创建文件夹 " + names[index];
            return {};
          }
          return [](const unsigned char*, std::size_t) { return true; };
        }
        // The archive need not list a folder before the files in it, so the parent is made here.
        const std::size_t cut = path.rfind(sep);
        if (cut != std::string::npos && !platform::MakeDirectories(path.substr(0, cut))) {
          open_failure = "无法创建文件夹 " + names[index];
          return {};
        }
        if (!out.Create(path)) {
          open_failure =
              (out.LastError() == platform::FileError::kDiskFull ? "磁盘空间不足：" : "无法写入 ") + names[index];
          return {};
        }
        file_open = true;
        ++outcome.files;
        return [&](const unsigned char* data, std::size_t size) {
          if (out.Write(data, size)) return true;
          // Uses `current`, since `index` is a parameter of the outer call, which has returned by
          // the time data arrives.
          open_failure =
              (out.LastError() == platform::FileError::kDiskFull ? "磁盘空间不足：" : "无法写入 ") + names[current];
          return false;
        };
      });
  // No further entry follows the last file to close it, so its sync and close are checked here.
  const bool closed = close_current();
  if (!problem.empty() || !closed) {
    out.Close();
    RemoveTree(staging);
    // A recorded write failure takes precedence, so that a full disk isn't reported as a damaged
    // archive.
    if (!open_failure.empty()) return fail("恢复失败，世界未改动：" + open_failure);
    return fail("备份文件已损坏，世界未改动（" + problem + "）");
  }

  // Every entry is written and checked: now the swap, undone on any failure.
  struct Move {
    std::string from, to;
  };
  std::vector<Move> done;
  const auto undo = [&]() {
    // Newest first: a restored world must leave its name before the old one can return to it.
    for (auto it = done.rbegin(); it != done.rend(); ++it) platform::RenameOver(it->to, it->from);
  };
  const std::vector<std::string> roots = RestoreRoots(level);
  // Moves aside each root that exists, even one the archive lacks. With only "world/" in the
  // archive, an existing "world_nether" is set aside too and nothing replaces it, so dimensions of
  // different ages don't mix.
  for (const std::string& root : roots) {
    const std::string current_path = run_dir.File(root);
    if (!Exists(current_path)) continue;
    const std::string aside = FreeName(current_path + std::string(kRestoreAsideMark) + stamp);
    if (!platform::RenameOver(current_path, aside)) {
      undo();
      RemoveTree(staging);
      return fail("无法移开 " + current_path + "（服务器或其他程序可能正在使用它），世界未改动");
    }
    done.push_back({current_path, aside});
    outcome.moved_aside.push_back(aside);
  }
  for (const std::string& root : roots) {
    const std::string staged = staging + sep + Native(root);
    if (!platform::IsDirectory(staged)) continue;
    const std::string target = run_dir.File(root);
    const std::size_t cut = target.rfind(sep);
    // A level such as "a/b" needs its parent "a" before the rename.
    if ((cut != std::string::npos && !platform::MakeDirectories(target.substr(0, cut))) ||
        !platform::RenameOver(staged, target)) {
      // Undo comes before the removal, as it renames worlds already placed back into staging.
      undo();
      RemoveTree(staging);
      outcome.moved_aside.clear();
      return fail("无法把恢复的世界放到 " + target + "，世界未改动");
    }
    done.push_back({staged, target});
  }
  // Only leftovers are here by now, such as the emptied parent "a" of a level "a/b".
  RemoveTree(staging);
  for (const std::string& aside : outcome.moved_aside) say("原来的世界已移到 " + aside);
  outcome.ok = true;
  return outcome;
}

}  // namespace vestrant
