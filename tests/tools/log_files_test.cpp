#include "tools/log_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/fs.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"

#ifdef VESTRANT_HAVE_ZLIB
#include <zlib.h>
#endif

namespace vestrant {
namespace {

using testing::QueuePoster;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

void SetModified(const std::string& path, int seconds_ago) {
  namespace fs = std::filesystem;
  fs::last_write_time(fs::path(path), fs::file_time_type::clock::now() - std::chrono::seconds(seconds_ago));
}

#ifdef VESTRANT_HAVE_ZLIB
// One gzip member, as the server's log rotation writes it.
std::string Gzip(const std::string& text) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}
#endif

// A log with every kind of line end, a blank line and no end on the last line.
std::string SampleLog(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += "[12:00:" + std::to_string(i % 60) + " INFO]: line " + std::to_string(i) + " of the log";
    text += i % 3 == 0 ? "\r\n" : "\n";
    if (i % 17 == 0) text += "\n";
  }
  return text + "the last line has no end";
}

struct Read {
  std::string text;
  std::string error;
  int pieces = 0;
  std::vector<int> percents;
};

Read ReadAll(const LogFileEntry& e, const LineConverter& convert, const LogReadOptions& options = {}) {
  Read r;
  r.error = ReadLogFile(
      e, convert,
      [&r](std::string&& piece, int percent) {
        EXPECT_FALSE(piece.empty());
        r.text += piece;
        ++r.pieces;
        r.percents.push_back(percent);
      },
      nullptr, options);
  return r;
}

LogFileEntry Entry(const std::string& path, bool compressed = false) {
  LogFileEntry e;
  e.path = path;
  e.name = std::filesystem::path(path).filename().string();
  e.compressed = compressed;
  return e;
}

// What the converter makes of a text, line by line, line ends kept.
std::string Bracketed(const std::string& text) {
  std::string out, line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      bool cr = !line.empty() && line.back() == '\r';
      if (cr) line.pop_back();
      out += "<" + line + ">" + (cr ? "\r\n" : "\n");
      line.clear();
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) out += "<" + line + ">";
  return out;
}

std::string Bracket(std::string_view line) { return "<" + std::string(line) + ">"; }

TEST(LogFilesTest, ListsLogsNewestFirstWithTheOldServerLog) {
  TempDir dir;
  RunDir run_dir(dir.Path());
  ASSERT_TRUE(platform::MakeDirectory(run_dir.File("logs")));
  ASSERT_TRUE(platform::MakeDirectory(run_dir.File("logs/folder.log")));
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
  EXPECT_TRUE(label.ends_with("  15B")) << label;

  TempDir empty;
  EXPECT_TRUE(ListLogFiles(RunDir(empty.Path())).empty());
}

TEST(LogFilesTest, TextArrivesWholeInPiecesOfWholeLinesHoweverTheFileIsRead) {
  TempDir dir;
  const std::string text = SampleLog(400);
  WriteFile(dir.File("latest.log"), text);
  for (std::size_t read_bytes : {std::size_t{1}, std::size_t{7}, std::size_t{100}, std::size_t{256 * 1024}}) {
    LogReadOptions options;
    options.chunk_bytes = 64;
    options.read_bytes = read_bytes;
    Read same = ReadAll(Entry(dir.File("latest.log")), {}, options);
    EXPECT_EQ(same.error, "");
    EXPECT_EQ(same.text, text) << "read " << read_bytes;
    if (read_bytes < 1000) {
      EXPECT_GT(same.pieces, 10);
    }
    Read converted = ReadAll(Entry(dir.File("latest.log")), Bracket, options);
    EXPECT_EQ(converted.text, Bracketed(text)) << "read " << read_bytes;
    EXPECT_TRUE(std::is_sorted(converted.percents.begin(), converted.percents.end()));
    EXPECT_EQ(converted.percents.back(), 100);
  }
  // Every piece but the last ends with a line end.
  LogReadOptions options;
  options.chunk_bytes = 50;
  options.read_bytes = 13;
  std::vector<std::string> pieces;
  ReadLogFile(
      Entry(dir.File("latest.log")), {}, [&](std::string&& p, int) { pieces.push_back(p); }, nullptr, options);
  ASSERT_GT(pieces.size(), 2u);
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_EQ(pieces[i].back(), '\n') << i;
}

