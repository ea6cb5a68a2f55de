// Writes a ZIP archive whose entries are all stored (method 0), in the order
// given, with one fixed time stamp, so the same inputs always give the same
// bytes. Used at build time to pack the companion plugin.
//
//   stored_zip OUTPUT [--jar-marker] ENTRY...
//
// ENTRY is "name/" for a directory or "name=path" for a file read from path.
// --jar-marker puts the 0xCAFE extra field (empty) on the first entry, as
// jar tools do.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// 2014-07-01 00:00:00 in MS-DOS form.
constexpr std::uint16_t kDosDate = ((2014 - 1980) << 9) | (7 << 5) | 1;
constexpr std::uint16_t kDosTime = 0;

constexpr std::uint16_t kVersionMadeBy = 20;  // 2.0, host 0 (MS-DOS)
constexpr std::uint16_t kVersionNeeded = 10;  // 1.0: stored entries only
// Set in both headers of an entry; the bit tells readers to take the name as UTF-8.
constexpr std::uint16_t kFlagUtf8Names = 0x0800;
constexpr std::uint32_t kDosDirectoryAttribute = 0x10;

// main fills name, data and extra; BuildArchive fills crc and offset while it writes the local
// headers, and reads them back for the central directory.
struct Entry {
  std::string name;
  std::string data;
  std::string extra;
  std::uint32_t crc = 0;
  std::uint32_t offset = 0;
};

// Table-driven CRC-32, low bit first; the table is built on the first call and then kept. Empty
// input gives 0, since the starting value and the final XOR cancel out, so a directory entry
// carries CRC 0.
std::uint32_t Crc32(const std::string& bytes) {
  static const auto table = [] {
    std::vector<std::uint32_t> t(256);
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Low byte first, as ZIP stores its numbers: 0xCAFE goes out as FE CA.
void Put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The low half goes first too, so 0x04034b50 becomes 50 4B 03 04, the "PK" mark of a local header.
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool IsDirectory(const Entry& e) { return !e.name.empty() && e.name.back() == '/'; }

// Binary mode keeps line ends untouched, so the archive holds the file's exact bytes. An empty
// file is read as empty data.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Two passes: each entry's local header and data, then the central directory and its end record.
// For the single entry "a/" without extra, the local part is 30 + 2 = 32 bytes, the directory 46 +
// 2 = 48 and the end record 22, 102 in all.
std::string BuildArchive(std::vector<Entry>& entries) {
  std::string out;
  for (Entry& e : entries) {
    // Taken before the header is appended: the central directory must point at the header's first
    // byte.
    e.offset = static_cast<std::uint32_t>(out.size());
    e.crc = Crc32(e.data);
    Put32(out, 0x04034b50);
    Put16(out, kVersionNeeded);
    Put16(out, kFlagUtf8Names);
    Put16(out, 0);  // stored
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    Put32(out, e.crc);
    // Compressed and plain size, equal because nothing is compressed.
    Put32(out, static_cast<std::uint32_t>(e.data.size()));
    Put32(out, static_cast<std::uint32_t>(e.data.size()));
    Put16(out, static_cast<std::uint32_t>(e.name.size()));
    Put16(out, static_cast<std::uint32_t>(e.extra.size()));
    out += e.name;
    out += e.extra;
    out += e.data;
  }
  const auto directoryStart = static_cast<std::uint32_t>(out.size());
  // These records repeat the local headers' values, and the two must agree; a change to one loop
  // needs the same change in the other.
  for (const Entry& e : entries) {
    Put32(out, 0x02014b50);
    Put16(out, kVersionMadeBy);
    Put16(out, kVersionNeeded);
    Put16(out, kFlagUtf8Names);
    Put16(out, 0);
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    Put32(out, e.crc);
    Put32(out, static_cast<std::uint32_t>(e.data.size()));
    Put32(out, static_cast<std::uint32_t>(e.data.size()));
    Put16(out, static_cast<std::uint32_t>(e.name.size()));
    Put16(out, static_cast<std::uint32_t>(e.extra.size()));
    Put16(out, 0);  // comment length
    Put16(out, 0);  // disk number
    Put16(out, 0);  // internal attributes
    Put32(out, IsDirectory(e) ? kDosDirectoryAttribute : 0);
    Put32(out, e.offset);
    out += e.name;
    out += e.extra;
  }
  const auto directorySize = static_cast<std::uint32_t>(out.size()) - directoryStart;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  // Entries on this disk and in total, the same for an archive of one disk.
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, directorySize);
  Put32(out, directoryStart);
  Put16(out, 0);  // no archive comment
  return out;
}

}  // namespace

// Returns 2 for arguments that make no entry list, 1 when a "name=path" entry is refused or the
// output can't be written.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: stored_zip OUTPUT [--jar-marker] ENTRY...\n";
    return 2;
  }
  const std::string output = argv[1];
  bool jarMarker = false;
  std::vector<Entry> entries;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--jar-marker") {
      jarMarker = true;
      continue;
    }
    Entry e;
    // The first '=' splits, so a path may hold one but a name can't: "a=b=c" is name "a" from path
    // "b=c".
    const auto eq = arg.find('=');
    if (eq == std::string::npos) {
      e.name = arg;
      if (!IsDirectory(e)) {
        std::cerr << "stored_zip: a file entry needs name=path: " << arg << "\n";
        return 2;
      }
    } else {
      e.name = arg.substr(0, eq);
      // A name ending in '/' is refused here because directories carry no data.
      if (e.name.empty() || IsDirectory(e) || !ReadFile(arg.substr(eq + 1), e.data)) {
        std::cerr << "stored_zip: cannot read " << arg.substr(eq + 1) << " for " << e.name << "\n";
        return 1;
      }
    }
    entries.push_back(std::move(e));
  }
  // Reached when --jar-marker is the sole argument after OUTPUT.
  if (entries.empty()) {
    std::cerr << "stored_zip: no entries\n";
    return 2;
  }
  // Applied after the loop, so the option works at any position. The field is four bytes, FE CA 00
  // 00: id, then length 0.
  if (jarMarker) {
    std::string& extra = entries.front().extra;
    Put16(extra, 0xCAFE);
    Put16(extra, 0);
  }

  const std::string archive = BuildArchive(entries);
  // Written beside the target and renamed, so a failed run leaves no half file.
  const std::string temp = output + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    // Closed before the check, since buffered bytes may fail only when flushed, and before the
    // file is renamed or removed.
    out.close();
    if (!out) {
      std::cerr << "stored_zip: cannot write " << temp << "\n";
      std::remove(temp.c_str());
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, output, ec);
  if (ec) {
    std::cerr << "stored_zip: cannot rename to " << output << ": " << ec.message() << "\n";
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
