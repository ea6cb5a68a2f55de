/*
 * Turns one chunk of console output into the text to show and the flags the manager reacts to.
 * InterpretChunk first reads the untranslated chunk line by line for the flags, then hands the
 * whole chunk to TranslateChunk, which runs the rule table over a single working string. No state
 * is kept between calls, so a phrase split over two chunks is neither detected nor translated.
 */
#include "server/console_output.h"

#include "server/eula.h"

#include "base/bytes.h"
#include "base/log_line.h"

namespace vestrant {

// Longer texts must stand before the shorter ones they contain: "CONSOLE: Set time to" and "
// CONSOLE: Opped" come before the bare "CONSOLE", which would otherwise rewrite their beginning so
// that they no longer match. The same holds for " Usage: /give <player>" and "Usage". Keep the
// array size equal to the number of rows: a missing row would become a rule with an empty English
// text, which Occurs finds in everything.
const std::array<TranslationRule, 47> kTranslationRules = {{
    {" Starting minecraft server version ", "启动Minecraft服务器版本："},
    {">", ">\r\n", true},
    {" Default game type: ", "默认的游戏类型："},
    {"Done", "【已正常启动】服务器已正常开启.控制台回显正常.开服："},
    {"INFO", "信息"},
    {"WARN", "警告"},
    {" Stopping server", "停止服务器."},
    {" Preparing start region for level 0", "正在加载主世界地图，地图种子码为："},
    {" Preparing start region for level 1", "正在加载下界地图，地图种子码为："},
    {" Preparing start region for level 2", "正在加载末地地图，地图种子码为："},
    {" Loading properties", "正在加载properties文件设置数据"},
    {" Starting Minecraft server on", "服务器连接端口号："},
    {" Preparing spawn area:", "[提示]正在加载地图，已完成："},
    {" Server permissions file permissions.yml is empty, ignoring it",
     "服务器权限文件权限。yml是空的,所以自动忽略此设置！"},
    {" Generating keypair", "生成密钥对数据"},
    {" Saving players", "保存玩家信息"},
    {" Preparing level", "此地图加载完毕："},
    {" To start the server with more ram, launch it as", "启动服务器，设置内存"},
    {" Can't keep up! Did the system time change, or is the server overloaded?",
     "服务器速度跟不上，可能服务器内存超载！"},
    {" Perhaps a server is already running on that port?", "服务器端口或ip冲突，请确认您的端或ip没有被占用？"},
    {" Saving worlds", "保存地图"},
    {" Saving chunks for level 'world_the_end'/The End", "保存末地地图"},
    {" Saving chunks for level 'world_nether'/Nether", "保存地狱地图"},
    {" DSCT: socket closed", "DSCT：保存字符"},
    {" Saving chunks for level 'world'/Overworld", "保存主世界"},
    {" Closing listening thread", "[提示]已关闭监听线程"},
    {" CONSOLE: Stopping the server..", "[提示]正在关闭服务器并保存.."},
    {"Error: Unable to access jarfile", "[错误]您设定的服务端文件不存在或已损坏，服务端为："},
    {" You can only perform this command as a player", "您输入的这个命令只能作用于玩家！"},
    {"not found.", "已踢出服务器"},
    {" CONSOLE: Banned player", "已经封号玩家为："},
    {" CONSOLE: Pardoned", "已解封玩家为："},
    {" CONSOLE: De-opped", "已撤销OP玩家为："},
    {" CONSOLE: Opped", "已给予OP玩家为："},
    {" Unknown command. Type \"help\" for help.", "您输入的指令错误或者格式不正确，您可以输入 help 或者 ？ 来查询指令"},
    {" /deop: Takes the specified player's operator status", "/deop 撤销一个玩家的OP"},
    {" Usage: /give <player>", "指令错误，给予玩家一个物品 "},
    {" /tp: Teleports the given player (or yourself) to another player or",
     "/tp 让自己强制传送到另一个玩家身边 （只限制OP使用，可以yml文件更改）"},
    {" /time: Changes the time on each world", "/time 调整您所在世界的时间"},
    {" Could not get information about this CraftBukkit version; perhaps you are running a custom one?: IOException",
     "不能得到信息关于这个CraftBukkit版本;也许你正在运行一个自定义的一个?"},
    {" For help, type \"help\" or \"?\"", "\r\n您可以输入 help 或者 ？ 来查看指令帮助"},
    {"CONSOLE: Set time to", "提示：设置时间为："},
    {"Usage", "使用方法"},
    {"Can't find player", "没有此玩家："},
    {"CONSOLE", "提示"},
    {"[Server]", "【服务器】"},
    {"Loading libraries, please wait", "正在启动服务器，启动控制台...."},
}};

namespace {

// Whether `english` occurs in `text`. Most texts start with the blank that
// ends a log prefix; blanks are everywhere, so look for what follows it and
// check the blank afterwards.
bool Occurs(std::string_view text, std::string_view english) {
  std::size_t lead = 0;
  while (lead < english.size() && english[lead] == ' ') ++lead;
  // Without leading blanks there is nothing to check afterwards, and a text of blanks alone would
  // leave an empty `rest`; both take the plain search.
  if (lead == 0 || lead == english.size()) return text.find(english) != std::string_view::npos;
  std::string_view rest = english.substr(lead);
  // Starting at `lead` keeps `at - lead` from going below zero. For " Saving worlds" in "INFO]:
  // Saving worlds", `lead` is 1, the rest is found at 7, and the blank at 6 confirms it. A hit
  // without the blank moves the search on by one byte.
  for (std::size_t at = text.find(rest, lead); at != std::string_view::npos; at = text.find(rest, at + 1)) {
    if (text.substr(at - lead, lead) == english.substr(0, lead)) return true;
  }
  return false;
}

// A rule that holds at the start of a line only. A prompt is printed when a
// line has ended, so it begins one, and a run of prompts each get the break.
std::string ReplaceAtLineStarts(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size() + 8);
  // The start of `text` counts as a line start, as nothing is known here of the chunk before it.
  bool line_start = true;
  while (!text.empty()) {
    if (line_start && text.starts_with(from)) {
      out += to;
      text.remove_prefix(from.size());
      // `line_start` stays true after a match, so ">>hi" becomes ">\r\n>\r\nhi". The break just
      // added goes to `out` only and is never matched again.
      continue;
    }
    out += text.front();
    line_start = text.front() == '\n';
    text.remove_prefix(1);
  }
  return out;
}

}  // namespace

