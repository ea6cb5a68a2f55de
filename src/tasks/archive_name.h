#pragma once
// The file names of the world backups, in one place: what makes one and what
// reads one back (the backup, its clean-up and retention, the restore list).
//
//   <stem>-<server>-YYYYMMDD-HHMMSS.zip             a complete archive
//   <stem>-<server>-YYYYMMDD-HHMMSS-incomplete.zip  files were left out
//   ... and either with ".part" while it is being written.
//
// <stem> is the level name made fit for a file name, <server> eight hex
// digits that stand for the server folder, so that servers sharing a backup
// folder keep apart. Names from before the server part ("<stem>-YYYYMMDD-
// HHMMSS.zip") are still read, with `server` empty: no server can tell such
// an archive is its own, so clean-up and retention never touch them.
#include <optional>
#include <string>
#include <string_view>

namespace vestrant {

inline constexpr std::string_view kArchiveExtension = ".zip";
inline constexpr std::string_view kIncompleteMark = "-incomplete";
inline constexpr std::string_view kBackupTempSuffix = ".part";

struct ArchiveName {
  std::string stem;    // ArchiveStem of the level name
  std::string server;  // ServerTag of the folder; empty in a name from before it
  std::string stamp;   // local time of the backup, "YYYYMMDD-HHMMSS"
  bool complete = true;
  bool temporary = false;  // ends with ".part": being written, or left by a run that was ended
};

// The level name as a file-name part: characters a file name cannot hold become "_".
std::string ArchiveStem(std::string_view level);
// Eight lower-case hex digits for the server folder at `run_dir_path` (a
// hash of its path, trailing separators aside): the same folder always gives
// the same digits.
std::string ServerTag(std::string_view run_dir_path);
// The file name of `name` as described above.
std::string BuildArchiveName(const ArchiveName& name);
// The parts of a file name made by BuildArchiveName, or of an older one;
// nothing for any other name. A name whose stem itself ends in "-" and eight
// hex digits could be read either way: it is read as one with a server part.
std::optional<ArchiveName> ParseArchiveName(std::string_view file_name);
// Whether `file_name` is a finished archive (complete or not) that the server
// `server` made of the world `stem`.
bool IsArchiveOf(std::string_view file_name, std::string_view stem, std::string_view server);

}  // namespace vestrant
