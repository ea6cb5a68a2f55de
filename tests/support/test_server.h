#pragma once
// Setting up a run directory that holds the Java test server in place of a
// game server, as a user's server folder does.
#include <string>

namespace vestrant {
class Settings;
}

namespace vestrant::testing {

// Empty when the test server was not built (no JDK).
std::string TestServerJar();
std::string JavaExecutable();

// Copies the test server into `run_dir` as `jar_name` and writes a
// server.properties with the given port (0: any free port).
void PrepareServerDir(const std::string& run_dir, const std::string& jar_name, int port = 0);

// Points the launch settings at the test server: this Java, `jar_name`, and
// memory of 256 MB at most and 32 MB at least. False when a write failed.
bool UseTestServer(Settings& settings, const std::string& jar_name = "server.jar");

// A TCP port on 127.0.0.1 that is held open (bound and listening) while the
// object lives.
class BusyPort {
 public:
  BusyPort();
  ~BusyPort();
  BusyPort(const BusyPort&) = delete;
  BusyPort& operator=(const BusyPort&) = delete;
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace vestrant::testing
