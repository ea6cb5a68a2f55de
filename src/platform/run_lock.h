#pragma once
// The lock that keeps a second manager out of a run directory: a lock file
// held open and locked while the manager runs, let go by the system however
// the manager ends.
#include <cstdint>
#include <memory>
#include <string>

namespace vestrant::platform {

class RunDirLock {
 public:
  enum class Result { kTaken, kHeld, kFailed };
  // Locks the file `path` (made when missing; a link there is refused),
  // without waiting: kHeld when another holds it.
  static std::unique_ptr<RunDirLock> TryTake(const std::string& path, Result& result);
  ~RunDirLock();
  RunDirLock(const RunDirLock&) = delete;
  RunDirLock& operator=(const RunDirLock&) = delete;

 private:
  explicit RunDirLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
};

}  // namespace vestrant::platform
