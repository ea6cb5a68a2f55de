// "auto" decides a run's console encoding on evidence GBK cannot give by
// accident, for a GBK code page (a Chinese Windows). Real lines in both
// encodings: the UTF-8 ones are written as such, their GBK forms made by the
// code page.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/java_version.h"
#include "platform/codepage.h"
#include "server/console_encoding.h"

namespace vestrant {
namespace {

using platform::CodePage;

const CodePage& Gbk() {
  static const std::unique_ptr<CodePage> gbk = CodePage::Named("GBK");
  return *gbk;
}

std::string U(const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); }

struct LineCase {
  const char* what;
  std::string utf8;         // the line as a UTF-8 server writes it
  bool gbk_passes_utf8;     // its GBK bytes are valid UTF-8 too (the trap)
  bool utf8_alone_decides;  // its UTF-8 bytes alone prove UTF-8
};

const LineCase kLines[] = {
    {"one-character chat", U(u8"[12:00:00 INFO]: <Steve> 说\n"), true, true},
    {"one-character chat, another", U(u8"[12:00:00 INFO]: <Steve> 去\n"), true, true},
    {"two-character chat", U(u8"[12:00:00 INFO]: <Alex> 哦哦\r\n"), true, false},
    {"greeting", U(u8"[12:00:00 INFO]: <Steve> 你好\r\n"), false, false},
    {"Chinese player name and chat", U(u8"[12:00:00 INFO]: <小明> 大家好，我是新来的\r\n"), false, true},
    {"a Chinese player joins", U(u8"[12:00:01 INFO]: 小明 joined the game\n"), false, false},
    {"plugin message", U(u8"[12:00:02 INFO]: [Essentials] 欢迎来到服务器！\n"), false, true},
    {"plugin warning", U(u8"[12:00:03 WARN]: [WorldEdit] 配置文件已重新加载\n"), false, true},
    {"emoji", U(u8"[12:00:04 INFO]: <Alex> 好的😀\n"), false, true},
};

TEST(ConsoleEncodingEvidence, LinesInBothEncodingsOnAGbkSystem) {
  ASSERT_NE(CodePage::Named("GBK"), nullptr);
  const std::string typed = Gbk().FromUtf8(U(u8"say 你好"));
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.what);
    const std::string gbk = Gbk().FromUtf8(c.utf8);
    ASSERT_EQ(platform::IsValidUtf8(gbk), c.gbk_passes_utf8) << "the table's own premise";

    // A GBK server, nothing known: its line is GBK, and so are commands.
    {
      ConsoleEncoding encoding(Gbk());
      ConsoleDecoder decoder(encoding);
      EXPECT_EQ(decoder.Feed(gbk), gbk);
      EXPECT_NE(encoding.Run(), RunEncoding::kUtf8);
      EXPECT_EQ(encoding.EncodeCommand(typed), typed);
    }
    // A GBK server on Java 8: the same.
    {
      ConsoleEncoding encoding(Gbk());
      encoding.NoteLaunch("\"C:\\Java\\jre1.8.0_392\\bin\\javaw.exe\" -jar server.jar", 8);
      ConsoleDecoder decoder(encoding);
      EXPECT_EQ(decoder.Feed(gbk), gbk);
      EXPECT_EQ(encoding.EncodeCommand(typed), typed);
    }
    // A UTF-8 server, nothing known: a line that proves UTF-8 decides the
    // run; one that does not is taken as the code page and decides nothing.
    {
      ConsoleEncoding encoding(Gbk());
      ConsoleDecoder decoder(encoding);
      const std::string shown = decoder.Feed(c.utf8);
      if (c.utf8_alone_decides) {
        EXPECT_EQ(shown, gbk);
        EXPECT_EQ(encoding.Run(), RunEncoding::kUtf8);
        EXPECT_EQ(encoding.EncodeCommand(typed), U(u8"say 你好"));
      } else {
        EXPECT_EQ(shown, c.utf8);
        EXPECT_EQ(encoding.Run(), RunEncoding::kUnknown);
        EXPECT_EQ(encoding.EncodeCommand(typed), typed);
      }
    }
    // A UTF-8 server on Java 21: every line, and every command, UTF-8.
    {
      ConsoleEncoding encoding(Gbk());
      encoding.NoteLaunch("\"C:\\Java\\jdk-21\\bin\\javaw.exe\" -jar server.jar", 21);
      EXPECT_EQ(encoding.EncodeCommand(typed), U(u8"say 你好")) << "before any line";
      ConsoleDecoder decoder(encoding);
      EXPECT_EQ(decoder.Feed(c.utf8), gbk);
    }
  }
}

