/*
 * Builds, parses and matches the names of backup files. ParseArchiveName takes a name apart from
 * its right end, in the reverse of the order in which BuildArchiveName joins it, because the stem
 * may hold dashes of its own while the parts after it have a fixed shape. BuildArchiveName joins
 * its fields as given, so they must already have the form that ArchiveStem and ServerTag produce.
 * The functions share no state.
 */
#include "tasks/archive_name.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "base/bytes.h"

namespace vestrant {

namespace {

constexpr std::size_t kStampSize = 15;  // "YYYYMMDD-HHMMSS"
constexpr std::size_t kTagSize = 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLowerHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); }

// Checks the shape only: a dash at index 8 and digits elsewhere, not whether such a date exists.
bool IsStamp(std::string_view s) {
  if (s.size() != kStampSize || s[8] != '-') return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i != 8 && !IsDigit(s[i])) return false;
  }
  return true;
}

bool IsTag(std::string_view s) { return s.size() == kTagSize && std::all_of(s.begin(), s.end(), IsLowerHex); }

// Strips `suffix` from the end of `s` when it is there.
bool Strip(std::string_view& s, std::string_view suffix) {
  if (!EndsWith(s, suffix)) return false;
  s.remove_suffix(suffix.size());
  return true;
}

}  // namespace

// Works byte by byte and keeps the length. The unsigned cast stops UTF-8 bytes from 0x80 up
// counting as control characters. Trailing dots and spaces are replaced too, so "a:b. " becomes
// "a_b__".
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

// Hashes the path as spelled, so another letter case gives another tag. Changing the hash would
// stop existing archives from matching their server.
std::string ServerTag(std::string_view run_dir_path) {
  while (run_dir_path.size() > 1 && (run_dir_path.back() == '/' || run_dir_path.back() == '\\')) {
    run_dir_path.remove_suffix(1);
  }
  // FNV-1a: small, and the same on every build.
  std::uint32_t h = 2166136261u;
  for (char c : run_dir_path) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(h));
  return buf;
}

std::string BuildArchiveName(const ArchiveName& name) {
  std::string out = name.stem;
  if (!name.server.empty()) out += "-" + name.server;
  out += "-" + name.stamp;
  if (!name.complete) out += kIncompleteMark;
  out += kArchiveExtension;
  if (name.temporary) out += kBackupTempSuffix;
  return out;
}

std::optional<ArchiveName> ParseArchiveName(std::string_view file_name) {
  ArchiveName out;
  std::string_view rest = file_name;
  out.temporary = Strip(rest, kBackupTempSuffix);
  if (!Strip(rest, kArchiveExtension)) return std::nullopt;
  out.complete = !Strip(rest, kIncompleteMark);
  // The minimum of 17 is one stem character, a dash and the 15 of the stamp; it also keeps the
  // substr offset from wrapping.
  if (rest.size() < kStampSize + 2 || !IsStamp(rest.substr(rest.size() - kStampSize))) return std::nullopt;
  out.stamp = std::string(rest.substr(rest.size() - kStampSize));
  rest.remove_suffix(kStampSize);
  if (!Strip(rest, "-")) return std::nullopt;
  // An older name has no server part, and never the incomplete mark.
  if (rest.size() > kTagSize + 1 && IsTag(rest.substr(rest.size() - kTagSize)) &&
      rest[rest.size() - kTagSize - 1] == '-') {
    out.server = std::string(rest.substr(rest.size() - kTagSize));
    rest.remove_suffix(kTagSize + 1);
  } else if (!out.complete) {
    return std::nullopt;
  }
  if (rest.empty()) return std::nullopt;
  out.stem = std::string(rest);
  return out;
}

// An empty `server` must be refused here, or it would equal the empty field of every older name.
bool IsArchiveOf(std::string_view file_name, std::string_view stem, std::string_view server) {
  const std::optional<ArchiveName> name = ParseArchiveName(file_name);
  return name && !name->temporary && !server.empty() && name->server == server && name->stem == stem;
}

}  // namespace vestrant
