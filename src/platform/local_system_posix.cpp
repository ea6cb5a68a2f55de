/*
 * Asks POSIX for the host name and judges from a file's mode bits whether group or others can read
 * or write it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "platform/local_system.h"

namespace vestrant::platform {

std::string MachineName() {
  char name[256] = {};
  // The last byte is held back and stays zero, so even a cut name is terminated.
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