TEST(ConsoleEncodingEvidence, TheFirstEvidenceDecidesTheRunNotEachLine) {
  ConsoleEncoding encoding(Gbk());
  ConsoleDecoder decoder(encoding);
  const std::string shuo_gbk = "\xCB\xB5";  // 说, valid UTF-8 (U+02F5)
  // All-ASCII start-up, then "<Steve> 说": nothing decided, shown as GBK.
  EXPECT_EQ(decoder.Feed("[12:00:00 INFO]: Done (3.2s)!\n[12:00:05 INFO]: <Steve> " + shuo_gbk + "\n"),
            "[12:00:00 INFO]: Done (3.2s)!\n[12:00:05 INFO]: <Steve> " + shuo_gbk + "\n");
  EXPECT_EQ(encoding.Run(), RunEncoding::kUnknown);
  // A GBK line that cannot be UTF-8 decides the run for good.
  const std::string nihao_gbk = "\xC4\xE3\xBA\xC3";
  decoder.Feed("[12:00:06 INFO]: <Alex> " + nihao_gbk + "\n");
  EXPECT_EQ(encoding.Run(), RunEncoding::kCodePage);
  EXPECT_TRUE(encoding.Decided());
  // Chinese that is valid both ways no longer turns it (小明你好 in UTF-8 is
  // also valid GBK).
  const std::string valid_both = U(u8"小明你好");
  EXPECT_EQ(decoder.Feed("<A> " + valid_both + "\n"), "<A> " + valid_both + "\n");
  EXPECT_EQ(encoding.Run(), RunEncoding::kCodePage);
  EXPECT_EQ(encoding.EncodeCommand("say " + nihao_gbk), "say " + nihao_gbk);
  // A new run knows nothing again.
  encoding.ResetRun();
  EXPECT_EQ(encoding.Run(), RunEncoding::kUnknown);
}

