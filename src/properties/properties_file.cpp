#include "properties/properties_file.h"

#include "base/bytes.h"
#include "platform/fs.h"

namespace vestrant {

namespace {
constexpr std::string_view kSaveFailedTitle = "保存失败！";
constexpr std::string_view kSaveFailedText =
    "server.properties保存失败！原因可能文档正在被另一个程序调用，请重试几次！ 或者您可以：\r\n"
    "单击直接修改server.properties文档按钮！";
constexpr std::string_view kSavedNotice = "服务器配置文档已经保存！";
constexpr std::string_view kGeneratedText = "没有找到server.properties文档，已自动生成一份配置文档到服务端。";
constexpr std::string_view kReadFailedText = "server.properties文档读取失败！请稍后重试。";

struct Span {
  std::size_t start = std::string::npos;  // npos: the text lacks "key="
  std::size_t length = 0;
};

// The value of the first line starting with "key=", ending before the next
// "\r\n" or "\n". Only a line start counts: "gamemode=" inside
// "force-gamemode=" belongs to another setting.
Span FindValue(std::string_view text, std::string_view key) {
  std::string needle(key);
  needle += '=';
  std::size_t at = text.find(needle);
  while (at != std::string::npos && at > 0 && text[at - 1] != '\n') at = text.find(needle, at + 1);
  if (at == std::string::npos) return {};
  std::size_t start = at + needle.size();
  std::size_t end = text.find('\n', start);
  if (end == std::string::npos) {
    end = text.size();
  } else if (end > start && text[end - 1] == '\r') {
    --end;
  }
  return {start, end - start};
}
}  // namespace

std::string PropertyValueIn(std::string_view text, std::string_view key) {
  Span s = FindValue(text, key);
  if (s.start == std::string::npos) return {};
  return std::string(text.substr(s.start, s.length));
}

std::string ReadPropertyValue(const RunDir& run_dir, std::string_view key) {
  std::string text;
  if (!platform::ReadWholeFile(run_dir.File(kPropertiesFileName), text)) return {};
  return PropertyValueIn(text, key);
}

PropertiesFile::PropertiesFile(const RunDir& run_dir, Ui& ui) : path_(run_dir.File(kPropertiesFileName)), ui_(ui) {}

bool PropertiesFile::Exists() const { return platform::IsRegularFile(path_); }

bool PropertiesFile::LoadProperties() {
  if (!Exists()) {
    ui_.MessageBox(std::string(kPropertiesMissingText), "", mb::kOk);
    return false;
  }
  std::string bytes;
  if (!platform::ReadWholeFile(path_, bytes)) {
    ui_.MessageBox(std::string(kReadFailedText), "", mb::kOk | mb::kIconError);
    return false;
  }
  text_ = std::move(bytes);
  return true;
}


std::string PropertiesFile::GetPropertyValue(std::string_view key) const { return PropertyValueIn(text_, key); }

std::string PropertiesFile::LineEnd() const {
  std::size_t nl = text_.find('\n');
  if (nl == std::string::npos) return std::string(platform::NativeLineEnd());
  return nl > 0 && text_[nl - 1] == '\r' ? "\r\n" : "\n";
}

bool PropertiesFile::SetPropertyValue(std::string_view key, std::string_view value) {
  if (HasLineBreak(value) || HasLineBreak(key)) return false;
  Span s = FindValue(text_, key);
  if (s.start != std::string::npos) {
    text_.replace(s.start, s.length, value);
    return true;
  }
  const std::string end = LineEnd();
  if (!text_.empty() && !EndsWith(text_, "\n")) text_ += end;
  text_.append(key).append("=").append(value).append(end);
  return true;
}

bool PropertiesFile::SaveProperties() {
  if (!platform::WriteFileAtomic(path_, text_)) {
    ui_.MessageBox(std::string(kSaveFailedText), std::string(kSaveFailedTitle), mb::kOk | mb::kIconError);
    return false;
  }
  if (Exists()) {
    ui_.ShowNotice(std::string(kSavedNotice));
  } else {
    ui_.MessageBox(std::string(kGeneratedText), "", mb::kOk | mb::kIconWarning);
  }
  return true;
}

}  // namespace vestrant
