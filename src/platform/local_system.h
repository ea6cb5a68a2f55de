#pragma once
// The few system facilities the mail and the IP lookup need besides libcurl.
#include <string>
#include <string_view>

// Utf8ToNarrow and NarrowToUtf8 are the code page's.
#include "platform/codepage.h"

namespace vestrant::platform {

// The name of this computer; empty when the system does not tell.
std::string MachineName();

enum class SecretFileState {
  kPrivate,      // a plain file only its owner can read
  kMissing,      // not there, or not a plain file
  kOpenToOthers  // another user or group may read or change it
};
SecretFileState CheckSecretFile(const std::string& path);

}  // namespace vestrant::platform
