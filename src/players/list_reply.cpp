/*
 * Sorts console lines by their text and decides which of them answer the program's own queries.
 * ConsoleMessage strips prompts and the log prefix, and the parsers work on what it leaves.
 * ListReplyReader remembers what the next line may be, because a reply can span two lines.
 * ManagerQueryFilter feeds it the lines and matches each recognised reply against a query noted as
 * sent, so a sender must note the query before it goes out. One mutex guards all of the filter's
 * state.
 */
#include "players/list_reply.h"

#include <algorithm>

#include "base/bytes.h"
#include "players/player_list.h"

namespace vestrant {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "HH:MM:SS" at the start of `s`.
bool TimeAt(std::string_view s) {
  return s.size() >= 8 && IsDigit(s[0]) && IsDigit(s[1]) && s[2] == ':' && IsDigit(s[3]) && IsDigit(s[4]) &&
         s[5] == ':' && IsDigit(s[6]) && IsDigit(s[7]);
}

// A decimal number at `at`, moved past it; nullopt when there is none.
std::optional<int> NumberAt(std::string_view s, std::size_t& at) {
  std::size_t start = at;
  // Nine digits at most, so the value fits an int: of 1234567890 it reads 123456789 and stops on
  // the 0, where the caller's next literal fails to match.
  long long value = 0;
  while (at < s.size() && IsDigit(s[at]) && at - start < 9) value = value * 10 + (s[at++] - '0');
  if (at == start) return std::nullopt;
  return static_cast<int>(value);
}

bool Eat(std::string_view s, std::size_t& at, std::string_view word) {
  // The position moves only on a match, so ParseListHeader can try "/" and then " of a max of "
  // from the same place.
  if (s.substr(at, word.size()) != word) return false;
  at += word.size();
  return true;
}

}  // namespace

std::string_view ConsoleMessage(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  while (!line.empty() && line.front() == '>') line.remove_prefix(1);
  if (line.size() < 10 || line[0] != '[' || !TimeAt(line.substr(1))) return line;
  std::size_t end;
  if (line[9] == ']') {
    // "[HH:MM:SS] [Server thread/INFO]: "
    if (line.substr(10, 2) != " [") return line;
    // The first "]: " ends the prefix, so "[12:00:00] [main/INFO]: [a]: b" gives "[a]: b".
    end = line.find("]: ", 12);
  } else if (line[9] == ' ') {
    // "[HH:MM:SS INFO]: "
    end = line.find("]: ", 10);
  } else {
    return line;
  }
  if (end == std::string_view::npos) return line;
  return line.substr(end + 3);
}

bool IsUnknownCommandReply(std::string_view line) {
  const std::string_view m = ConsoleMessage(line);
  return m == "Unknown command. Type \"/help\" for help." || m == "Unknown command. Type \"help\" for help." ||
         m == "Unknown command. Try /help for a list of commands" ||
         m == "Unknown or incomplete command, see below for error";
}

bool IsUnknownCommandEcho(std::string_view line) { return EndsWith(ConsoleMessage(line), "<--[HERE]"); }

std::vector<std::string> ParseListNames(std::string_view message) {
  std::vector<std::string> names;
  if (TrimBlanks(message).empty()) return names;
  for (const std::string& piece : Split(message, ",")) {
    std::string_view name = TrimBlanks(piece);
    if (IsValidPlayerName(name)) names.emplace_back(name);
  }
  return names;
}

std::optional<ListHeader> ParseListHeader(std::string_view line) {
  const std::string_view m = ConsoleMessage(line);
  std::size_t at = 0;
  // In "There are 2/20 players online:" the position goes to 10, 11, 12 and 14, and the rest must
  // then match to its very end.
  if (!Eat(m, at, "There are ")) return std::nullopt;
  ListHeader h;
  std::optional<int> online = NumberAt(m, at);
  if (!online) return std::nullopt;
  h.online = *online;
  if (Eat(m, at, "/")) {
    std::optional<int> max = NumberAt(m, at);
    if (!max || m.substr(at) != " players online:") return std::nullopt;
    h.max = *max;
    h.names_follow = true;
    return h;
  }
  if (!Eat(m, at, " of a max of ")) return std::nullopt;
  std::optional<int> max = NumberAt(m, at);
  if (!max || !Eat(m, at, " players online:")) return std::nullopt;
  h.max = *max;
  // With nobody online nothing follows the colon: the reply is still whole, with an empty list.
  h.names = ParseListNames(m.substr(at));
  return h;
}

