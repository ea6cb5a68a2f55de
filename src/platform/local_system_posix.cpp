#include <sys/stat.h>
#include <unistd.h>

#include "platform/local_system.h"

namespace vestrant::platform {

// The narrow code page here is UTF-8 already.
std::string Utf8ToNarrow(std::string_view utf8) { return std::string(utf8); }
std::string NarrowToUtf8(std::string_view narrow) { return std::string(narrow); }

std::string MachineName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

SecretFileState CheckSecretFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return SecretFileState::kMissing;
  if (st.st_mode & (S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH)) return SecretFileState::kOpenToOthers;
  return SecretFileState::kPrivate;
}

}  // namespace vestrant::platform
