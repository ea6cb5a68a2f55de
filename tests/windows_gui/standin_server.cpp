// A Windows stand-in for the Java test server, for the front-end tests under
// Wine: prints the start-up lines of a 1.7.10 server, answers "say X" and
// "list", and on "stop" (or the end of its input) prints the stopping lines
// and exits ("test-crash": exits with code 3 at once). Every line it reads is appended to standin.log in its working
// directory, so a test can see what reached the server. While the test has
// left standin-players.txt there, it answers "vestrantplayerlist" as the
// companion plugin does: silently, with that text in the plugin's file.
#include <windows.h>

#include <string>

namespace {

void Out(const std::string& s) {
  DWORD n = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), s.data(), static_cast<DWORD>(s.size()), &n, nullptr);
}

void Log(const std::string& line) {
  HANDLE f = ::CreateFileA("standin.log", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0,
                           nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD n = 0;
  const std::string text = line + "\r\n";
  ::WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  ::CloseHandle(f);
}

// The companion plugin's answer, when the test has staged one.
bool AnswerAsPlugin() {
  HANDLE in = ::CreateFileA("standin-players.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  std::string names;
  char buffer[512];
  DWORD got = 0;
  while (::ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) names.append(buffer, got);
  ::CloseHandle(in);
  ::CreateDirectoryA("plugins", nullptr);
  ::CreateDirectoryA("plugins\\VestrantManager", nullptr);
  HANDLE out =
      ::CreateFileA("plugins\\VestrantManager\\playerlist.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  ::WriteFile(out, names.data(), static_cast<DWORD>(names.size()), &n, nullptr);
  ::CloseHandle(out);
  return true;
}

std::string Stamp(const char* level) {
  SYSTEMTIME t{};
  ::GetLocalTime(&t);
  char buffer[32];
  wsprintfA(buffer, "[%02u:%02u:%02u %s]: ", t.wHour, t.wMinute, t.wSecond, level);
  return buffer;
}

void Info(const std::string& message) { Out(Stamp("INFO") + message + "\r\n"); }

void StopLines(bool by_command) {
  if (by_command) Info("CONSOLE: Stopping the server..");
  Info("Stopping server");
  Info("Saving players");
  Info("Saving worlds");
  Info("Saving chunks for level 'world'/Overworld");
  Info("Saving chunks for level 'world_nether'/Nether");
  Info("Saving chunks for level 'world_the_end'/The End");
}

}  // namespace

int main() {
  Log("started");
  Out("Loading libraries, please wait...\r\n");
  Info("Starting minecraft server version 1.7.10");
  Info("Loading properties");
  Info("Default game type: SURVIVAL");
  Info("Generating keypair");
  Info("Starting Minecraft server on *:25565");
  Info("Preparing level \"world\"");
  Info("Preparing start region for level 0 (Seed: 42)");
  Info("Done (0.1s)! For help, type \"help\" or \"?\"");
  Out(">");

  HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  std::string pending;
  char buffer[512];
  while (true) {
    DWORD got = 0;
    if (!::ReadFile(in, buffer, sizeof buffer, &got, nullptr) || got == 0) {
      Log("end of input");
      StopLines(false);
      return 0;
    }
    pending.append(buffer, got);
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      Log(line);
      if (line == "stop") {
        StopLines(true);
        return 0;
      }
      // Dies at once, unasked: what the crash watchdog is for.
      if (line == "test-crash") return 3;
      if (line.rfind("say ", 0) == 0) {
        Info("[Server] " + line.substr(4));
      } else if (line == "list") {
        Info("There are 0/20 players online:");
        Out("\r\n");
      } else if (line == "vestrantplayerlist" && AnswerAsPlugin()) {
        // The plugin prints nothing.
      } else {
        Info("Unknown command. Type \"help\" for help.");
      }
      Out(">");
    }
  }
}
