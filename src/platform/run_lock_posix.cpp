#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/run_lock.h"

namespace vestrant::platform {

std::unique_ptr<RunDirLock> RunDirLock::TryTake(const std::string& path, Result& result) {
  result = Result::kFailed;
  // Close-on-exec: the server must not keep the lock once the manager is gone.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) result = Result::kHeld;
    ::close(fd);
    return nullptr;
  }
  result = Result::kTaken;
  return std::unique_ptr<RunDirLock>(new RunDirLock(fd));
}

RunDirLock::~RunDirLock() { ::close(static_cast<int>(handle_)); }

}  // namespace vestrant::platform