std::string TranslateChunk(std::string_view chunk) {
  std::string text(chunk);
  for (const TranslationRule& rule : kTranslationRules) {
    // Skips building a new string for a rule that has nothing to replace. The test is on `text`,
    // not `chunk`, because an earlier rule may have changed it.
    if (!Occurs(text, rule.english)) continue;
    if (rule.at_line_start) {
      text = ReplaceAtLineStarts(text, rule.english, rule.chinese);
      continue;
    }
    text = ReplaceAll(text, rule.english, rule.chinese);
  }
  return text;
}

ChunkResult InterpretChunk(std::string_view chunk, std::string_view line_end) {
  ChunkResult r;
  // A chunk with a backspace is dropped whole: `show` stays false and none of the detections run
  // on it.
  if (chunk.empty() || chunk.find('\b') != std::string_view::npos) return r;
  // Only what the server itself logged: a player's chat can carry any text.
  for (std::string_view rest = chunk; !rest.empty();) {
    const std::size_t nl = rest.find('\n');
    // The line keeps its "\n"; a last piece without one is read as a line too. It is never empty,
    // so the loop always moves forward.
    const std::string_view line = rest.substr(0, nl == std::string_view::npos ? rest.size() : nl + 1);
    rest.remove_prefix(line.size());
    const std::optional<std::string_view> message = ServerMessage(line);
    if (!message) continue;
    // The flags only ever go from false to true, so a later line of the chunk can't clear what an
    // earlier one set.
    r.port_in_use = r.port_in_use || StartsWith(*message, kPortInUseLine);
    r.stopping = r.stopping || StartsWith(*message, "Stopping the server") || StartsWith(*message, "Stopping server") ||
                 StartsWith(*message, "CONSOLE: Stopping the server");
    r.eula_refused = r.eula_refused || StartsWith(*message, kEulaRefusalLine);
  }
  // The detections above compare English text, so they read `chunk` and not this result, where "
  // Stopping server", for one, is already Chinese.
  r.text = TranslateChunk(chunk);
  // A line end anywhere in the text is enough, not just at its end: "a\nb" gets nothing added
  // where lines end in "\n". A lone prompt already has its break from the prompt rule and doesn't
  // get a second.
  if (!Contains(r.text, line_end)) r.text.append("\r\n");
  r.show = true;
  return r;
}

}  // namespace vestrant
