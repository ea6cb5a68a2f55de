#pragma once
// What a server without the companion plugin says to the player-list
// queries: the reply to a command it does not know (the plugin's
// "vestrantplayerlist"), and the replies to its own "list" command in the
// forms up to 1.12 and from 1.13 on. Lines are console lines in the code
// page, with or without their line end.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vestrant {

// The message of a console line: a leading prompt (">"), the log prefix
// "[HH:MM:SS LEVEL]: " or "[HH:MM:SS] [THREAD/LEVEL]: " and the line end
// removed. A line without a prefix is returned without its line end only.
std::string_view ConsoleMessage(std::string_view line);

// "Unknown command. Type "/help" for help." (and "help" without the slash,
// as the console gets it) of plugin servers, "Unknown command. Try /help for
// a list of commands" of vanilla servers up to 1.12, "Unknown or incomplete
// command, see below for error" from 1.13 on.
bool IsUnknownCommandReply(std::string_view line);
// From 1.13 on, the line after that reply shows the command: "foo<--[HERE]".
bool IsUnknownCommandEcho(std::string_view line);

struct ListHeader {
  int online = 0;
  int max = 0;
  // Up to 1.12 the names come on the next line; from 1.13 on, on this one.
  bool names_follow = false;
  std::vector<std::string> names;
};
// "There are 2/20 players online:" or "There are 2 of a max of 20 players
// online: Alice, Bob".
std::optional<ListHeader> ParseListHeader(std::string_view line);
// "Alice, Bob": the names, each checked as the plugin's are (IsValidPlayerName).
std::vector<std::string> ParseListNames(std::string_view message);

// Console lines one after another: tells the list replies and the
// unknown-command replies from everything else, and gives the names once a
// list reply is whole.
class ListReplyReader {
 public:
  enum class Kind { kOther, kUnknownCommand, kUnknownCommandEcho, kListHeader, kListNames };
  struct Line {
    Kind kind = Kind::kOther;
    // A list reply is whole with this line; `names` holds its names.
    bool list_done = false;
    std::vector<std::string> names;
  };
  Line Feed(std::string_view line);

 private:
  bool names_next_ = false;
  bool echo_next_ = false;
};

// Which console lines answer the manager's own queries, so that they are not
// shown; a "list" the user typed still shows its answer. Safe from any
// thread: the GUI thread sends, the reader thread looks at the lines.
//
// Replies cannot tell whose command they answer, so an unanswered query of
// the manager takes the next reply of its kind. Should the user's own
// command come just before it with the same reply, the user sees the second,
// identical one instead of the first.
class ManagerQueryFilter {
 public:
  // The manager sent "vestrantplayerlist" while it is not yet known whether
  // the plugin answers (the plugin answers through its file, not the
  // console): the server's unknown-command reply to it is hidden. At most
  // one such query is unanswered; a new one replaces it.
  void PluginQuerySent();
  // The plugin has written its file: nothing on the console answers the query.
  void PluginAnswered();
  // The manager sent "list".
  void ListQuerySent();
  // The manager sent a query. A server whose line reader prompts after each
  // command prints a ">" for it, glued to the front of the next line; such a
  // prompt is not shown. At most two are owed, so a server without prompts
  // never has a ">" of its own taken.
  void PromptOwed();
  // Nothing is unanswered any more; owed prompts stay owed.
  void Reset();
  // A new run of the server: nothing is unanswered or owed.
  void NewRun();
  bool Unanswered() const;

  struct Verdict {
    bool hide = false;
    // Bytes at the front of a shown line that are the manager's prompts.
    std::size_t skip = 0;
    // The server does not know the plugin's command (the manager's query).
    bool plugin_unknown = false;
    // A list reply to the manager's "list" is whole; `names` holds its names.
    bool list_done = false;
    std::vector<std::string> names;
  };
  Verdict Line(std::string_view line);

 private:
  mutable std::mutex mutex_;
  ListReplyReader reader_;
  bool plugin_pending_ = false;
  int list_pending_ = 0;
  bool hiding_reply_ = false;  // the rest of a reply whose first line was hidden
  int prompts_owed_ = 0;
};

}  // namespace vestrant
