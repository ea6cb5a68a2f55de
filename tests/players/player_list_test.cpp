/*
 * Drives a PlayerList with a fake UI, a temporary server directory and hooks that record what it
 * does. A timer tick sends the plugin query and takes the names from playerlist.txt. Console lines
 * run through the list's filter, which hides the replies to the manager's own queries and can post
 * tasks for the fixture to run. An unknown-command reply, or a plugin that stays silent too long,
 * moves the list on to the server's own "list" command until a new run begins.
 */
#include "players/player_list.h"

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "server/console_output.h"
#include "support/fake_ui.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::FakeUi;
using testing::TempDir;
using testing::WriteFile;
using Names = std::vector<std::string>;

TEST(PlayerListParseTest, NamesInFileOrderAndUnsafeOnesLeftOut) {
  // The separator closes a name rather than parting two, so the last name needs one as well.
  EXPECT_EQ(ParsePlayerList("A||||B||||"), (Names{"A", "B"}));
  EXPECT_EQ(ParsePlayerList(""), Names{});
  EXPECT_EQ(ParsePlayerList("Steve"), Names{}) << "no separator, no name";
  // Two separators in a row enclose an empty entry, which is skipped without ending the list.
  EXPECT_EQ(ParsePlayerList("A||||||||B||||"), (Names{"A", "B"}));
  EXPECT_EQ(ParsePlayerList("A||||x\r\nop Eve||||B||||"), (Names{"A", "B"})) << "line break";
  // A blank or control character costs the whole entry, not just that character; the entries
  // around it are kept.
  EXPECT_EQ(ParsePlayerList("Bob Eve||||C\x01||||D\x7F||||玩||||"), (Names{"玩"}));
  // Target selectors and names no server would give a player.
  EXPECT_EQ(ParsePlayerList("@a||||Steve||||@e[r=5]||||小明||||a\"b||||x\\y||||abcdefghijklmnopq||||"),
            (Names{"Steve", "小明"}));
}

class PlayerListTest : public ::testing::Test {
 protected:
  // Tasks given to post are only queued here. Shown runs them, so their effects on the list appear
  // after that call.
  PlayerListTest()
      : run_dir(dir.Path()),
        settings(run_dir),
        list(run_dir, settings, ui, timer,
             PlayerList::Hooks{.send = [this](std::string_view t) { sent.emplace_back(t); },
                               .append_console = [this](std::string_view t) { console += t; },
                               .refresh_monitor = [this] { ++monitor_refreshes; },
                               .server_started = [this] { return started; },
                               .post = [this](std::function<void()> t) { posted.push_back(std::move(t)); }}) {
    platform::MakeDirectory(dir.File("plugins"));
    platform::MakeDirectory(dir.File("plugins/VestrantManager"));
  }
  void PlayersFile(const std::string& text) { WriteFile(dir.File("plugins/VestrantManager/playerlist.txt"), text); }
  // Console lines as the reader sees them, then what they posted run as the GUI thread would.
  std::vector<std::string> Shown(const std::vector<std::string>& lines) {
    std::vector<std::string> shown;
    for (const std::string& line : lines) {
      // The filter is fed lines with their line end. whole is a named variable because part is a
      // view that may point into it.
      const std::string whole = line + "\n";
      const std::string_view part = filter.shown(whole);
      // A hidden line leaves no entry, so an empty result means that nothing reached the user. The
      // substr takes the line end off again, which lets tests compare plain text.
      if (!part.empty()) shown.emplace_back(part.substr(0, part.size() - 1));
    }
    for (auto& task : posted) task();
    posted.clear();
    return shown;
  }

  // The members are built in this order: run_dir needs dir, list needs run_dir, settings, ui and
  // timer, and filter is made from list and so stands last. Moving one up would hand over an
  // object that does not exist yet.
  TempDir dir;
  RunDir run_dir;
  Settings settings;
  FakeUi ui;
  TickTimer timer{"玩家列表判断时钟", PlayerList::kPeriodMs};
  std::vector<std::string> sent;
  std::string console;
  int monitor_refreshes = 0;
  bool started = true;
  std::vector<std::function<void()>> posted;
  PlayerList list;
  ConsoleLineFilter filter = list.LineFilter();
};