ListReplyReader::Line ListReplyReader::Feed(std::string_view line) {
  Line r;
  // The line after an old-style header is taken as the names whatever it says, so this test comes
  // before all others.
  if (names_next_) {
    names_next_ = false;
    r.kind = Kind::kListNames;
    r.list_done = true;
    r.names = ParseListNames(ConsoleMessage(line));
    return r;
  }
  if (echo_next_) {
    // The echo is expected on the very next line only; any other line goes on to be classified as
    // usual.
    echo_next_ = false;
    if (IsUnknownCommandEcho(line)) {
      r.kind = Kind::kUnknownCommandEcho;
      return r;
    }
  }
  if (IsUnknownCommandReply(line)) {
    r.kind = Kind::kUnknownCommand;
    echo_next_ = ConsoleMessage(line) == "Unknown or incomplete command, see below for error";
    return r;
  }
  if (std::optional<ListHeader> h = ParseListHeader(line)) {
    r.kind = Kind::kListHeader;
    if (h->names_follow) {
      names_next_ = true;
    } else {
      r.list_done = true;
      r.names = std::move(h->names);
    }
  }
  return r;
}

void ManagerQueryFilter::PluginQuerySent() {
  std::lock_guard<std::mutex> lock(mutex_);
  plugin_pending_ = true;
}

void ManagerQueryFilter::PluginAnswered() {
  std::lock_guard<std::mutex> lock(mutex_);
  plugin_pending_ = false;
}

void ManagerQueryFilter::ListQuerySent() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++list_pending_;
}

void ManagerQueryFilter::PromptOwed() {
  std::lock_guard<std::mutex> lock(mutex_);
  constexpr int kMostOwed = 2;
  prompts_owed_ = std::min(prompts_owed_ + 1, kMostOwed);
}

void ManagerQueryFilter::NewRun() {
  // Reset takes the same mutex, which is not recursive, so the lock here must wait until it has
  // returned.
  Reset();
  std::lock_guard<std::mutex> lock(mutex_);
  prompts_owed_ = 0;
}

void ManagerQueryFilter::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  reader_ = ListReplyReader{};
  plugin_pending_ = false;
  list_pending_ = 0;
  hiding_reply_ = false;
}

bool ManagerQueryFilter::Unanswered() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return plugin_pending_ || list_pending_ > 0;
}

ManagerQueryFilter::Verdict ManagerQueryFilter::Line(std::string_view line) {
  std::lock_guard<std::mutex> lock(mutex_);
  Verdict v;
  // With two prompts owed, ">>hi" gives a skip of 2, and ">hi" a skip of 1 with one still owed.
  while (prompts_owed_ > 0 && v.skip < line.size() && line[v.skip] == '>') {
    ++v.skip;
    --prompts_owed_;
  }
  if (v.skip > 0) {
    line.remove_prefix(v.skip);
    // Only the prompts: nothing of the server's to show or to read.
    if (line.empty() || line == "\n" || line == "\r\n") {
      // Returning before Feed keeps the reader waiting for a names or echo line that is still to
      // come.
      v.hide = true;
      return v;
    }
  }
  ListReplyReader::Line l = reader_.Feed(line);
  switch (l.kind) {
    case ListReplyReader::Kind::kOther:
      hiding_reply_ = false;
      break;
    case ListReplyReader::Kind::kUnknownCommand:
      // Kept for the echo line, since plugin_pending_ is used up here.
      hiding_reply_ = plugin_pending_;
      v.hide = v.plugin_unknown = plugin_pending_;
      plugin_pending_ = false;
      break;
    case ListReplyReader::Kind::kUnknownCommandEcho:
    case ListReplyReader::Kind::kListNames:
      v.hide = hiding_reply_;
      hiding_reply_ = false;
      break;
    case ListReplyReader::Kind::kListHeader:
      // After a one-line reply this stays true, but the next line fed overwrites it: names and
      // echo lines come only after a line that set it anew.
      hiding_reply_ = v.hide = list_pending_ > 0;
      if (list_pending_ > 0) --list_pending_;
      break;
  }
  if (l.list_done && v.hide) {
    // A whole reply to the manager's own "list".
    v.list_done = true;
    v.names = std::move(l.names);
  }
  return v;
}

}  // namespace vestrant
