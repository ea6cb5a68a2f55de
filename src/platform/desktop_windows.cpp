#include "platform/desktop.h"

#include <windows.h>
#include <shellapi.h>

#include "base/bytes.h"
#include "platform/secret_env.h"

namespace vestrant::platform {

namespace {
// ShellExecute's result is a fake handle: above 32 means started.
bool Started(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }
}  // namespace

bool OpenFileInEditor(const std::string& path) {
  if (path.empty()) return false;
  // ShellExecute hands the program our own environment: no secret may be in it.
  SealSecretVariables();
  if (Started(::ShellExecuteA(nullptr, "edit", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL))) return true;
  // Most types (".properties" among them) have no edit verb: Notepad is on
  // every Windows. A name that looks like one of its switches is made a path.
  std::string arg = path;
  if (arg.front() == '/' || arg.front() == '-') arg = ".\\" + arg;
  const std::string quoted = "\"" + arg + "\"";
  return Started(::ShellExecuteA(nullptr, "open", "notepad.exe", quoted.c_str(), nullptr, SW_SHOWNORMAL));
}

bool OpenUrl(const std::string& url) {
  // The shell runs programs as readily as it opens pages: web addresses only.
  const std::string lower = ToLowerAscii(url);
  if (!lower.starts_with("http://") && !lower.starts_with("https://")) return false;
  SealSecretVariables();
  return Started(::ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

}  // namespace vestrant::platform