TEST(LogFilesTest, EmptyAndMissingFiles) {
  TempDir dir;
  WriteFile(dir.File("empty.log"), "");
  Read empty = ReadAll(Entry(dir.File("empty.log")), Bracket);
  EXPECT_EQ(empty.error, "");
  EXPECT_EQ(empty.text, "");
  Read missing = ReadAll(Entry(dir.File("gone.log")), {});
  EXPECT_EQ(missing.error, "无法打开日志文件：" + dir.File("gone.log"));
  EXPECT_EQ(missing.text, "");
}

TEST(LogFilesTest, OfAHugeLogOnlyTheNewestPartIsRead) {
  TempDir dir;
  const std::string text = SampleLog(2000);
  WriteFile(dir.File("big.log"), text);
  LogReadOptions options;
  options.max_bytes = 1000;
  options.chunk_bytes = 128;
  Read r = ReadAll(Entry(dir.File("big.log")), Bracket, options);
  EXPECT_EQ(r.error, "");
  const std::string note = std::string(logview::kTailOnly) + "\n";
  ASSERT_TRUE(r.text.starts_with(note)) << r.text.substr(0, 80);
  const std::string shown = r.text.substr(note.size());
  // It starts on a whole line and runs to the end of the file.
  const std::string all = Bracketed(text);
  ASSERT_TRUE(all.ends_with(shown));
  EXPECT_EQ(all[all.size() - shown.size() - 1], '\n') << shown.substr(0, 40);
  EXPECT_LE(shown.size(), 1000u + 2 * 60);
  EXPECT_GE(shown.size(), 800u);
}

TEST(LogFilesTest, ReadingStopsWhenCancelled) {
  TempDir dir;
  WriteFile(dir.File("latest.log"), SampleLog(5000));
  std::atomic<bool> cancel{false};
  int pieces = 0;
  LogReadOptions options;
  options.chunk_bytes = 100;
  options.read_bytes = 100;
  std::string error = ReadLogFile(
      Entry(dir.File("latest.log")), {},
      [&](std::string&&, int) {
        if (++pieces == 3) cancel = true;
      },
      &cancel, options);
  EXPECT_EQ(error, "");
  EXPECT_LE(pieces, 4);
}

TEST(LogFilesTest, CompressedLogsAreReadThroughZlib) {
  if (!GzipSupported()) GTEST_SKIP() << "built without zlib";
#ifdef VESTRANT_HAVE_ZLIB
  TempDir dir;
  const std::string text = SampleLog(3000);
  const std::string gz = Gzip(text);
  ASSERT_LT(gz.size(), text.size() / 3);
  WriteFile(dir.File("a.log.gz"), gz);
  for (std::size_t read_bytes : {std::size_t{1}, std::size_t{5}, std::size_t{4096}, std::size_t{256 * 1024}}) {
    LogReadOptions options;
    options.read_bytes = read_bytes;
    options.chunk_bytes = 1000;
    Read r = ReadAll(Entry(dir.File("a.log.gz"), true), Bracket, options);
    EXPECT_EQ(r.error, "") << read_bytes;
    EXPECT_EQ(r.text, Bracketed(text)) << read_bytes;
    EXPECT_EQ(r.percents.back(), 100);
  }
  // Two members one after the other are one text.
  WriteFile(dir.File("two.log.gz"), Gzip("first part\n") + Gzip("second part\n"));
  EXPECT_EQ(ReadAll(Entry(dir.File("two.log.gz"), true), {}).text, "first part\nsecond part\n");

  // Cut short or not gzip at all: what could be read is kept, and the user told.
  WriteFile(dir.File("cut.log.gz"), gz.substr(0, gz.size() / 2));
  Read cut = ReadAll(Entry(dir.File("cut.log.gz"), true), {});
  EXPECT_EQ(cut.error, "压缩日志已损坏：" + dir.File("cut.log.gz"));
  EXPECT_GT(cut.text.size(), 0u);
  EXPECT_TRUE(text.starts_with(cut.text));
  WriteFile(dir.File("plain.log.gz"), "this was never compressed\n");
  Read plain = ReadAll(Entry(dir.File("plain.log.gz"), true), {});
  EXPECT_EQ(plain.error, "压缩日志已损坏：" + dir.File("plain.log.gz"));
  EXPECT_EQ(plain.text, "");

  // A huge compressed log: its end, found through the size in its trailer.
  LogReadOptions small;
  small.max_bytes = 2000;
  Read tail = ReadAll(Entry(dir.File("a.log.gz"), true), {}, small);
  EXPECT_EQ(tail.error, "");
  const std::string note = std::string(logview::kTailOnly) + "\n";
  ASSERT_TRUE(tail.text.starts_with(note));
  const std::string shown = tail.text.substr(note.size());
  ASSERT_TRUE(text.ends_with(shown));
  EXPECT_EQ(text[text.size() - shown.size() - 1], '\n');
  EXPECT_GE(shown.size(), 1900u);
#endif
}