TEST(ConsoleEncodingEvidence, TheLaunchLineAndTheJavaRelease) {
  struct Case {
    const char* line;
    RunEncoding encoding;
  };
  for (const Case& c : {
           Case{"\"java\" -Dfile.encoding=UTF-8 -jar server.jar", RunEncoding::kUtf8},
           Case{"java -Dfile.encoding=utf8 -jar server.jar nogui", RunEncoding::kUtf8},
           Case{"java -Dstdout.encoding=GBK -jar server.jar", RunEncoding::kCodePage},
           Case{"java -Dfile.encoding=GBK -Dstdout.encoding=UTF-8 -jar server.jar", RunEncoding::kUtf8},
           Case{"java -Dsun.stdout.encoding=cp936 -jar server.jar", RunEncoding::kCodePage},
           Case{"java -Dfile.encoding=ISO-8859-1 -jar server.jar", RunEncoding::kUnknown},
           Case{"java -jar server.jar", RunEncoding::kUnknown},
       }) {
    EXPECT_EQ(LaunchLineEncoding(c.line), c.encoding) << c.line;
  }

  ConsoleEncoding encoding(Gbk());
  // The launch line's option beats the Java release, and the output.
  encoding.NoteLaunch("java -Dfile.encoding=GBK -jar server.jar", 21);
  EXPECT_EQ(encoding.Run(), RunEncoding::kCodePage);
  EXPECT_EQ(
      encoding.TakeNotice(),
      "[开服器信息] 已判定服务器控制台编码为 系统默认(GBK)（启动参数 -Dfile.encoding=GBK），命令将以此编码发送。");
  ConsoleDecoder decoder(encoding);
  EXPECT_EQ(decoder.Feed(U(u8"<Steve> 说\n")), "<Steve> \xCB\xB5\n") << "a line that cannot be GBK is still shown";
  EXPECT_EQ(encoding.Run(), RunEncoding::kCodePage);

  // The Java release is a guess the output overturns; each change is said once.
  encoding.ResetRun();
  encoding.NoteLaunch("java -jar server.jar", 21);
  EXPECT_EQ(encoding.TakeNotice(),
            "[开服器信息] 已判定服务器控制台编码为 UTF-8（Java 21 默认使用 UTF-8），命令将以此编码发送。");
  EXPECT_EQ(encoding.TakeNotice(), "");
  decoder.Feed("<Alex> \xC4\xE3\xBA\xC3\n");  // GBK that cannot be UTF-8
  EXPECT_EQ(encoding.Run(), RunEncoding::kCodePage);
  EXPECT_EQ(encoding.TakeNotice(),
            "[开服器信息] 已判定服务器控制台编码为 系统默认(GBK)（依据服务器的输出），命令将以此编码发送。");
  decoder.Feed(U(u8"<Alex> 你好小明\n"));
  EXPECT_EQ(encoding.TakeNotice(), "");

  // The server's own start-up lines name their Java while nothing is known.
  encoding.ResetRun();
  EXPECT_EQ(JavaReleaseInStartupText("[12:00:00 INFO]: System Info: Java 21 (OpenJDK 64-Bit Server VM 21.0.1+12-LTS) "
                                     "Host: Windows 10 10.0 (amd64)\n"),
            21);
  EXPECT_EQ(JavaReleaseInStartupText("[main/INFO]: Java is OpenJDK 64-Bit Server VM, version 17.0.9, running on "
                                     "Windows 10:amd64:10.0\n"),
            17);
  EXPECT_EQ(JavaReleaseInStartupText("[12:00:00 INFO]: <Steve> Java is great, version 99 soon"), 0);
  EXPECT_EQ(JavaReleaseInStartupText("[12:00:00 INFO]: <Steve> System Info: Java 99"), 0);
  EXPECT_EQ(JavaReleaseInStartupText("[12:00:00 INFO]: Starting minecraft server version 1.20.4\n"), 0);
  // A user's own setting needs no guess, and says nothing.
  ConsoleEncoding fixed(Gbk());
  fixed.SetModes(ConsoleEncodingMode::kUtf8, ConsoleEncodingMode::kAuto);
  fixed.NoteLaunch("java -jar server.jar", 8);
  EXPECT_EQ(fixed.Run(), RunEncoding::kUtf8);
  EXPECT_EQ(fixed.TakeNotice(), "");
}

TEST(ConsoleEncodingEvidence, TheJavaReleaseAPathNames) {
  struct Case {
    const char* path;
    int release;
  };
  for (const Case& c :
       {Case{"C:\\Program Files\\Java\\jdk-21\\bin\\javaw.exe", 21},
        Case{"C:\\Program Files\\Java\\jre1.8.0_392\\bin\\javaw.exe", 8},
        Case{"C:\\Program Files\\Eclipse Adoptium\\jdk-17.0.9.9-hotspot\\bin\\javaw.exe", 17},
        Case{"/usr/lib/jvm/java-17-openjdk-amd64/bin/java", 17}, Case{"/usr/lib/jvm/java-8-openjdk/jre/bin/java", 8},
        Case{"/opt/zulu-21/bin/java", 21}, Case{"/usr/bin/java", 0}, Case{"java", 0},
        Case{"D:\\mc\\server2024\\java\\bin\\javaw.exe", 0}}) {
    EXPECT_EQ(JavaReleaseFromPath(c.path), c.release) << c.path;
  }
}

}  // namespace
}  // namespace vestrant
