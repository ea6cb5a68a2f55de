// server.properties read as the server reads it: each case is given to
// java.util.Properties (through the JDK the tests use) and to the reader,
// which must agree key for key, value for value.
#include "properties/java_properties.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/codepage.h"
#include "properties/properties_file.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::TempDir;
using testing::WriteFile;

// One file's content, handed byte for byte to both readers; what only labels a failure.
struct Case {
  const char* what;
  std::string text;
};

// The cases of Properties.load's documentation, and what a file left in the
// folder can do with them.
const std::vector<Case>& Cases() {
  // The order matters: the position here numbers the case's file and finds its dump in Java's
  // output. For the malformed cases at the end, both dumps have to be the single line MALFORMED.
  static const std::vector<Case> cases = {
      {"last duplicate wins", "level-name=first\nlevel-name=second\n"},
      {"blanks around =", "level-name = spaced world\n"},
      {"colon", "level-name:colon\nb : x\n"},
      {"blank as separator", "level-name  \t value\nTruth                    Beauty\n"},
      {"blanks then = then blanks", "a \t= \t b\nc :=d\ne==f\ng=h=i\n"},
      {"continuation lines",
       "fruits                           apple, banana, pear, \\\n"
       "                                  cantaloupe, watermelon, \\\n"
       "                                  kiwi, mango\n"},
      {"continuation over CR LF and CR", "a=x\\\r\n  y\r\nb=1\\\r   2\rc=3\r\n"},
      {"unicode escapes", "level-name=\\u4e16\\u754C\nmotd=w\\u00e9lt\n"},
      {"surrogate pair", "motd=\\uD83D\\uDE00!\n"},
      {"comments", "# comment\n! another\n  # indented comment\n\t!x=1\nk=v # not a comment\n"},
      {"comment lines do not go on", "#c\\\nk=v\n!d\\\nj=w\n"},
      {"a continued line is no comment", "a=1\\\n#b=2\n"},
      {"a lone backslash then a comment", "\\\n#x=1\ny=2\n"},
      {"CR-only lines", "#head\ra=1\rlevel-name=cr\rb=2\r"},
      {"mixed line ends", "a=1\r\nb=2\nc=3\rd=4"},
      {"blank and empty lines", "\n\r\n  \n\t\f\na=1\n\n"},
      {"empty values and keys", "k=\nn\n=v\n  :w\n"},
      {"escaped separators in the key", "key\\=with\\:seps = v\nkey\\ space=v2\n\\#hash=h\n"},
      {"escapes", "a=t\\tn\\nr\\rf\\f\nb=\\q\\z\\\\\nc=\\ lead\n"},
      {"even backslashes do not go on", "k=a\\\\\nb=c\n"},
      {"odd backslashes go on", "k=a\\\\\\\nb=c\n"},
      {"backslash at the end of the file", "k=v\\"},
      {"a lone backslash at the end is an empty key", "=x\n\\"},
      {"a lone backslash then a comment at the end", "=x\n\\\n#c"},
      {"backslash and CR at the end", "k=v\\\r"},
      {"continuation into an empty line", "k=a\\\n\nb=c\n"},
      {"continuation into a blank line", "k=a\\\n   \nb=c\n"},
      {"raw UTF-8", "level-name=\xE4\xB8\x96\xE7\x95\x8C\nmotd=\xC3\xA9\n"},
      {"blanks before the key and trailing blanks kept", "  \f key   =   value   \n"},
      {"no line end at the end", "k=v"},
      {"form feed separator", "a\fb\n"},
      {"malformed \\u: too few digits", "a=1\nb=\\u12\n"},
      {"malformed \\u: not hex", "a=\\u12G4\n"},
      {"malformed \\u in a key", "\\uZZZZ=1\n"},
  };
  return cases;
}

// UTF-8 as UTF-16 units.
std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = c;
    std::size_t n = 1;
    // The lead byte gives the sequence length and its own payload bits; a byte below 0xC0 is taken
    // as it is. E4 B8 96 gives 4, 0x38 and 0x16, which join to U+4E16.
    if (c >= 0xF0) {
      cp = c & 0x07;
      n = 4;
    } else if (c >= 0xE0) {
      cp = c & 0x0F;
      n = 3;
    } else if (c >= 0xC0) {
      cp = c & 0x1F;
      n = 2;
    }
    // The bound on i + k keeps a sequence cut off at the end from being read past the string.
    for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    i += n;
    // Java strings hold code points above U+FFFF as two surrogates. For U+1F600 the rest is
    // 0xF600: its upper ten bits 0x3D give D83D, its lower ten 0x200 give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Escape(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      // Six characters and the closing NUL need 7 of the 8 bytes.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

// What the reader makes of the text, in the dump's form.
std::string OurDump(const std::string& text) {
  const ParsedProperties parsed = ParseProperties(text);
  // Line numbers start at 1, so 0 means that no line was malformed. One bad escape voids the whole
  // file, as Properties.load throws on it.
  if (parsed.malformed_line > 0) return "MALFORMED\n";
  std::map<std::u16string, std::u16string> values;  // char16_t order: Java's String order
  for (const PropertyLine& line : parsed.lines) {
    // Assigning in file order lets the last duplicate win.
    values[Utf16(platform::NarrowToUtf8(line.key))] = Utf16(platform::NarrowToUtf8(line.value));
  }
  std::string out;
  for (const auto& [k, v] : values) out += Escape(k) + "=" + Escape(v) + "\n";
  return out;
}

