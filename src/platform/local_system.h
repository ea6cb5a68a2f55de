#pragma once
// The few system facilities the mail and the IP lookup need besides libcurl.
#include <string>
#include <string_view>

namespace vestrant::platform {

// UTF-8 (web pages, mail) to and from the system's narrow code page.
// Characters the target cannot hold become "?".
std::string Utf8ToNarrow(std::string_view utf8);
std::string NarrowToUtf8(std::string_view narrow);

// The name of this computer; empty when the system does not tell.
std::string MachineName();

enum class SecretFileState {
  kPrivate,       // a plain file only its owner can read
  kMissing,       // not there, or not a plain file
  kOpenToOthers  // another user or group may read or change it
};
SecretFileState CheckSecretFile(const std::string& path);

}  // namespace vestrant::platform
