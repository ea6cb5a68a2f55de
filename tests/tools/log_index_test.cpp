/*
 * Checks LogIndex, which lets a large log, plain or gzip, be read by line number and searched,
 * against simple reference code. Build fills an index with a cancel flag nobody sets, Split cuts
 * the same text in memory, and ExpectLines compares the two, first in one go and then at scattered
 * places. Further tests cover files that cannot be read, are cut short or unpack past a limit.
 * Tests that compress need zlib and are left out of builds without it.
 */
#include "tools/log_index.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "support/temp_dir.h"

#ifdef VESTRANT_HAVE_ZLIB
#include <zlib.h>
#endif

namespace vestrant {
namespace {

using testing::TempDir;
using testing::WriteFile;

#ifdef VESTRANT_HAVE_ZLIB
std::string Gzip(const std::string& text, int level = 6) {
  z_stream z{};
  // 16 added to the window size of 15 bits makes zlib write a gzip header and trailer instead of
  // its own format.
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives room for the whole result, so the single Z_FINISH call below can end the
  // stream; without enough room it would not return Z_STREAM_END.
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

// The lines as the view shows them: split at "\n", a "\r" before it dropped,
// a last line without end kept, a long line cut.
std::vector<LogIndex::Line> Split(const std::string& text) {
  std::vector<LogIndex::Line> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    std::string line = text.substr(start, end - start);
    // Dropped before the length check, so this "\r" does not count towards kLongLine. Just one
    // goes, and a "\r" in mid-line stays: "a\rb\n" gives "a\rb".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    LogIndex::Line l;
    l.cut = line.size() > logview::kLongLine;
    l.text = l.cut ? line.substr(0, logview::kLongLine) : line;
    out.push_back(l);
    if (nl == std::string::npos) break;
    // After a final "\n" start equals the size and the loop ends, so no empty last line is added:
    // "a\r\nb\r\n" makes two lines and an empty text none.
    start = nl + 1;
  }
  return out;
}

struct Built {
  std::unique_ptr<LogIndex> index;
  std::string error;
};

Built Build(const std::string& path, bool compressed, LogIndexOptions options = {}) {
  LogFileEntry e;
  e.path = path;
  e.name = "x";
  e.compressed = compressed;
  Built b{std::make_unique<LogIndex>(e, options), {}};
  std::atomic<bool> cancel{false};
  b.error = b.index->Build(cancel);
  return b;
}

void ExpectLines(const LogIndex& index, const std::vector<LogIndex::Line>& want, const std::string& what) {
  ASSERT_EQ(index.Lines(), want.size()) << what;
  const std::vector<LogIndex::Line> all = index.Read(0, want.size() + 5);
  ASSERT_EQ(all.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(all[i].text, want[i].text) << what << " line " << i;
    ASSERT_EQ(all[i].cut, want[i].cut) << what << " line " << i;
  }
  // Single lines out of order, as a scroll bar jumps.
  std::mt19937 random(7);
  // The empty check keeps the modulo from dividing by zero; the fixed seed repeats the same jumps
  // in each run.
  for (int k = 0; k < 200 && !want.empty(); ++k) {
    const std::size_t i = random() % want.size();
    const std::vector<LogIndex::Line> one = index.Read(i, 1);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(one[0].text, want[i].text) << what << " line " << i;
  }
}

std::vector<std::pair<std::string, std::string>> Texts() {
  std::string mixed;
  for (int i = 0; i < 20000; ++i) {
    mixed += "[12:00:" + std::to_string(i % 60) + " INFO]: 第 " + std::to_string(i) + " 行 \xB5\xDA line";
    mixed += i % 3 == 0 ? "\r\n" : "\n";
    if (i % 17 == 0) mixed += "\n";
  }
  // One line just over kLongLine is cut, one of exactly that length is kept whole.
  std::string long_lines = "short\n" + std::string(logview::kLongLine + 10, 'x') + "\nafter\n" +
                           std::string(logview::kLongLine, 'y') + "\n" + std::string(300000, 'z') + "\r\nend";
  return {
      {"empty", ""},
      {"blank-line flood", std::string(3'000'000, '\n')},
      {"no line end", std::string(5'000'000, 'a')},
      {"CRLF", "a\r\nb\r\n\r\nc\r\n"},
      {"GBK, UTF-8, mixed line ends", mixed + "the last line has no end"},
      {"long lines", long_lines},
      {"lone CR", "a\rb\n\r\n"},
  };
}

TEST(LogIndexTest, LinesMatchASplitOfTheTextPlainOrCompressed) {
  TempDir dir;
  for (const auto& [what, text] : Texts()) {
    WriteFile(dir.File("a.log"), text);
    // With 4096-byte blocks, lines in the larger texts run across block edges; blocks of 1 MB hold
    // the short texts whole.
    for (std::size_t block : {std::size_t{4096}, std::size_t{1} << 20}) {
      LogIndexOptions options;
      options.block_bytes = block;
      Built b = Build(dir.File("a.log"), false, options);
      EXPECT_EQ(b.error, "") << what;
      EXPECT_TRUE(b.index->Complete());
      ExpectLines(*b.index, Split(text), what + " plain, block " + std::to_string(block));
    }
#ifdef VESTRANT_HAVE_ZLIB
    WriteFile(dir.File("a.log.gz"), Gzip(text));
    Built b = Build(dir.File("a.log.gz"), true);
    EXPECT_EQ(b.error, "") << what;
    ExpectLines(*b.index, Split(text), what + " gz");
#endif
  }
}

TEST(LogIndexTest, MissingOrUnreadableFilesSaySo) {
  TempDir dir;
  Built b = Build(dir.File("none.log"), false);
  EXPECT_EQ(b.error, std::string(logview::kOpenFailed) + dir.File("none.log"));
  EXPECT_EQ(b.index->Lines(), 0u);
  EXPECT_TRUE(b.index->Read(0, 10).empty());
  WriteFile(dir.File("plain.log.gz"), "this was never compressed\n");
  b = Build(dir.File("plain.log.gz"), true);
  EXPECT_EQ(b.error, std::string(GzipSupported() ? logview::kDamaged : logview::kNoGzip) + dir.File("plain.log.gz"));
  EXPECT_EQ(b.index->Lines(), 0u);
}

#ifdef VESTRANT_HAVE_ZLIB
// Far-apart places of members decoded at once: the restart points inside a
// member and at a member's start.
TEST(LogIndexTest, MultiMemberGzipIsReadWholeFromAnyPlace) {
  TempDir dir;
  std::string text, file;
  std::mt19937 random(3);
  for (int m = 0; m < 3; ++m) {
    std::string member;
    // Members grow to at least 6 MB each and carry their own number and letter, so a line read
    // from the wrong member differs from the expected one.
    while (member.size() < (6u << 20)) {
      member += "member " + std::to_string(m) + " line " + std::to_string(random() % 100000) + " " +
                std::string(random() % 40, 'a' + static_cast<char>(m)) + "\n";
    }
    text += member;
    // Gzip members set one after another form one valid file whose content is their texts joined.
    file += Gzip(member, 1);
  }
  WriteFile(dir.File("m.log.gz"), file);
  Built b = Build(dir.File("m.log.gz"), true);
  EXPECT_EQ(b.error, "");
  ExpectLines(*b.index, Split(text), "three members");
}

TEST(LogIndexTest, AGzipBombIsShownUpToTheLimitWithALineThatSaysSo) {
  TempDir dir;
  // 256 MB of line ends in a few hundred KB.
  const std::string flood(64u << 20, '\n');
  std::string file;
  const std::string member = Gzip(flood, 9);
  for (int i = 0; i < 4; ++i) file += member;
  ASSERT_LT(file.size(), 400'000u);
  WriteFile(dir.File("bomb.log.gz"), file);
  LogIndexOptions options;
  // Each byte is a line end, so 100 MB unpacked give 104857600 blank lines, and the notice makes
  // one more. The four members hold 256 MB, well past the limit, yet reaching it is no error.
  options.gzip_limit = 100u << 20;
  Built b = Build(dir.File("bomb.log.gz"), true, options);
  EXPECT_EQ(b.error, "");
  EXPECT_TRUE(b.index->LimitReached());
  ASSERT_EQ(b.index->Lines(), (100u << 20) + 1);
  const std::vector<LogIndex::Line> tail = b.index->Read(b.index->Lines() - 3, 5);
  ASSERT_EQ(tail.size(), 3u);
  EXPECT_EQ(tail[0].text, "");
  EXPECT_EQ(tail[2].text, logview::kCutOff);
}

TEST(LogIndexTest, DamagedGzipKeepsWhatCameBefore) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "line " + std::to_string(i) + "\n";
  std::string file = Gzip(text);
  file.resize(file.size() / 2);
  WriteFile(dir.File("cut.log.gz"), file);
  Built b = Build(dir.File("cut.log.gz"), true);
  EXPECT_EQ(b.error, std::string(logview::kDamaged) + dir.File("cut.log.gz"));
  EXPECT_GT(b.index->Lines(), 1000u);
  EXPECT_EQ(b.index->Read(1000, 1).at(0).text, "line 1000");
}
#endif

TEST(LogIndexTest, SearchGoesBothWaysAndRoundTheEnd) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 100000; ++i) {
    text += i == 10 || i == 50000 || i == 99990 ? "x Needle y\n" : "line " + std::to_string(i) + "\n";
  }
  std::vector<std::pair<std::string, bool>> files = {{dir.File("s.log"), false}};
  WriteFile(dir.File("s.log"), text);
#ifdef VESTRANT_HAVE_ZLIB
  WriteFile(dir.File("s.log.gz"), Gzip(text));
  files.push_back({dir.File("s.log.gz"), true});
#endif
  for (const auto& [path, compressed] : files) {
    LogIndexOptions options;
    options.block_bytes = 4096;  // many blocks, a match on a block's edge
    Built b = Build(path, compressed, options);
    std::atomic<bool> cancel{false};
    struct Case {
      std::uint64_t line;
      std::size_t column;
      bool forward;
      std::uint64_t want;
      bool wrapped;
    };
    const Case cases[] = {
        {0, 0, true, 10, false},     {10, 0, true, 10, false},        {10, 3, true, 50000, false},
        {99990, 3, true, 10, true},  {60000, 0, false, 50000, false}, {10, 3, false, 10, false},
        {10, 0, false, 99990, true}, {~0ULL, 0, false, 99990, false},
    };
    for (const Case& c : cases) {
      LogIndex::Hit hit = b.index->Search("NEEDLE", c.line, c.column, c.forward, false, true, cancel);
      ASSERT_TRUE(hit.found) << path << " from " << c.line;
      EXPECT_EQ(hit.line, c.want) << path << " from " << c.line << (c.forward ? " forward" : " backward");
      EXPECT_EQ(hit.column, 2u);
      EXPECT_EQ(hit.wrapped, c.wrapped) << path << " from " << c.line;
    }
    EXPECT_FALSE(b.index->Search("Needle", 0, 0, true, true, true, cancel).found == false);
    EXPECT_FALSE(b.index->Search("NEEDLE", 0, 0, true, true, true, cancel).found);
    EXPECT_FALSE(b.index->Search("absent", 5, 0, true, false, true, cancel).found);
    // Set last, as later searches with it would find nothing; a fresh flag is made for each file.
    cancel = true;
    EXPECT_FALSE(b.index->Search("NEEDLE", 0, 0, true, false, true, cancel).found);
  }
}

TEST(LogIndexTest, SearchInADoubleByteTextMatchesWholeCharactersOnly) {
  TempDir dir;
  // "\xB0\xA1\xB0\xA1": two characters; "\xA1\xB0" spans them and is no match.
  WriteFile(dir.File("g.log"), "one\n\xB0\xA1\xB0\xA1 \xA1\xB0\n");
  Built b = Build(dir.File("g.log"), false);
  std::atomic<bool> cancel{false};
  LogIndex::Hit hit = b.index->Search("\xA1\xB0", 0, 0, true, true, false, cancel);
  ASSERT_TRUE(hit.found);
  EXPECT_EQ(hit.line, 1u);
  // A plain byte search would stop at column 1, where \xA1\xB0 spans two characters; the real one
  // follows four bytes and a space, at 5.
  EXPECT_EQ(hit.column, 5u);
}

}  // namespace
}  // namespace vestrant