// Java's dump of each file, in order.
std::vector<std::string> JavaDumps(const std::vector<std::string>& files) {
  // All files go to one run of Java, which saves starting a JVM for each case. The paths are
  // quoted because they may contain blanks.
  std::string line = std::string("\"") + VESTRANT_JAVA_EXECUTABLE + "\" \"" + VESTRANT_SOURCE_DIR +
                     "/tests/properties/java/PropertiesDump.java\"";
  for (const std::string& f : files) line += " \"" + f + "\"";
  auto child = platform::ChildProcess::Start(line, ".", 0);
  // An empty result fails the caller's check of the sizes.
  if (!child) return {};
  std::string all;
  // An empty read is taken as the end of the output.
  for (std::string part; !(part = child->Read(65536)).empty();) all += part;
  std::vector<std::string> dumps;
  for (std::size_t at = all.find("== "); at != std::string::npos;) {
    const std::size_t body = all.find('\n', at) + 1;
    // The search starts at the line break that ends this heading, so a file without entries is
    // handled too: in "== a\n== b\n" the next heading is found at once and the dump of a is empty.
    // Starting at body would miss it and merge the two.
    const std::size_t next = all.find("\n== ", body - 1);
    // The extra 1 keeps the last entry's line break, which OurDump writes as well.
    dumps.push_back(all.substr(body, next == std::string::npos ? std::string::npos : next + 1 - body));
    at = next == std::string::npos ? next : next + 1;
  }
  return dumps;
}

TEST(JavaPropertiesTest, TheReaderAgreesWithJavaUtilProperties) {
  if (std::string(VESTRANT_JAVA_EXECUTABLE).empty()) GTEST_SKIP() << "no JDK";
  TempDir dir;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < Cases().size(); ++i) {
    files.push_back(dir.File("case" + std::to_string(i) + ".properties"));
    WriteFile(files.back(), Cases()[i].text);
  }
  // The writer's results too: what it wrote is what Java reads back.
  struct Write {
    // The text before the edit, and the key and value that are set in it.
    std::string text, key, value;
  };
  // Each text or value is awkward for a writer: CR-only lines, a continued value, a key without
  // separator, duplicates, a backslash at the end of the file, and keys or values that need
  // escaping.
  const std::vector<Write> writes = {
      {"a=1\rlevel-seed=old\rb=2\r", "level-seed", "new"},
      {"motd=a\\\n  b\nx=1\n", "motd", " lead\\and"},
      {"pvp\nx=1\n", "pvp", "true"},
      {"x=0\na=1\\", "b", "2"},
      {"a=1\na=2\n", "a", "3"},
      {"k=v\\\r", "new", "1"},
      {"=x\n\\", "b", "2"},
      {"k=1\n", "odd key", "=:lead"},
  };
  std::vector<std::string> written;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    // The file object only edits text in memory here; the test itself writes the result under a
    // numbered name for Java to read.
    PropertiesFile file{RunDir(dir.Path())};
    file.SetText(writes[i].text);
    ASSERT_TRUE(file.SetPropertyValue(writes[i].key, writes[i].value));
    written.push_back(file.Text());
    files.push_back(dir.File("write" + std::to_string(i) + ".properties"));
    WriteFile(files.back(), file.Text());
  }
  const std::vector<std::string> java = JavaDumps(files);
  // The dumps are matched to the files by position alone, so a missing one would shift all that
  // follow; hence the stop here.
  ASSERT_EQ(java.size(), files.size()) << "java did not dump every file";
  for (std::size_t i = 0; i < Cases().size(); ++i) {
    EXPECT_EQ(OurDump(Cases()[i].text), java[i]) << Cases()[i].what << "\n" << Cases()[i].text;
  }
  for (std::size_t i = 0; i < writes.size(); ++i) {
    // The writes were added after all the cases, so their dumps start at Cases().size().
    const std::string& dump = java[Cases().size() + i];
    EXPECT_EQ(OurDump(written[i]), dump) << written[i];
    EXPECT_NE(("\n" + dump).find("\n" + writes[i].key + "=" + Escape(Utf16(writes[i].value)) + "\n"), std::string::npos)
        << "Java reads the value written: " << written[i] << "\n"
        << dump;
  }
}

TEST(JavaPropertiesTest, WhereEachValueLiesAndWhichLineIsMalformed) {
  const ParsedProperties parsed = ParseProperties("#c\r\na = 1\r\nb=x\\\r\n  y\r\nc=\\u12\r\n");
  ASSERT_EQ(parsed.lines.size(), 3u);
  EXPECT_EQ(parsed.lines[0].line_number, 2u);
  EXPECT_EQ(parsed.lines[1].value, "xy");
  EXPECT_EQ(parsed.lines[1].line_number, 3u);
  EXPECT_EQ(parsed.malformed_line, 5u);
  EXPECT_TRUE(parsed.lines[2].malformed);
  // The malformed escape loses its backslash and keeps its letter and digits, so there is still a
  // value to show.
  EXPECT_EQ(parsed.lines[2].value, "u12");
  // The first line end in the text decides, even when later ones differ; the second argument is
  // used only if there is none.
  EXPECT_EQ(PropertiesLineEnd("a=1\rb=2\r\n", "\n"), "\r");
  EXPECT_EQ(PropertiesLineEnd("a=1", "\r\n"), "\r\n");
}

}  // namespace
}  // namespace vestrant
