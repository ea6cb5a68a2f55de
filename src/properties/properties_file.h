#pragma once
// The server's own "server.properties", edited as one text: values are read
// as the server reads them (properties/java_properties.h) and replaced where
// their bytes lie, so every byte the manager does not touch stays as the
// server wrote it, line ends included.
#include <optional>
#include <string>
#include <string_view>

#include "platform/run_dir.h"

namespace vestrant {

inline constexpr std::string_view kPropertiesFileName = "server.properties";
inline constexpr std::string_view kPropertiesMissingText =
    "没有找到server.properties文档，请先启动一次服务器，再关闭服务器即可。";

// A raw value as Java's properties reader takes it: leading blanks dropped,
// \t \n \r \f and \uXXXX undone (UTF-16 units, given in the narrow code
// page), any other escaped character kept without its backslash.
std::string UnescapePropertyValue(std::string_view raw);
// The value GetPropertyValue would find in that text.
std::string PropertyValueIn(std::string_view text, std::string_view key);
// The same, or none when the text lacks the key.
std::optional<std::string> FindPropertyValue(std::string_view text, std::string_view key);
// One value of the run directory's server.properties, read without a word to
// the user (for windows that only show a value); empty when the file, or a
// line with the key, is not there.
std::string ReadPropertyValue(const RunDir& run_dir, std::string_view key);

enum class PropertiesLoad {
  kLoaded,
  kMissing,     // no such file
  kReadFailed,  // there, but it could not be read
};

enum class PropertiesSave {
  kSaved,
  kGenerated,    // written, yet not found afterwards
  kWriteFailed,  // the old file and the text are kept
};

// It shows nothing: the page tells the user what a load or save did.
class PropertiesFile {
 public:
  explicit PropertiesFile(const RunDir& run_dir);

  std::string Path() const { return path_; }
  bool Exists() const;

  // Reads the whole file into the text. A missing or unreadable file leaves
  // the text as it was.
  PropertiesLoad LoadProperties();
  // The value the server sees for the key (the last of duplicates, escapes
  // undone); empty when the text lacks it.
  std::string GetPropertyValue(std::string_view key) const;
  // Replaces the bytes of the value GetPropertyValue finds with the value,
  // escaped so that the server reads it back. A key the text lacks is added
  // as a last line "key=value" with the text's own line end ("\r\n", "\n" or
  // a lone "\r"). A value holding a line break is refused (false) and the
  // text is left as it was.
  bool SetPropertyValue(std::string_view key, std::string_view value);
  // Writes the text over the file atomically; a failed write keeps the old
  // file and the text.
  PropertiesSave SaveProperties();

  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

 private:
  std::string LineEnd() const;

  std::string path_;
  std::string text_;
};

}  // namespace vestrant
