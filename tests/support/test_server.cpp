/*
 * Prepares a folder and settings for launching the Java test server, and holds a port busy for
 * tests that need a conflict. The jar and Java paths are fixed at compile time. A test typically
 * calls PrepareServerDir and UseTestServer with the same jar name, since one places the file and
 * the other tells the settings its name.
 */
#include "support/test_server.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <stdexcept>

#include "config/settings.h"
#include "support/temp_dir.h"

#ifndef VESTRANT_TESTSERVER_JAR
#define VESTRANT_TESTSERVER_JAR ""
#endif
#ifndef VESTRANT_JAVA_EXECUTABLE
#define VESTRANT_JAVA_EXECUTABLE "java"
#endif

namespace vestrant::testing {

std::string TestServerJar() { return VESTRANT_TESTSERVER_JAR; }
std::string JavaExecutable() { return VESTRANT_JAVA_EXECUTABLE; }

// Stops at the first write that fails; settings written before it stay changed.
bool UseTestServer(Settings& settings, const std::string& jar_name) {
  return settings.WriteSetting(cfg::kMain, cfg::kJava, JavaExecutable()) &&
         settings.WriteSetting(cfg::kMain, cfg::kName, jar_name) &&
         settings.WriteSetting(cfg::kMain, cfg::kXmx1, "256") && settings.WriteSetting(cfg::kMain, cfg::kXmx2, "32");
}

// `run_dir` must exist. Repeating the call replaces the jar and the whole properties file; a
// failed copy throws before the properties are written.
void PrepareServerDir(const std::string& run_dir, const std::string& jar_name, int port) {
  std::filesystem::copy_file(TestServerJar(), run_dir + "/" + jar_name,
                             std::filesystem::copy_options::overwrite_existing);
  WriteFile(run_dir + "/server.properties", "server-port=" + std::to_string(port) + "\n");
}

#ifdef _WIN32
namespace {
using socklen_t = int;
// Lets the destructor call close on both systems, as Winsock sockets need closesocket.
int close(int fd) { return ::closesocket(static_cast<SOCKET>(fd)); }
}  // namespace
#endif

BusyPort::BusyPort() {
#ifdef _WIN32
  // A function-local static, so Winsock is started once per process, before the first socket is
  // made.
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
  // Socket handles are small numbers in practice; an invalid one becomes -1.
  fd_ = static_cast<int>(::socket(AF_INET, SOCK_STREAM, 0));
#else
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
#endif
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system for a free port, whose number is read back after binding.
  addr.sin_port = 0;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 1) != 0) {
    throw std::runtime_error("cannot hold a loopback port");
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
}

BusyPort::~BusyPort() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace vestrant::testing
