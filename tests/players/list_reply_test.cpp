// Replies of servers without the companion plugin: the unknown-command line
// and both forms of the "list" reply, with either log prefix.
#include "players/list_reply.h"

#include <gtest/gtest.h>

namespace vestrant {
namespace {

using Names = std::vector<std::string>;

constexpr const char* kOld = "[12:00:00 INFO]: ";                  // plugin servers, 1.7 era
constexpr const char* kNew = "[12:00:00] [Server thread/INFO]: ";  // vanilla, Fabric, Forge

TEST(ListReplyTest, MessageWithoutPrefixPromptOrLineEnd) {
  struct Case {
    std::string line;
    std::string message;
  };
  // A leading prompt goes together with the log prefix, and both LF and CRLF are cut. A bracket
  // that does not form a whole prefix stays in the message, so "[12:00:00] no level" comes back
  // unchanged.
  for (const Case& c :
       {Case{std::string(kOld) + "Done\n", "Done"}, Case{std::string(kNew) + "Done\r\n", "Done"},
        Case{">" + std::string(kOld) + "x", "x"}, Case{"Alice, Bob\n", "Alice, Bob"}, Case{"[12:00:00 INFO]: ", ""},
        Case{"[not a time] x", "[not a time] x"}, Case{"[12:00:00] no level", "[12:00:00] no level"}}) {
    EXPECT_EQ(ConsoleMessage(c.line), c.message) << c.line;
  }
}

// The reply has to open the message: a chat line that quotes it is not a match, and neither are
// the bare words "Unknown command".
TEST(ListReplyTest, UnknownCommandInEveryWording) {
  struct Case {
    std::string message;
    bool unknown;
  };
  for (const Case& c :
       {Case{"Unknown command. Type \"/help\" for help.", true}, Case{"Unknown command. Type \"help\" for help.", true},
        Case{"Unknown command. Try /help for a list of commands", true},
        Case{"Unknown or incomplete command, see below for error", true},
        Case{"<Steve> Unknown command. Type \"help\" for help.", false}, Case{"Unknown command", false}}) {
    for (const char* prefix : {kOld, kNew}) {
      EXPECT_EQ(IsUnknownCommandReply(prefix + c.message + "\n"), c.unknown) << prefix << c.message;
    }
  }
  // An echo needs both the manager's own query word and the "<--[HERE]" marker; the word alone
  // does not count.
  EXPECT_TRUE(IsUnknownCommandEcho(std::string(kNew) + "vestrantplayerlist<--[HERE]\n"));
  EXPECT_FALSE(IsUnknownCommandEcho(std::string(kNew) + "vestrantplayerlist\n"));
}

TEST(ListReplyTest, HeadersOfBothForms) {
  struct Case {
    std::string message;
    // When false, the line must not parse at all and the fields below are not compared.
    bool list;
    int online;
    int max;
    // True for the "2/20" form, whose names come on a line of their own, even with 0 online. False
    // for the "of a max of" form, which carries its names itself.
    bool names_follow;
    Names names;
  };
  for (const Case& c : {
           Case{"There are 2/20 players online:", true, 2, 20, true, {}},
           Case{"There are 0/20 players online:", true, 0, 20, true, {}},
           Case{"There are 2 of a max of 20 players online: Alice, Bob", true, 2, 20, false, {"Alice", "Bob"}},
           Case{"There are 0 of a max of 20 players online: ", true, 0, 20, false, {}},
           Case{"There are 0 of a max of 20 players online:", true, 0, 20, false, {}},
           Case{"There are 3 of a max of 10 players online: A, b c, D", true, 3, 10, false, {"A", "D"}},
           Case{"There are 2/20 players online: extra", false, 0, 0, false, {}},
           Case{"There are many players online:", false, 0, 0, false, {}},
           Case{"<Eve> There are 2/20 players online:", false, 0, 0, false, {}},
       }) {
    for (const char* prefix : {kOld, kNew}) {
      SCOPED_TRACE(prefix + c.message);
      std::optional<ListHeader> h = ParseListHeader(prefix + c.message + "\n");
      // Has to be an ASSERT: a header that is missing against expectation ends the test here, so
      // the skip below is reached only by rows that expect none.
      ASSERT_EQ(h.has_value(), c.list);
      if (!h) continue;
      EXPECT_EQ(h->online, c.online);
      EXPECT_EQ(h->max, c.max);
      EXPECT_EQ(h->names_follow, c.names_follow);
      // The names can be fewer than the count: "A, b c, D" with 3 online gives A and D, because "b
      // c" holds a blank and is dropped while online stays 3.
      EXPECT_EQ(h->names, c.names);
    }
  }
}

TEST(ListReplyTest, ReaderGivesTheNamesOnceAReplyIsWhole) {
  // One reader takes all the steps, because it remembers whether a header still waits for its
  // names. The order of the steps therefore matters: "Alice, Bob" is a names line right after a
  // "2/20" header, but kOther in the last step, where no header came before it.
  ListReplyReader reader;
  using Kind = ListReplyReader::Kind;
  // Up to 1.12: the names on the next line, with a prefix of their own
  // (vanilla) or none (plugin servers), and an empty line for nobody.
  struct Step {
    std::string line;
    Kind kind;
    // True on the line that completes a list: the names line in the old form, the header itself in
    // the new one.
    bool done;
    Names names;
  };
  const std::vector<Step> steps = {
      {std::string(kOld) + "There are 2/20 players online:\n", Kind::kListHeader, false, {}},
      {"Alice, Bob\n", Kind::kListNames, true, {"Alice", "Bob"}},
      {std::string(kNew) + "There are 1/20 players online:\n", Kind::kListHeader, false, {}},
      {std::string(kNew) + "Alice\n", Kind::kListNames, true, {"Alice"}},
      {std::string(kOld) + "There are 0/20 players online:\n", Kind::kListHeader, false, {}},
      {"\n", Kind::kListNames, true, {}},
      {std::string(kNew) + "There are 2 of a max of 20 players online: Alice, Bob\n",
       Kind::kListHeader,
       true,
       {"Alice", "Bob"}},
      {std::string(kNew) + "Unknown or incomplete command, see below for error\n", Kind::kUnknownCommand, false, {}},
      {std::string(kNew) + "vestrantplayerlist<--[HERE]\n", Kind::kUnknownCommandEcho, false, {}},
      {std::string(kNew) + "x<--[HERE]\n", Kind::kOther, false, {}},
      {std::string(kOld) + "Unknown command. Type \"help\" for help.\n", Kind::kUnknownCommand, false, {}},
      {std::string(kOld) + "Alice, Bob\n", Kind::kOther, false, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.line);
    ListReplyReader::Line l = reader.Feed(s.line);
    EXPECT_EQ(l.kind, s.kind);
    EXPECT_EQ(l.list_done, s.done);
    EXPECT_EQ(l.names, s.names);
  }
}

TEST(ManagerQueryFilterTest, HidesOnlyTheRepliesToTheManagersQueries) {
  // The filter keeps its pending queries from one block to the next, so each block below relies on
  // the one before having settled what it sent.
  ManagerQueryFilter filter;
  const std::string unknown_old = std::string(kOld) + "Unknown command. Type \"help\" for help.\n";
  const std::string unknown_new = std::string(kNew) + "Unknown or incomplete command, see below for error\n";
  const std::string echo_new = std::string(kNew) + "vestrantplayerlist<--[HERE]\n";
  const std::string chat = std::string(kOld) + "<Steve> hi\n";

  // A command the user typed wrong shows its reply.
  EXPECT_FALSE(filter.Line(unknown_old).hide);
  // The manager's plugin query on a server without the plugin.
  filter.PluginQuerySent();
  // The query stays pending until a reply settles it; the chat line in between is shown and
  // changes nothing.
  EXPECT_TRUE(filter.Unanswered());
  EXPECT_FALSE(filter.Line(chat).hide);
  // The first unknown-command line after the query is taken as its reply. It is hidden and
  // reported through plugin_unknown, which tells the caller that the server lacks the plugin.
  ManagerQueryFilter::Verdict v = filter.Line(unknown_old);
  EXPECT_TRUE(v.hide);
  EXPECT_TRUE(v.plugin_unknown);
  EXPECT_FALSE(filter.Unanswered());
  EXPECT_FALSE(filter.Line(unknown_old).hide) << "one query, one hidden reply";
  // 1.13 on: the echo line goes with its reply.
  filter.PluginQuerySent();
  EXPECT_TRUE(filter.Line(unknown_new).hide);
  // The echo is hidden only because the reply just before it was. The same pair, fed again with no
  // query pending, is shown in full.
  EXPECT_TRUE(filter.Line(echo_new).hide);
  EXPECT_FALSE(filter.Line(unknown_new).hide);
  EXPECT_FALSE(filter.Line(echo_new).hide);
  // The plugin answered through its file: a later wrong command shows.
  filter.PluginQuerySent();
  // Settles the query without any console line. Otherwise it would stay pending and swallow the
  // user's mistyped command below.
  filter.PluginAnswered();
  EXPECT_FALSE(filter.Line(unknown_old).hide);

  // The manager's "list", old form: header and names hidden, names given.
  filter.ListQuerySent();
  EXPECT_TRUE(filter.Line(std::string(kOld) + "There are 2/20 players online:\n").hide);
  // This line has no prefix and no marker of its own; it is hidden because the header before it
  // belonged to the manager's query.
  v = filter.Line("Alice, Bob\n");
  EXPECT_TRUE(v.hide);
  EXPECT_TRUE(v.list_done);
  EXPECT_EQ(v.names, (Names{"Alice", "Bob"}));
  // A "list" the user typed shows its answer.
  EXPECT_FALSE(filter.Line(std::string(kNew) + "There are 1/20 players online:\n").hide);
  v = filter.Line(std::string(kNew) + "Alice\n");
  EXPECT_FALSE(v.hide);
  // list_done stays false for a list the user asked for, even though its names line is complete,
  // so the flag marks only answers to the manager's query.
  EXPECT_FALSE(v.list_done);
  // New form.
  filter.ListQuerySent();
  v = filter.Line(std::string(kNew) + "There are 1 of a max of 20 players online: Bob\n");
  EXPECT_TRUE(v.hide);
  EXPECT_TRUE(v.list_done);
  EXPECT_EQ(v.names, Names{"Bob"});
  EXPECT_FALSE(filter.Line(chat).hide);

  filter.ListQuerySent();
  filter.PluginQuerySent();
  // Drops both kinds of pending query at once; the unknown-command line that follows is then the
  // user's and is shown.
  filter.Reset();
  EXPECT_FALSE(filter.Unanswered());
  EXPECT_FALSE(filter.Line(unknown_old).hide);
}

}  // namespace
}  // namespace vestrant
