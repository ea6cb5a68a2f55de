#pragma once
// Ending a program: by its process id, checked against the start time
// recorded when it was launched, or by its executable's name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vestrant::platform {

// The names a Java server process runs under: "javaw.exe" and "java.exe" on
// Windows, "java" elsewhere.
std::vector<std::string> JavaProcessNames();

// Ends the first process whose executable name equals `name` without regard
// to case (elsewhere than Windows, only processes of the same user). Whether
// one was ended.
bool KillProcessByName(std::string_view name);

// When the process with this id was started, on a scale of the system's own
// that is the same at every look; 0 when no such process runs.
std::uint64_t ProcessStartTime(std::int64_t pid);

// The executable file a running process was started from, as the system
// names it (links resolved); empty when it cannot be seen.
std::string ProcessImage(std::int64_t pid);

// What a recorded process turned out to be when looked at again.
enum class ServerCheck {
  kServer,          // still the server that was recorded
  kInvalidPid,      // 1 or below: never a server of ours
  kGone,            // no such process, or the id now names a later one
  kOtherUser,       // runs as another user
  kOtherDirectory,  // its working directory is not the run directory
  kOtherProgram,    // its program is not the one that was launched
  kUnreadable,      // the system does not tell enough to be sure
};

// Whether process `pid`, started at `started`, is still the server launched
// in `run_dir` from the executable `image` (as ProcessImage named it then).
ServerCheck CheckServerProcess(std::int64_t pid, std::uint64_t started, const std::string& run_dir,
                               const std::string& image);

// Ends the process started at `started` and every process it started,
// directly or further down, and nothing else: never a process group or a
// tree it does not lead. Whether the process itself was ended.
bool KillProcessAndDescendants(std::int64_t pid, std::uint64_t started);

namespace detail {
// The facts CheckServerProcess weighs, as the system tells them.
struct ProcessFacts {
  std::uint64_t started = 0;  // 0: not running
  bool same_user = false;
  bool readable = false;  // the directory and the image could be read
  std::string directory;  // its working directory, comparable form
  std::string image;      // its executable, comparable form
};
ProcessFacts ReadProcessFacts(std::int64_t pid);
// A path in the form ReadProcessFacts gives (links resolved, the system's
// case rules); empty when it names nothing.
std::string ComparablePath(const std::string& path);
// The seam for tests: every process end KillProcessAndDescendants makes goes
// through it; it returns whether the process was ended.
using EndProcessFn = bool (*)(std::int64_t pid);
// The end it makes otherwise: at once, that process alone.
bool EndProcess(std::int64_t pid);
void SetEndProcessForTesting(EndProcessFn fn);
}  // namespace detail

}  // namespace vestrant::platform