TEST(LogFilesTest, WithoutZlibACompressedLogSaysSo) {
  if (GzipSupported()) GTEST_SKIP() << "built with zlib";
  TempDir dir;
  WriteFile(dir.File("a.log.gz"), "\x1f\x8b whatever");
  Read r = ReadAll(Entry(dir.File("a.log.gz"), true), {});
  EXPECT_EQ(r.error, "此版本不能读取压缩日志：" + dir.File("a.log.gz"));
  EXPECT_EQ(r.text, "");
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

TEST_F(LogViewerTest, OpensAFileOnAWorkerAndShowsItPieceByPiece) {
  RunDir run_dir(dir_.Path());
  ASSERT_TRUE(platform::MakeDirectory(run_dir.File("logs")));
  const std::string text = SampleLog(3000);
  WriteFile(run_dir.File("logs/latest.log"), text);
  LogReadOptions options;
  options.chunk_bytes = 4096;
  LogViewer viewer(run_dir, poster_, Bracket, options);
  ASSERT_EQ(viewer.Files().size(), 1u);
  int cleared = 0;
  std::string appended;
  int last_percent = -1;
  bool finished = false;
  std::string error = "none";
  viewer.Open(viewer.Files()[0],
              {[&] { ++cleared; }, [&](std::string_view t) { appended += t; }, [&](int p) { last_percent = p; },
               [&](const std::string& e) {
                 finished = true;
                 error = e;
               }});
  EXPECT_TRUE(viewer.Loading());
  EXPECT_EQ(cleared, 1);
  DrainUntil([&] { return finished; });
  ASSERT_TRUE(finished);
  EXPECT_EQ(error, "");
  EXPECT_FALSE(viewer.Loading());
  EXPECT_EQ(viewer.Text(), Bracketed(text));
  EXPECT_EQ(appended, viewer.Text());
  EXPECT_EQ(last_percent, 100);
  SearchHit hit = viewer.FindNext("LINE 2999", 0);
  ASSERT_TRUE(hit.found);
  EXPECT_EQ(viewer.Text().substr(hit.offset, hit.length), "line 2999");
  viewer.Close();
  EXPECT_EQ(viewer.Text(), "");
}

TEST_F(LogViewerTest, AnotherFileReplacesOneStillBeingReadAndNothingArrivesAfterTheEnd) {
  RunDir run_dir(dir_.Path());
  WriteFile(dir_.File("big.log"), SampleLog(100000));
  WriteFile(dir_.File("small.log"), "just this\n");
  LogReadOptions options;
  options.chunk_bytes = 1024;
  options.read_bytes = 1024;
  std::string error = "none";
  {
    LogViewer viewer(run_dir, poster_, {}, options);
    int big_pieces = 0;
    viewer.Open(Entry(dir_.File("big.log")), {{}, [&](std::string_view) { ++big_pieces; }, {}, {}});
    // Let the big file's pieces pile up unshown.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    viewer.Open(Entry(dir_.File("small.log")), {{}, {}, {}, [&](const std::string& e) { error = e; }});
    DrainUntil([&] { return error != "none"; });
    EXPECT_EQ(error, "");
    EXPECT_EQ(big_pieces, 0);
    EXPECT_EQ(viewer.Text(), "just this\n");

    // Gone while reading: its closures find nobody.
    viewer.Open(Entry(dir_.File("big.log")), {{}, [&](std::string_view) { ADD_FAILURE() << "after the end"; }, {}, {}});
  }
  poster_.Drain();
}

}  // namespace
}  // namespace vestrant
