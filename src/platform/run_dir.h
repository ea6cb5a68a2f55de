#pragma once
// The run directory: the folder of the manager's executable (or the one named
// on the command line). Every file the manager reads or writes is under it.
#include <string>
#include <string_view>

namespace vestrant {

class RunDir {
 public:
  // `dir` without a trailing separator.
  explicit RunDir(std::string dir);
  const std::string& Path() const { return dir_; }
  // The path of a name under it; `relative` uses "/" between its parts and
  // gets the system's separator.
  std::string File(std::string_view relative) const;

 private:
  std::string dir_;
};

}  // namespace vestrant
