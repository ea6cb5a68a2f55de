/*
 * Covers listing a server's logs, searching a text in memory with FindNext, and LogViewer, which
 * reads and searches a file on a worker. The viewer's answers are queued in poster_ and run when
 * the test drains it, so a result can be replaced or dropped until then. Searches work on the
 * file's bytes while the lines shown may be converted, so a hit has a place in each. Text in a
 * double-byte coding needs care of its own, as the second byte of a character can equal a letter.
 */
#include "tools/log_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/codepage.h"
#include "platform/fs.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::QueuePoster;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Sets the age by hand, since files written in quick succession could share a time and make the
// newest-first order a matter of chance.
void SetModified(const std::string& path, int seconds_ago) {
  namespace fs = std::filesystem;
  fs::last_write_time(fs::path(path), fs::file_time_type::clock::now() - std::chrono::seconds(seconds_ago));
}

// A log with every kind of line end, a blank line and no end on the last line.
std::string SampleLog(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += "[12:00:" + std::to_string(i % 60) + " INFO]: line " + std::to_string(i) + " of the log";
    text += i % 3 == 0 ? "\r\n" : "\n";
    // Starts at i = 0, so the very first line is already followed by a blank one. For 3000 lines
    // the multiples of 17 run from 0 to 2992, which makes 177 blank lines.
    if (i % 17 == 0) text += "\n";
  }
  return text + "the last line has no end";
}

// Fills just the fields set here, so a file outside the logs folder can be opened without being
// listed first.
LogFileEntry Entry(const std::string& path, bool compressed = false) {
  LogFileEntry e;
  e.path = path;
  e.name = std::filesystem::path(path).filename().string();
  e.compressed = compressed;
  return e;
}

TEST(LogFilesTest, ListsLogsNewestFirstWithTheOldServerLog) {
  TempDir dir;
  RunDir run_dir(dir.Path());
  ASSERT_TRUE(platform::MakeDirectory(run_dir.File("logs")));
  ASSERT_TRUE(platform::MakeDirectory(run_dir.File("logs/folder.log")));
  // Each file's content is its own name, which fixes its size. A folder named like a log, other
  // endings, a bare ".log" and a latest.log outside the logs folder must all be left out;
  // server.log is the one name taken from the run directory. The two files aged 200 seconds are
  // stamped one after the other, and the -2 file must come before the -1 file.
  const struct {
    const char* name;
    int age;
  } files[] = {{"logs/2024-01-01-1.log.gz", 300}, {"logs/latest.log", 0}, {"logs/2024-01-02-1.log.gz", 200},
               {"logs/2024-01-02-2.log.gz", 200}, {"server.log", 900},    {"logs/notes.txt", 100},
               {"logs/old.log.bak", 50},          {"logs/.log", 40},      {"latest.log", 10}};
  for (const auto& f : files) {
    WriteFile(run_dir.File(f.name), std::string(f.name));
    SetModified(run_dir.File(f.name), f.age);
  }
  std::vector<LogFileEntry> list = ListLogFiles(run_dir);
  std::vector<std::string> names;
  for (const LogFileEntry& e : list) names.push_back(e.name);
  const std::vector<std::string> want = {"latest.log", "2024-01-02-2.log.gz", "2024-01-02-1.log.gz",
                                         "2024-01-01-1.log.gz", "server.log"};
  ASSERT_EQ(names, want);
  EXPECT_EQ(list[0].path, run_dir.File("logs/latest.log"));
  EXPECT_FALSE(list[0].compressed);
  EXPECT_TRUE(list[1].compressed);
  EXPECT_EQ(list[4].path, run_dir.File("server.log"));
  EXPECT_EQ(list[0].size, static_cast<long long>(std::string("logs/latest.log").size()));
  const std::string label = LogFileLabel(list[0]);
  EXPECT_TRUE(label.starts_with("latest.log  20")) << label;
  // 15 is the length of "logs/latest.log", the content written above.
  EXPECT_TRUE(label.ends_with("  15B")) << label;

  TempDir empty;
  EXPECT_TRUE(ListLogFiles(RunDir(empty.Path())).empty());
}

