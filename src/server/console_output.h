#pragma once
// What the manager makes of one chunk of the server's console output: the
// tell-tale messages it reacts to, and the Chinese it shows for known lines.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vestrant {

struct TranslationRule {
  std::string_view english;
  std::string_view chinese;
  // Only where the English text begins a line (or follows such a match):
  // the prompt rule, whose ">" elsewhere is a message's own ("<Steve> hi").
  bool at_line_start = false;
};

// Applied in this order, every rule to every chunk; a later rule sees the
// output of the earlier ones.
extern const std::array<TranslationRule, 47> kTranslationRules;

std::string TranslateChunk(std::string_view chunk);

struct ChunkResult {
  // Whether anything is appended to the console.
  bool show = false;
  // The translated chunk, with a line end added when it had none.
  std::string text;
  bool port_in_use = false;
  // "Stopping the server" / "Stopping server": the start and stop buttons
  // come back.
  bool stopping = false;
  // The server will not run before the EULA is agreed to: its exit is no crash.
  bool eula_refused = false;
};

// One chunk as one read delivered it. The detections read only the
// messages the server logged itself (ServerMessage), never chat; the
// translation sees the whole chunk. `line_end` is what a line of the
// server ends with on this system ("\r\n" on Windows, "\n" elsewhere); a
// chunk without one gets "\r\n" added.
ChunkResult InterpretChunk(std::string_view chunk, std::string_view line_end);

inline constexpr std::string_view kStatusStarting = "Minecraft 服务器控制台 ";
inline constexpr std::string_view kStatusRunning = "Minecraft 服务器控制台  当前：服务器开启";
inline constexpr std::string_view kStatusStopped = "Minecraft 服务器控制台  当前：服务器关闭";
// What a server logs when it cannot bind its port.
inline constexpr std::string_view kPortInUseLine = "Perhaps a server is already running on that port?";
inline constexpr std::string_view kPortInUseMessage =
    "严重：服务器端口被占用，请检查您所指定端口是否能够正常使用。\r\n您可以去监控面板获取解决方法。";

// The console is cleared once it holds this many bytes.
inline constexpr std::size_t kConsoleLimit = 30000;

}  // namespace vestrant
