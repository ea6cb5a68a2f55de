// The rule that decides whether a recorded process is still our server; the
// facts come from the system's file.
#include "platform/process_kill.h"

namespace vestrant::platform {

ServerCheck CheckServerProcess(std::int64_t pid, std::uint64_t started, const std::string& run_dir,
                               const std::string& image) {
  // Id 1 is the system's first process (or a namespace's); 0 and below name
  // groups or every process to kill().
  if (pid <= 1) return ServerCheck::kInvalidPid;
  if (started == 0) return ServerCheck::kGone;
  const detail::ProcessFacts facts = detail::ReadProcessFacts(pid);
  if (facts.started == 0 || facts.started != started) return ServerCheck::kGone;
  if (!facts.same_user) return ServerCheck::kOtherUser;
  if (!facts.readable) return ServerCheck::kUnreadable;
  const std::string dir = detail::ComparablePath(run_dir);
  if (dir.empty() || facts.directory != dir) return ServerCheck::kOtherDirectory;
  const std::string program = detail::ComparablePath(image);
  if (program.empty() || facts.image != program) return ServerCheck::kOtherProgram;
  return ServerCheck::kServer;
}

}  // namespace vestrant::platform