TEST(PlayerListFileTest, Utf8FileIsConvertedAnyOtherIsTheCodePage) {
  auto gbk = platform::CodePage::Named("GBK");
  ASSERT_NE(gbk, nullptr);
  const std::string ming_utf8 = "\xE5\xB0\x8F\xE6\x98\x8E";  // 小明
  const std::string ming_gbk = "\xD0\xA1\xC3\xF7";
  struct Case {
    std::string file;
    std::string text;
  };
  // The GBK bytes pass through unchanged because they are not valid UTF-8: D0 A1 would make a
  // two-byte character, but C3 must be followed by a byte from 80 to BF, and F7 is not one.
  for (const Case& c : {Case{"Steve||||" + ming_utf8 + "||||", "Steve||||" + ming_gbk + "||||"},
                        Case{"Steve||||" + ming_gbk + "||||", "Steve||||" + ming_gbk + "||||"}, Case{"", ""}}) {
    EXPECT_EQ(PlayerListFileText(c.file, *gbk), c.text);
  }
  // On a UTF-8 system the bytes stay as they are.
  auto utf8 = platform::CodePage::Named("UTF-8");
  ASSERT_NE(utf8, nullptr);
  // Even bytes that are not valid UTF-8 are left alone here; the name check deals with them later.
  EXPECT_EQ(PlayerListFileText(ming_gbk + "||||", *utf8), ming_gbk + "||||");
  // The names are then checked in the system's code page.
  EXPECT_EQ(ParsePlayerList(PlayerListFileText("A||||" + ming_utf8 + "||||")),
            (Names{"A", platform::Utf8ToNarrow(ming_utf8)}));
}

TEST_F(PlayerListTest, TickAsksThePluginAndShowsTheFile) {
  PlayersFile("A||||B||||");
  timer.Tick();
  EXPECT_EQ(sent, Names{"vestrantplayerlist"});
  EXPECT_EQ(ui.Text("标签玩家"), "玩家列表 (在线:2)");
  EXPECT_EQ(ui.Items("列表框1"), (Names{"A", "B"}));
  // An empty file is an answer too: nobody is online, so the list is cleared. A missing file,
  // further down, is no answer and leaves the list alone.
  PlayersFile("");
  timer.Tick();
  EXPECT_EQ(ui.Text("标签玩家"), "玩家列表 (在线:0)");
  EXPECT_TRUE(ui.Items("列表框1").empty());
  // The count counts the listed names only.
  PlayersFile("@a||||A||||@e||||");
  timer.Tick();
  EXPECT_EQ(ui.Text("标签玩家"), "玩家列表 (在线:1)");
  EXPECT_EQ(ui.Items("列表框1"), Names{"A"});
  // No file: the query is unanswered, so the list stays and nothing is sent.
  platform::RemoveFile(dir.File("plugins/VestrantManager/playerlist.txt"));
  sent.clear();
  timer.Tick();
  EXPECT_EQ(ui.Items("列表框1"), Names{"A"});
  EXPECT_TRUE(sent.empty());
}