TEST(LogFilesTest, FindNextWrapsAndFoldsLetters) {
  const std::string text = "Done (1.2s)! done\nStopping server\nDONE";
  struct Case {
    const char* needle;
    std::size_t from;
    bool match_case;
    bool found;
    std::size_t offset;
    bool wrapped;
  };
  // In the text "Done" is at 0, "done" at 13 and "DONE" at 34. The search position itself counts,
  // so 0 finds 0 and 1 finds 13. `wrapped` is set when the match was reached by starting again
  // from the top. A needle may span a line end; an empty one finds nothing.
  const Case cases[] = {
      {"done", 0, false, true, 0, false},     {"done", 1, false, true, 13, false},
      {"done", 14, false, true, 34, false},   {"done", 35, false, true, 0, true},  // past the last one: from the top
      {"done", 1, true, true, 13, false},     {"done", 14, true, true, 13, true},  // the only one, found again
      {"DONE", 0, true, true, 34, false},     {"server\nDONE", 0, false, true, 27, false},
      {"stopped", 0, false, false, 0, false}, {"", 0, false, false, 0, false},
      {"done", 999, false, true, 0, true},  // a position past the end
  };
  for (const Case& c : cases) {
    SearchHit hit = FindNext(text, c.needle, c.from, c.match_case, true);
    EXPECT_EQ(hit.found, c.found) << c.needle << " from " << c.from;
    if (!c.found) continue;
    EXPECT_EQ(hit.offset, c.offset) << c.needle << " from " << c.from;
    EXPECT_EQ(hit.length, std::string(c.needle).size());
    EXPECT_EQ(hit.wrapped, c.wrapped) << c.needle << " from " << c.from;
  }
  EXPECT_FALSE(FindNext("ab", "abc", 0, false, true).found);
  EXPECT_EQ(LineOfOffset(text, 0), 0u);
  EXPECT_EQ(LineOfOffset(text, 18), 1u);
  EXPECT_EQ(LineOfOffset(text, 34), 2u);
  // Line numbers count from 0, and an offset past the end belongs to the last line.
  EXPECT_EQ(LineOfOffset(text, 9999), 2u);
}

TEST(LogFilesTest, FindNextInADoubleByteTextMatchesWholeCharactersOnly) {
  // "\xB0\x41" is one GBK character whose second byte is the code of 'A';
  // "\xB0\xB0" another, so "\xB0\xB0\xB0\xB0" is two characters.
  const std::string text =
      "\xB0\x41"
      "a"
      "\xB0\xB0\xB0\xB0"
      "\n"
      "\xB0\xB0";
  // Characters start at 0, 2, 3, 5 and 8, with the line end at 7, so a match may not begin at the
  // second bytes 1, 4, 6 and 9. The literals are split because a \x escape takes in all hex digits
  // after it, and 'a' is one.
  struct Case {
    std::string needle;
    std::size_t from;
    bool match_case;
    bool found;
    std::size_t offset;
  };
  const Case cases[] = {
      {"a", 0, false, true, 2},  // not the second byte at 1
      {"A", 0, false, true, 2},
      {"A", 0, true, false, 0},  // only ever a second byte
      {"\xB0\xB0", 0, true, true, 3},
      {"\xB0\xB0", 4, true, true, 5},  // not at 4, inside the character at 3
      {"\xB0\xB0", 6, true, true, 8},  // a line end starts afresh
      {"\x41"
       "a",
       0, false, false, 0},              // would start on a second byte
      {"\xB0\x61", 0, false, false, 0},  // the second byte is no letter to fold
  };
  for (const Case& c : cases) {
    SearchHit hit = FindNext(text, c.needle, c.from, c.match_case, false);
    EXPECT_EQ(hit.found, c.found) << c.from;
    if (c.found) {
      EXPECT_EQ(hit.offset, c.offset) << c.from;
    }
  }
  // In UTF-8 the same bytes are no characters of that kind: plain byte search.
  EXPECT_EQ(FindNext(text, "\xB0\xB0", 4, true, true).offset, 4u);
}

class LogViewerTest : public ::testing::Test {
 protected:
  template <typename Done>
  void DrainUntil(Done done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      if (poster_.Drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  TempDir dir_;
  QueuePoster poster_;
};

TEST_F(LogViewerTest, OpensAFileOnAWorkerAndReadsAndSearchesItsLines) {
  RunDir run_dir(dir_.Path());
  ASSERT_TRUE(platform::MakeDirectory(run_dir.File("logs")));
  const std::string text = SampleLog(3000);
  WriteFile(run_dir.File("logs/latest.log"), text);
  // Letters made capitals: the search finds the file's bytes, the view selects them as shown.
  LogViewer viewer(run_dir, poster_, [](std::string_view line) {
    std::string up(line);
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return up;
  });
  ASSERT_EQ(viewer.Files().size(), 1u);
  int cleared = 0;
  bool finished = false;
  // Neither empty nor a real message, so "" later proves that the end was reported without an
  // error.
  std::string error = "none";
  viewer.Open(viewer.Files()[0], {[&] { ++cleared; },
                                  [&](const std::string& e) {
                                    finished = true;
                                    error = e;
                                  }});
  // The end is reported through poster_, so until the first drain the viewer is still loading,
  // while the clearing callback has already run inside Open.
  EXPECT_TRUE(viewer.Loading());
  EXPECT_EQ(cleared, 1);
  DrainUntil([&] { return finished; });
  ASSERT_TRUE(finished);
  EXPECT_EQ(error, "");
  EXPECT_FALSE(viewer.Loading());
  EXPECT_EQ(viewer.Percent(), 100);
  // 3000 lines, a blank one after every 17th, and the last without end.
  EXPECT_EQ(viewer.Lines(), 3000u + 177u + 1u);
  const std::vector<std::string> first = viewer.Read(0, 3);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0], "[12:00:0 INFO]: LINE 0 OF THE LOG");
  EXPECT_EQ(first[1], "");
  EXPECT_EQ(viewer.Read(viewer.Lines() - 1, 5), std::vector<std::string>{"THE LAST LINE HAS NO END"});

