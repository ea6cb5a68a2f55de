/*
 * Asks the user about the EULA and, on a yes, records the agreement in the server's file and
 * launches again. OnRefused starts the timer, whose tick runs Ask; Agree reads the file, has
 * AgreedEulaText rewrite it and writes it back. The launch follows only when that write succeeded.
 */
#include "server/eula.h"

#include "base/bytes.h"
#include "platform/fs.h"

namespace vestrant {

namespace {

// The key of a properties line ("eula=false", "  eula : false", "eula false"),
// or empty for a comment or blank line.
std::string_view KeyOf(std::string_view line) {
  std::size_t i = line.find_first_not_of(" \t\f");
  // The npos test must come first, as a blank line has no character at `i`.
  if (i == std::string_view::npos || line[i] == '#' || line[i] == '!') return {};
  // For "  eula : false", `i` is 2 and `end` is 6, which gives "eula"; a line with no separator is
  // all key.
  const std::size_t end = line.find_first_of("=: \t\f", i);
  return line.substr(i, (end == std::string_view::npos ? line.size() : end) - i);
}

}  // namespace

std::string AgreedEulaText(const std::string* existing, std::string_view line_end) {
  if (!existing) {
    return "#By changing the setting below to TRUE you are indicating your agreement to our EULA "
           "(https://aka.ms/MinecraftEULA)." +
           std::string(line_end) + "eula=true" + std::string(line_end);
  }
  const std::string& text = *existing;
  std::string out;
  out.reserve(text.size() + 16);
  bool replaced = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::size_t next = end;
    // Steps over "\r\n" as one line end and over a lone "\r" or "\n" as one byte, so mixed line
    // ends are kept as they are.
    if (next < text.size()) next += text.compare(next, 2, "\r\n") == 0 ? 2 : 1;
    const std::string_view line(text.data() + at, end - at);
    // The whole line is replaced, its indent and separator included. Repeated "eula" lines are all
    // changed, so none is left with another value.
    if (KeyOf(line) == "eula") {
      out += "eula=true";
      replaced = true;
    } else {
      out.append(line);
    }
    out.append(text, end, next - end);
    at = next;
  }
  if (!replaced) {
    const std::string_view own_end = text.find("\r\n") != std::string::npos ? std::string_view("\r\n")
                                     : text.find('\n') != std::string::npos ? std::string_view("\n")
                                                                            : line_end;
    // Closes an unfinished last line first; otherwise "a=1" would become "a=1eula=true". An empty
    // file gets no blank line in front.
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += own_end;
    out += "eula=true";
    out += own_end;
  }
  return out;
}

EulaPrompt::EulaPrompt(const RunDir& run_dir, Ui& ui, TimerRegistry& timers, Hooks hooks)
    : run_dir_(run_dir), ui_(ui), hooks_(std::move(hooks)), ask_timer_(timers, "EULA询问时钟", kAskDelayMs) {
  ask_timer_.SetHandler([this] { Ask(); });
}

void EulaPrompt::Ask() {
  // Once, however often the server said it.
  if (!ask_timer_.Running()) return;
  // Stopped before the box opens, so that a tick arriving while it is open doesn't ask a second
  // time.
  ask_timer_.Stop();
  const int answer = ui_.MessageBox(std::string(kEulaQuestion), "", mb::kYesNo | mb::kIconQuestion);
  if (answer != mb::kIdYes) {
    if (hooks_.append_console) hooks_.append_console("\r\n[开服器信息] " + std::string(kEulaDeclinedText) + "\r\n");
    return;
  }
  if (!Agree()) return;
  if (hooks_.launch) hooks_.launch();
}

bool EulaPrompt::Agree() {
  const std::string path = run_dir_.File(std::string(kEulaFile));
  std::string existing;
  const bool exists = platform::PathExists(path);
  // A file that exists but can't be read ends the attempt. Treating it as absent would replace its
  // contents with the default form.
  if (exists && !platform::ReadRunDirFile(path, existing, platform::kTextFileLimit)) {
    ui_.MessageBox("无法读取 " + path + "，服务器未启动。", "", mb::kOk | mb::kIconError);
    return false;
  }
  const std::string agreed = AgreedEulaText(exists ? &existing : nullptr, platform::NativeLineEnd());
  if (!platform::WriteFileAtomic(path, agreed)) {
    ui_.MessageBox("无法写入 " + path + "，服务器未启动。", "", mb::kOk | mb::kIconError);
    return false;
  }
  return true;
}

}  // namespace vestrant