TEST_F(PlayerListTest, AServerThatDoesNotKnowThePluginIsAskedWithItsOwnList) {
  struct Case {
    const char* name;
    std::vector<std::string> unknown_reply;
    std::vector<std::string> list_reply;
  };
  const Case cases[] = {
      {"plugin server, no plugin",
       {"[12:00:01 INFO]: Unknown command. Type \"help\" for help."},
       {"[12:00:02 INFO]: There are 2/20 players online:", "Alice, Bob"}},
      {"vanilla up to 1.12",
       {"[12:00:01] [Server thread/INFO]: Unknown command. Try /help for a list of commands"},
       {"[12:00:02] [Server thread/INFO]: There are 2/20 players online:",
        "[12:00:02] [Server thread/INFO]: Alice, Bob"}},
      {"vanilla from 1.13",
       {"[12:00:01] [Server thread/INFO]: Unknown or incomplete command, see below for error",
        "[12:00:01] [Server thread/INFO]: vestrantplayerlist<--[HERE]"},
       {"[12:00:02] [Server thread/INFO]: There are 2 of a max of 20 players online: Alice, Bob"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The round before left the list using "list"; without a new run the first tick would not ask
    // the plugin.
    filter.new_run();
    sent.clear();
    timer.Tick();
    EXPECT_EQ(sent, Names{"vestrantplayerlist"});
    EXPECT_EQ(Shown(c.unknown_reply), Names{}) << "the reply to the manager's query is not shown";
    EXPECT_TRUE(list.UsesServerList());
    // The first of these ticks sends "list". The second sends nothing, since that query is still
    // open, which leaves two commands in sent.
    timer.Tick();
    timer.Tick();  // unanswered: not asked again
    EXPECT_EQ(sent, (Names{"vestrantplayerlist", "list"}));
    EXPECT_EQ(Shown(c.list_reply), Names{});
    EXPECT_EQ(ui.Items("列表框1"), (Names{"Alice", "Bob"}));
    EXPECT_EQ(ui.Text("标签玩家"), "玩家列表 (在线:2)");
    // A "list" the user typed still shows its answer.
    EXPECT_EQ(Shown(c.list_reply), c.list_reply);
    // The answer above settled the query, so this tick may ask again. The plugin is not tried a
    // second time within the run.
    timer.Tick();
    EXPECT_EQ(sent, (Names{"vestrantplayerlist", "list", "list"}));
    EXPECT_EQ(Shown(c.list_reply), Names{});
  }
  // A new run asks the plugin first again, and a file of the last run answers nothing.
  PlayersFile("Old||||");
  filter.new_run();
  EXPECT_FALSE(list.UsesServerList());
  sent.clear();
  timer.Tick();
  EXPECT_EQ(sent, Names{"vestrantplayerlist"});
  // A new run does not empty the shown list, and "Old" from the leftover file never gets in.
  EXPECT_EQ(ui.Items("列表框1"), (Names{"Alice", "Bob"}));
}

TEST_F(PlayerListTest, APluginThatWritesNoFileIsGivenUpOnceTheServerHasStarted) {
  timer.Tick();
  for (int i = 0; i < 5; ++i) timer.Tick();  // still starting: the query waits
  EXPECT_EQ(sent, Names{"vestrantplayerlist"});
  // The Done line is the user's to see, hence one shown line. It also starts the countdown for the
  // silent plugin: the next tick still waits, and the one after it gives up and sends "list" at
  // once.
  EXPECT_EQ(Shown({"[12:00:00 INFO]: Done (1.5s)! For help, type \"help\" or \"?\""}).size(), 1u);
  timer.Tick();
  EXPECT_FALSE(list.UsesServerList());
  timer.Tick();
  EXPECT_TRUE(list.UsesServerList());
  EXPECT_EQ(sent, (Names{"vestrantplayerlist", "list"}));
}

TEST_F(PlayerListTest, StatusAnswersMakeTheServerReadyAndGiveTheCountUntilAListDoes) {
  ServerStatus status;
  status.online = 2;
  status.max = 20;
  status.sample = {"Steve"};  // a server samples some of its players
  timer.Tick();
  // The server_started hook already answers true here, but that alone does not make the server
  // ready.
  EXPECT_FALSE(list.ServerReady());
  list.OnServerStatus(status);
  EXPECT_TRUE(list.ServerReady()) << "without a Done line";
  EXPECT_EQ(ui.Text("标签玩家"), "玩家列表 (在线:2)");
  EXPECT_EQ(ui.Items("列表框1"), Names{"Steve"});
  // Such a server may still be loading its plugins: the plugin gets longer.
  for (int i = 1; i < PlayerList::kStatusPatienceTicks; ++i) timer.Tick();
  EXPECT_FALSE(list.UsesServerList());
  timer.Tick();
  ASSERT_TRUE(list.UsesServerList());
  // Once "list" answers, its names count and the status's do not.
  Shown({"[12:00:00 INFO]: There are 1/20 players online:", "Alex"});
  EXPECT_EQ(ui.Items("列表框1"), Names{"Alex"});
  // The same status again, with 2 online and Steve, must not replace the 1 and Alex that the list
  // gave.
  list.OnServerStatus(status);
  EXPECT_EQ(ui.Text("标签玩家"), "玩家列表 (在线:1)");
  EXPECT_EQ(ui.Items("列表框1"), Names{"Alex"});
}

TEST_F(PlayerListTest, OnceThePluginAnsweredUnknownCommandsAreTheUsers) {
  PlayersFile("Steve||||");
  timer.Tick();
  const std::vector<std::string> typo = {"[12:00:01 INFO]: Unknown command. Type \"help\" for help."};
  EXPECT_EQ(Shown(typo), typo);
  EXPECT_FALSE(list.UsesServerList());
  // Before it has answered, the reply is taken as the server's answer to the query.
  filter.new_run();
  timer.Tick();
  // The file still holds Steve, but it dates from the run before and does not settle the new
  // query, so the same typo is now hidden as its reply.
  EXPECT_EQ(Shown(typo), Names{});
  EXPECT_TRUE(list.UsesServerList());
}

TEST_F(PlayerListTest, ThePromptThatFollowsTheManagersOwnQueryIsNotShown) {
  // Writes the file anew before each tick, so that each query is answered and the next tick sends
  // another.
  auto ask = [&] {
    PlayersFile("Steve||||");
    timer.Tick();
  };
  ask();
  ASSERT_EQ(sent.size(), 1u);
  // The prompt alone, as the reader shows it once the server is quiet.
  EXPECT_EQ(Shown({">"}), Names{});
  EXPECT_EQ(Shown({">"}), Names{">"}) << "the next one is the user's";
  ask();
  // Glued to the next message: only the manager's prompt goes.
  EXPECT_EQ(Shown({">>[12:00:05 INFO]: Steve joined the game"}), Names{">[12:00:05 INFO]: Steve joined the game"});
  EXPECT_EQ(Shown({"[12:00:06 INFO]: <Steve> > hi"}), Names{"[12:00:06 INFO]: <Steve> > hi"});
  // A server that never prompts: however many queries, at most two are owed.
  for (int i = 0; i < 5; ++i) ask();
  // One query from each of the two calls above and five from the loop.
  ASSERT_EQ(sent.size(), 7u);
  // Five queries went out without a prompt coming back, but only two prompts are owed, so the
  // third ">" is shown.
  EXPECT_EQ(Shown({">>>x"}), Names{">x"});
  // A new run owes nothing.
  ask();
  filter.new_run();
  EXPECT_EQ(Shown({">"}), Names{">"});
}

TEST_F(PlayerListTest, StoppedServerNeverClearsTheList) {
  // Filled directly, because a tick with the server stopped would not do it.
  ui.SetItems("列表框1", {"A"});
  ui.SetText("标签玩家", "玩家列表 (在线:1)");
  started = false;
  timer.Tick();
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(ui.Items("列表框1"), Names{"A"});
}

TEST_F(PlayerListTest, MenuActionsSendExactlyWordBlankAndName) {
  PlayersFile("Steve||||Alex||||");
  timer.Tick();
  sent.clear();
  ui.SetCurrentIndex("列表框1", 1);
  const Names expected = {"kick Alex", "op Alex", "deop Alex", "ban Alex", "kill Alex"};
  // One choice is used up per right click, in the order of the commands in expected: 1 is kick and
  // 6 is kill. The selected row, counted from 0, is Alex.
  ui.menu_choices = {1, 2, 3, 4, 6};
  for (int i = 0; i < 5; ++i) list.OnRightClick();
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(monitor_refreshes, 5);
  ASSERT_FALSE(ui.menus.empty());
  EXPECT_EQ(ui.menus[0].menu, "列表");
  EXPECT_EQ(ui.menus[0].entries, PlayerList::MenuEntries());
}

TEST_F(PlayerListTest, ASelectorThatReachedTheListAnotherWayIsNeverSent) {
  // Placed straight into the UI, past the check that ParsePlayerList makes. The name therefore has
  // to be checked again when a command is built, as "kill @a" would hit every player.
  ui.SetItems("列表框1", {"@a", "Steve"});
  ui.SetCurrentIndex("列表框1", 0);
  ui.menu_choices = {1, 6};
  list.OnRightClick();
  list.OnRightClick();
  EXPECT_EQ(sent, Names{});
}

TEST_F(PlayerListTest, RightClickStopsTheTimerWhileTheMenuIsOpen) {
  timer.Start();
  // A value no timer gives, so the 0 expected below proves that the menu hook ran and found the
  // timer stopped.
  int interval_in_menu = -1;
  ui.on_menu = [&] { interval_in_menu = timer.Interval(); };
  list.OnRightClick();
  EXPECT_EQ(interval_in_menu, 0);
  EXPECT_EQ(timer.Interval(), 3000);
}

TEST_F(PlayerListTest, NothingSelectedSaysSoAndSendsNothing) {
  PlayersFile("Steve||||");
  timer.Tick();
  sent.clear();
  ui.SetCurrentIndex("列表框1", -1);
  // 6 sends a command and 8 only edits the list, yet both need a selection, so the message is
  // printed twice.
  ui.menu_choices = {6, 8};
  list.OnRightClick();
  list.OnRightClick();
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(console, std::string(kNoPlayerSelected) + std::string(kNoPlayerSelected));
  EXPECT_EQ(ui.Items("列表框1"), Names{"Steve"});
}

TEST_F(PlayerListTest, RemoveFromListTellsTheServerNothing) {
  PlayersFile("Steve||||Alex||||");
  timer.Tick();
  sent.clear();
  ui.SetCurrentIndex("列表框1", 0);
  // Choice 8 works on the shown list alone: Steve, at index 0, goes and no command is sent.
  ui.menu_choices = {8};
  list.OnRightClick();
  EXPECT_EQ(ui.Items("列表框1"), Names{"Alex"});
  EXPECT_TRUE(sent.empty());
}

TEST_F(PlayerListTest, SwitchShowsOrHidesAndStoresTheChoice) {
  ui.SetItems("列表框1", {"A"});
  // The argument is an index, not a flag: 1 hides the list and 0 shows it.
  list.OnSwitchChanged(1);
  EXPECT_FALSE(ui.IsVisible("列表框1"));
  EXPECT_FALSE(ui.IsVisible("标签玩家"));
  // This widget takes over the space of the hidden list, growing by 148 from 632, and gives it
  // back when the list returns.
  EXPECT_EQ(ui.Get("信息EX").width, 780);
  EXPECT_TRUE(ui.Items("列表框1").empty());
  EXPECT_EQ(settings.ReadSetting(cfg::kMain, cfg::kPlayerList), "F");
  EXPECT_FALSE(timer.Running());

  list.OnSwitchChanged(0);
  EXPECT_TRUE(ui.IsVisible("列表框1"));
  EXPECT_EQ(ui.Get("信息EX").width, 632);
  EXPECT_EQ(settings.ReadSetting(cfg::kMain, cfg::kPlayerList), "Y");
  EXPECT_EQ(timer.Interval(), 3000);
  EXPECT_EQ(sent, Names{"vestrantplayerlist"}) << "switching on refreshes once";
}

}  // namespace
}  // namespace vestrant
