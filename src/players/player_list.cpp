/*
 * Keeps the player panel filled by polling, and turns its menu choices into server commands. A
 * timer tick reaches Refresh, which asks the plugin first and turns to the server's own list once
 * the plugin is given up. The plugin's answer comes back through its file and OnPluginFile, the
 * server's through the console lines that LineFilter sees; both end in ShowNames. A status answer
 * fills the panel until one of them has given a list. The file worker and the line reader post
 * their answers, and the state they share with the panel sits in shared_.
 */
#include "players/player_list.h"

#include "base/bytes.h"
#include "base/log_line.h"
#include "platform/fs.h"
#include "server/console_output.h"
#include "server/console_page.h"

namespace vestrant {

namespace {
constexpr std::string_view kSeparator = "||||";
}  // namespace

std::vector<std::string> ParsePlayerList(std::string_view text) {
  std::vector<std::string> names;
  std::vector<std::string> pieces = Split(text, kSeparator);
  // "Alice||||Bob||||" splits into Alice, Bob and an empty piece, which goes; in "Alice||||Bob" it
  // is Bob that goes. Split must give at least one piece, even for empty text.
  pieces.pop_back();  // what follows the last separator is no name
  for (std::string& piece : pieces) {
    if (IsValidPlayerName(piece)) names.push_back(std::move(piece));
  }
  return names;
}

std::string PlayerListFileText(std::string_view bytes, const platform::CodePage& code_page) {
  if (code_page.IsUtf8() || !platform::IsValidUtf8(bytes)) return std::string(bytes);
  return code_page.FromUtf8(bytes);
}

// Everything but the hooks is kept by reference and must outlive the list. The timer is not
// started here; Apply does that.
PlayerList::PlayerList(const RunDir& run_dir, Settings& settings, Ui& ui, TickTimer& timer, Hooks hooks)
    : run_dir_(run_dir), settings_(settings), ui_(ui), timer_(timer), hooks_(std::move(hooks)) {
  timer_.SetHandler([this] { RefreshTick(); });
}

// Closures already posted hold shared_ themselves: they find alive false and return before
// touching this object.
PlayerList::~PlayerList() { shared_->alive.store(false); }

void PlayerList::RefreshTick() { Refresh(true); }

void PlayerList::Refresh(bool timed) {
  if (!panel_shown_ || !hooks_.server_started || !hooks_.server_started()) return;
  // With a worker the plugin is given up in a later posted call, so the first list query waits for
  // the next refresh; without one it goes out in this same call.
  if (!use_server_list_) AskPlugin(timed);
  // Also at once when the plugin has just been given up.
  if (use_server_list_) AskServer();
}

std::optional<std::string> PlayerList::ReadPluginFile(const std::string& file, platform::ReadFailure& why) {
  std::string text;
  // The plugin's folder is the server's: what is there may be a FIFO or a
  // link left by anyone who can write to it.
  if (!platform::ReadRunDirFile(file, text, kPlayerListFileLimit, &why)) return std::nullopt;
  platform::RemoveFile(file);
  return text;
}

void PlayerList::AskPlugin(bool timed) {
  // The plugin writes its file anew for each query: a file here answers the last.
  const std::string file = run_dir_.File(kPlayerListFile);
  if (!hooks_.run_off_gui) {
    platform::ReadFailure why = platform::ReadFailure::kNone;
    std::optional<std::string> text = ReadPluginFile(file, why);
    OnPluginFile(std::move(text), why, timed);
    return;
  }
  // One read at a time: a refresh that comes meanwhile is dropped. The flag is cleared in the
  // posted closure, not on the worker.
  if (plugin_read_pending_) return;
  plugin_read_pending_ = true;
  hooks_.run_off_gui([this, shared = shared_, post = hooks_.post, file, timed, run = run_no_] {
    platform::ReadFailure why = platform::ReadFailure::kNone;
    std::optional<std::string> text = ReadPluginFile(file, why);
    post([this, shared, text = std::move(text), why, timed, run]() mutable {
      if (!shared->alive.load()) return;
      // Cleared before the runs are compared: NewRun leaves the flag alone, so a stale read would
      // otherwise block all later ones.
      plugin_read_pending_ = false;
      if (run != run_no_) return;  // an answer of the last run
      OnPluginFile(std::move(text), why, timed);
    });
  });
}

void PlayerList::OnPluginFile(std::optional<std::string> text, platform::ReadFailure why, bool timed) {
  // Asked again because the panel may have been hidden, or the server stopped, while the worker
  // read.
  if (!panel_shown_ || !hooks_.server_started || !hooks_.server_started()) return;
  if (text) {
    // From now on nothing on the console answers the query: a reply to an
    // unknown command is the user's.
    plugin_answers_ = true;
    if (on_answered_) on_answered_();
    shared_->filter.PluginAnswered();
    plugin_query_out_ = false;
    plugin_silent_ticks_ = 0;
    ShowNames(ParsePlayerList(PlayerListFileText(*text)));
  } else {
    if (why != platform::ReadFailure::kNotFound && why != platform::ReadFailure::kNone && !bad_file_said_) {
      // Said once a run; the query goes on as if no answer had come.
      bad_file_said_ = true;
      if (hooks_.append_console) {
        hooks_.append_console("\r\n[开服器信息] 玩家列表文件 " + std::string(kPlayerListFile) + " 未被读取：" +
                              std::string(platform::ReadFailureText(why)) + "。\r\n");
      }
    }
    if (plugin_query_out_) {
      // A server still starting has not read the query yet.
      const bool done_seen = shared_->server_ready.load();
      // The order of the tests matters: the counter rises only on a timed tick with the server
      // ready. After the "Done" line the first silent tick makes 1, under 2, and returns; the
      // second makes 2 and goes on. A refresh the user asked for returns here too, so it sends no
      // second query.
      if (!timed || !(done_seen || status_ready_) ||
          ++plugin_silent_ticks_ < (done_seen ? kPluginPatienceTicks : kStatusPatienceTicks)) {
        return;
      }
      plugin_silent_ticks_ = 0;
      if (!plugin_answers_) {
        UseServerList();
        return;
      }
      // The plugin answered before: the file of this query went astray.
    }
  }
  // Noted before the send, because the reader thread may see the reply at once.
  if (!plugin_answers_) shared_->filter.PluginQuerySent();
  plugin_query_out_ = true;
  SendQuery(kPlayerListCommand);
}

void PlayerList::AskServer() {
  if (shared_->filter.Unanswered()) return;
  shared_->filter.ListQuerySent();
  SendQuery(kServerListCommand);
}

void PlayerList::SendQuery(std::string_view command) {
  shared_->filter.PromptOwed();
  if (hooks_.send_query) {
    hooks_.send_query(command);
  } else {
    hooks_.send(command);
  }
}

void PlayerList::UseServerList() {
  use_server_list_ = true;
  // The plugin's query is no longer waited for.
  shared_->filter.Reset();
}

void PlayerList::NewRun() {
  use_server_list_ = false;
  plugin_answers_ = false;
  plugin_query_out_ = false;
  plugin_silent_ticks_ = 0;
  bad_file_said_ = false;
  list_answers_ = false;
  status_ready_ = false;
  // A file read begun in the last run carries the old number, so its answer is dropped when it is
  // posted.
  ++run_no_;
  shared_->filter.NewRun();
  shared_->server_ready.store(false);
  // A file of the last run answers no query of this one.
  platform::RemoveFile(run_dir_.File(kPlayerListFile));
}

ConsoleLineFilter PlayerList::LineFilter() {
  std::shared_ptr<Shared> shared = shared_;
  std::function<void(std::function<void()>)> post = hooks_.post;
  // The shown closure works on shared alone and posts whatever changes the list's own members,
  // since it runs on the reader thread.
  return ConsoleLineFilter{
      .new_run = [this] { NewRun(); },
      .shown = [this, shared, post](std::string_view line) -> std::string_view {
        if (!shared->server_ready.load() && ServerMessage(line).value_or("").starts_with("Done ("))
          shared->server_ready.store(true);
        ManagerQueryFilter::Verdict v = shared->filter.Line(line);
        if ((v.plugin_unknown || v.list_done) && post) {
          post([this, shared, unknown = v.plugin_unknown, done = v.list_done, names = std::move(v.names)] {
            if (!shared->alive.load()) return;
            if (on_answered_) on_answered_();
            if (unknown) UseServerList();
            if (done) {
              list_answers_ = true;
              ShowNames(names);
            }
          });
        }
        return v.hide ? std::string_view() : line.substr(v.skip);
      }};
}

void PlayerList::ShowNames(const std::vector<std::string>& names) { ShowNames(names, static_cast<int>(names.size())); }

// The count is separate because a status answer may name only some players: 50 online with 12
// names gives 50 in the caption and 12 rows.
void PlayerList::ShowNames(const std::vector<std::string>& names, int count) {
  if (!panel_shown_) return;
  ui_.SetText(console_page::kPlayersCaption, "玩家列表 (在线:" + std::to_string(count) + ")");
  ui_.SetItems(console_page::kPlayers, names);
  if (hooks_.count_shown) hooks_.count_shown(static_cast<int>(names.size()));
}

void PlayerList::OnServerStatus(const ServerStatus& status) {
  // Set before the tests below, so that even a status that shows nothing lets the plugin's
  // patience begin to run.
  status_ready_ = true;
  if (plugin_answers_ || list_answers_ || status.online < 0) return;
  if (!hooks_.server_started || !hooks_.server_started()) return;
  ShowNames(status.sample, status.online);
}

void SetPlayerPanelShown(Ui& ui, bool shown) {
  ui.SetVisible(console_page::kPlayers, shown);
  ui.SetVisible(console_page::kPlayersCaption, shown);
  ui.SetWidth(console_page::kConsole, shown ? 632 : 780);
  if (!shown) ui.SetItems(console_page::kPlayers, {});
}

void PlayerList::Apply(bool shown, bool write_key) {
  // Set first, since Refresh and ShowNames do nothing while it is false.
  panel_shown_ = shown;
  ui_.SetCurrentIndex(console_page::kPlayersSwitch, shown ? 0 : 1);
  SetPlayerPanelShown(ui_, shown);
  if (shown) {
    Refresh(false);
    timer_.Start();
    if (write_key) settings_.Write(setting::kPlayerList, cfg::kPlayerListShown);
    return;
  }
  if (write_key) settings_.Write(setting::kPlayerList, cfg::kOff);
  timer_.Stop();
  if (hooks_.count_shown) hooks_.count_shown(-1);
}

void PlayerList::OnSwitchChanged(int index) { Apply(index == 0, true); }

const std::vector<std::string>& PlayerList::MenuEntries() {
  // An entry's position is the number RunMenuEntry switches on, so one put in between shifts those
  // after it; 5 and 7 have no case there.
  static const std::vector<std::string> entries = {
      "立即刷新", "移出服务器", "给予管理员", "取消管理员", "账号封号", "", "杀死玩家", "", "从列表里删除(出错时使用)",
  };
  return entries;
}

void PlayerList::OnRightClick() {
  // The list must not be rebuilt under the open menu.
  timer_.Stop();
  int entry = ui_.PopupMenu(console_page::kPlayersMenu);
  // Run before the timer starts again, so no tick can change the rows between the choice and the
  // action.
  RunMenuEntry(entry);
  timer_.Start();
}

int PlayerList::Selected() {
  int row = ui_.CurrentIndex(console_page::kPlayers);
  std::vector<std::string> items = ui_.Items(console_page::kPlayers);
  // Callers index the items with the result, so a row past the end counts as no selection, like a
  // negative one.
  if (row < 0 || row >= static_cast<int>(items.size())) {
    hooks_.append_console(kNoPlayerSelected);
    return -1;
  }
  return row;
}

void PlayerList::SendForSelected(std::string_view word) {
  int row = Selected();
  if (row < 0) return;
  const std::string name = ui_.Items(console_page::kPlayers)[static_cast<std::size_t>(row)];
  // A name that reached the list by another way is still never sent unsafe.
  if (!IsValidPlayerName(name)) return;
  hooks_.send(std::string(word) + " " + name);
  if (hooks_.refresh_monitor) hooks_.refresh_monitor();
}

void PlayerList::RunMenuEntry(int entry) {
  switch (entry) {
    case 0:
      Refresh(false);
      break;
    case 1:
      SendForSelected("kick");
      break;
    case 2:
      SendForSelected("op");
      break;
    case 3:
      SendForSelected("deop");
      break;
    case 4:
      SendForSelected("ban");
      break;
    case 6:
      SendForSelected("kill");
      break;
    case 8: {
      int row = Selected();
      if (row < 0) break;
      std::vector<std::string> items = ui_.Items(console_page::kPlayers);
      // Only the panel's row goes: the server is told nothing, and the next list shown brings the
      // name back if it is still in it.
      items.erase(items.begin() + row);
      ui_.SetItems(console_page::kPlayers, items);
      break;
    }
    default:
      break;
  }
}

}  // namespace vestrant
