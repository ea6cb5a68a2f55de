#pragma once
// Putting a world back from a backup archive. Only entries below the level's
// folders (<level>, <level>_nether, <level>_the_end) are accepted; the whole
// archive is checked before anything in the run directory is touched. The
// archive is extracted into a staging folder of the run directory, and only
// once every entry has been written and its CRC checked are the current level
// folders moved aside (never deleted) and the restored ones moved into place;
// any failure leaves the run directory as it was.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_dir.h"
#include "tasks/world_archive.h"

namespace vestrant {

inline constexpr std::string_view kRestoreAsideMark = "-before-restore-";
inline constexpr std::string_view kRestoreStagingPrefix = ".vestrant-restore-";

// The level folders an archive of `level` may hold, "/" between parts.
std::vector<std::string> RestoreRoots(std::string_view level);

// Why the entry may not be restored for `level` (empty: it may). The name is
// the archive's, already in the system's code page.
std::string RefusedEntryReason(const ZipEntryInfo& entry, std::string_view name, std::string_view level);

struct RestoreOutcome {
  bool ok = false;
  std::string failure;                   // why not, when not ok (Chinese)
  std::vector<std::string> moved_aside;  // where the current folders went
  std::size_t files = 0;                 // files written
};

// Restores `archive_path` for `level` into the run directory; `report` gets
// a line of progress now and then. The server must not be running. `now` is
// the moment that names the moved-aside folders (seconds since 1970 UTC).
RestoreOutcome RestoreWorld(const RunDir& run_dir, const std::string& archive_path, const std::string& level,
                            std::int64_t now, const std::function<void(const std::string&)>& report = {});

}  // namespace vestrant