  LogViewer::SearchResult result;
  bool done = false;
  viewer.Search("LINE 2999", 0, 0, true, [&](const LogViewer::SearchResult& r) {
    result = r;
    done = true;
  });
  EXPECT_TRUE(viewer.Searching());
  DrainUntil([&] { return done; });
  ASSERT_TRUE(result.found);
  EXPECT_EQ(viewer.Read(result.line, 1).at(0).substr(result.column, result.length), "LINE 2999");
  EXPECT_FALSE(viewer.Searching());
  viewer.Close();
  EXPECT_EQ(viewer.Lines(), 0u);
}

TEST_F(LogViewerTest, OnAGbkSystemAUtf8LogIsSearchedInItsOwnCoding) {
  if (platform::NarrowIsUtf8()) GTEST_SKIP() << "the system code page is UTF-8 itself";
  RunDir run_dir(dir_.Path());
  const std::string nihao_utf8 = "\xE4\xBD\xA0\xE5\xA5\xBD";
  const std::string nihao = platform::CodePage::System().FromUtf8(nihao_utf8);
  // If both codings gave the same bytes, the search would prove nothing about telling them apart.
  ASSERT_NE(nihao, nihao_utf8);
  WriteFile(dir_.File("mixed.log"), "a " + nihao + "\nbb " + nihao_utf8 + "\nccc " + nihao + "\n");
  LogViewer viewer(run_dir, poster_);
  bool finished = false;
  viewer.Open(Entry(dir_.File("mixed.log")), {{}, [&](const std::string&) { finished = true; }});
  DrainUntil([&] { return finished; });
  std::vector<std::pair<std::size_t, std::size_t>> found;
  for (int i = 0; i < 4; ++i) {
    bool done = false;
    // Each search starts where the previous match ended, in bytes of the file, so it moves on
    // instead of finding the same one.
    const std::size_t line = found.empty() ? 0 : found.back().first;
    const std::size_t column = found.empty() ? 0 : found.back().second;
    viewer.Search(nihao, line, column, true, [&](const LogViewer::SearchResult& r) {
      // Set before the assertion, which leaves only this lambda; the count of found places is
      // checked after the loop.
      done = true;
      ASSERT_TRUE(r.found);
      found.push_back({r.line, r.raw_column + r.raw_length});
    });
    DrainUntil([&] { return done; });
  }
  // Each line in turn, whichever its coding, then round to the first.
  ASSERT_EQ(found.size(), 4u);
  // Matches begin at columns 2, 3 and 4 because of the prefixes; each pair holds the end, so the
  // middle line uses the length of the UTF-8 form.
  EXPECT_EQ(found[0], (std::pair<std::size_t, std::size_t>{0, 2 + nihao.size()}));
  EXPECT_EQ(found[1], (std::pair<std::size_t, std::size_t>{1, 3 + nihao_utf8.size()}));
  EXPECT_EQ(found[2], (std::pair<std::size_t, std::size_t>{2, 4 + nihao.size()}));
  EXPECT_EQ(found[3], found[0]);
}

TEST_F(LogViewerTest, AnotherFileReplacesOneStillBeingReadAndNothingArrivesAfterTheEnd) {
  RunDir run_dir(dir_.Path());
  WriteFile(dir_.File("big.log"), SampleLog(200000));
  WriteFile(dir_.File("small.log"), "just this\n");
  std::string error = "none";
  {
    LogViewer viewer(run_dir, poster_);
    // Its end must not be reported even if the reading finishes, since nothing is drained before
    // the next Open takes over.
    viewer.Open(Entry(dir_.File("big.log")), {{}, [&](const std::string&) { ADD_FAILURE() << "the big file ended"; }});
    viewer.Open(Entry(dir_.File("small.log")), {{}, [&](const std::string& e) { error = e; }});
    DrainUntil([&] { return error != "none"; });
    EXPECT_EQ(error, "");
    EXPECT_EQ(viewer.Read(0, 5), std::vector<std::string>{"just this"});

    // A search stopped says nothing; one replaced by another neither.
    bool answered = false;
    viewer.Search("this", 0, 0, true, [&](const LogViewer::SearchResult&) { ADD_FAILURE() << "stopped"; });
    viewer.StopSearch();
    EXPECT_FALSE(viewer.Searching());
    viewer.Search("this", 0, 0, true, [&](const LogViewer::SearchResult& r) {
      answered = true;
      EXPECT_TRUE(r.found);
    });
    DrainUntil([&] { return answered; });
    EXPECT_TRUE(answered);

    // Gone while reading: its closures find nobody.
    viewer.Open(Entry(dir_.File("big.log")), {{}, [&](const std::string&) { ADD_FAILURE() << "after the end"; }});
  }
  // Runs what was queued for the viewer that is gone; the last Open's callback would fail the test
  // here.
  poster_.Drain();
}

}  // namespace
}  // namespace vestrant
