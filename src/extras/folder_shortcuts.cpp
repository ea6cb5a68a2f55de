#include "extras/folder_shortcuts.h"

#include "base/bytes.h"
#include "platform/local_system.h"
#include "platform/desktop.h"
#include "platform/fs.h"
#include "properties/properties_file.h"

namespace vestrant {

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hex digits at `pos`, or -1.
long Hex4(std::string_view text, std::size_t pos) {
  if (pos + 4 > text.size()) return -1;
  long v = 0;
  for (std::size_t i = pos; i < pos + 4; ++i) {
    int h = HexValue(text[i]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

void AppendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsAbsolute(std::string_view path) {
  if (path.starts_with('/') || path.starts_with('\\')) return true;
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}
}  // namespace

std::string DecodePropertiesEscapes(std::string_view value) {
  std::string out;
  std::string pending_utf8;  // decoded code points, converted together
  auto flush = [&] {
    if (!pending_utf8.empty()) out += platform::Utf8ToNarrow(pending_utf8);
    pending_utf8.clear();
  };
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '\\' || i + 1 >= value.size()) {
      flush();
      out += c;
      continue;
    }
    const char e = value[++i];
    if (e == 'u') {
      long cp = Hex4(value, i + 1);
      if (cp < 0) {  // not an escape after all: kept as written
        flush();
        out += "\\u";
        continue;
      }
      i += 4;
      // A surrogate pair is one character.
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 6 < value.size() && value.substr(i + 1, 2) == "\\u") {
        long low = Hex4(value, i + 3);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          i += 6;
        }
      }
      if (cp >= 0xD800 && cp <= 0xDFFF) cp = '?';
      AppendUtf8(pending_utf8, static_cast<unsigned long>(cp));
      continue;
    }
    flush();
    switch (e) {
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 'f': out += '\f'; break;
      default: out += e;  // "\ ", "\:", "\=", "\\", "\#" ...
    }
  }
  flush();
  return out;
}

std::string_view FolderCaption(FolderShortcut which) {
  switch (which) {
    case FolderShortcut::kServer: return folders::kServerCaption;
    case FolderShortcut::kPlugins: return folders::kPluginsCaption;
    case FolderShortcut::kLogs: return folders::kLogsCaption;
    case FolderShortcut::kWorld: return folders::kWorldCaption;
  }
  return {};
}

std::string LevelName(const RunDir& run_dir) {
  // As the server reads it: blanks before the value do not count.
  std::string raw = ReadPropertyValue(run_dir, "level-name");
  std::size_t start = raw.find_first_not_of(" \t\f");
  std::string name = start == std::string::npos ? std::string() : DecodePropertiesEscapes(raw.substr(start));
  return name.empty() ? std::string(folders::kDefaultLevelName) : name;
}

std::string FolderPath(const RunDir& run_dir, FolderShortcut which) {
  switch (which) {
    case FolderShortcut::kServer: return run_dir.Path();
    case FolderShortcut::kPlugins: return run_dir.File("plugins");
    case FolderShortcut::kLogs: return run_dir.File("logs");
    case FolderShortcut::kWorld: {
      const std::string level = LevelName(run_dir);
      // The server takes an absolute name as it is, as Java's File does.
      return IsAbsolute(level) ? level : run_dir.File(level);
    }
  }
  return run_dir.Path();
}

std::string OpenFolderShortcut(const RunDir& run_dir, FolderShortcut which, const FolderOpener& open) {
  const std::string path = FolderPath(run_dir, which);
  if (!platform::IsDirectory(path)) return std::string(folders::kMissing) + path;
  const bool opened = open ? open(path) : platform::OpenFolder(path);
  return opened ? std::string() : std::string(folders::kOpenFailed) + path;
}

}  // namespace vestrant
