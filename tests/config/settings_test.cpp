/*
 * Checks what Settings reads back from a run directory: stored values, defaults for absent keys,
 * custom arguments, and both resets. Tests that touch files work in their own temporary directory,
 * writing through Settings or placing the file by hand. Launch() is a loaded copy, so a test calls
 * LoadLaunchConfig before relying on what the file says.
 */
#include "config/settings.h"

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(SettingsTest, DefaultsWithoutAFile) {
  TempDir dir;
  Settings s{RunDir(dir.Path())};
  s.LoadLaunchConfig();
  EXPECT_EQ(s.Launch().java, "");
  EXPECT_EQ(s.Launch().name, "");
  EXPECT_EQ(s.Launch().xmx1, "1024");
  EXPECT_EQ(s.Launch().xmx2, "512");
  // The shown value doubles as the default here, so an absent key counts as on.
  EXPECT_TRUE(FlagIsOn(s.ReadSetting(cfg::kMain, cfg::kPlayerList, cfg::kPlayerListShown), cfg::kPlayerListShown));
  EXPECT_EQ(s.ReadSetting(cfg::kMemory, cfg::kAlarmAction, "ResServer"), "ResServer");
  EXPECT_EQ(s.ReadSetting(cfg::kMemory, cfg::kAlarmThreshold, "100"), "100");
  for (auto key : {cfg::kAutoStart, cfg::kCrashRestart}) {
    EXPECT_FALSE(FlagIsOn(s.ReadSetting(cfg::kMain, key)));
  }
  EXPECT_FALSE(FlagIsOn(s.ReadSetting(cfg::kMemory, cfg::kAlarmOn)));
  // Reading defaults must not create the file.
  EXPECT_FALSE(s.FileExists());
}

TEST(SettingsTest, FlagsAreExactAndCaseSensitive) {
  EXPECT_TRUE(FlagIsOn("T"));
  EXPECT_FALSE(FlagIsOn("t"));
  EXPECT_FALSE(FlagIsOn("T "));
  EXPECT_FALSE(FlagIsOn(""));
  EXPECT_TRUE(FlagIsOn("Y", cfg::kPlayerListShown));
  EXPECT_FALSE(FlagIsOn("y", cfg::kPlayerListShown));
  EXPECT_FALSE(FlagIsOn("T", cfg::kPlayerListShown));
}

TEST(SettingsTest, LaunchConfigReadsTheFile) {
  TempDir dir;
  // Leaves out xmx2, which must fall back to 512 beside keys taken from the file; the backslashes
  // come through unescaped.
  WriteFile(dir.File("vestrant.cfg"), "[Vestrant]\r\njava=C:\\J\\bin\\javaw.exe\r\nname=s.jar\r\nxmx1=2048\r\n");
  Settings s{RunDir(dir.Path())};
  s.LoadLaunchConfig();
  EXPECT_EQ(s.Launch().java, "C:\\J\\bin\\javaw.exe");
  EXPECT_EQ(s.Launch().name, "s.jar");
  EXPECT_EQ(s.Launch().xmx1, "2048");
  EXPECT_EQ(s.Launch().xmx2, "512");
}

TEST(SettingsTest, CustomArgsRoundTripByteForByte) {
  TempDir dir;
  Settings s{RunDir(dir.Path())};
  EXPECT_EQ(s.ReadCustomArgs(), "");
  // Mixes line ends, trailing blank lines and bytes that are not valid UTF-8, so any text
  // conversion would show.
  const std::string text = "java -Xmx2G\r\n-jar \xB7\xFE.jar\n\n";
  ASSERT_TRUE(s.WriteCustomArgs(text));
  EXPECT_EQ(ReadFile(dir.File("VestrantRun.txt")), text);
  EXPECT_EQ(s.ReadCustomArgs(), text);
  // Writing nothing keeps an empty file, whereas ResetCustomArgs removes it.
  ASSERT_TRUE(s.WriteCustomArgs(""));
  EXPECT_TRUE(platform::IsRegularFile(dir.File("VestrantRun.txt")));
  EXPECT_EQ(s.ReadCustomArgs(), "");
}

TEST(SettingsTest, ValueWithLineBreakIsRefused) {
  TempDir dir;
  Settings s{RunDir(dir.Path())};
  ASSERT_TRUE(s.WriteSetting(cfg::kMain, cfg::kName, "s.jar"));
  // Stored as it is, this value would add a second line that reads as an xmx1 key.
  EXPECT_FALSE(s.WriteSetting(cfg::kMain, cfg::kName, "a.jar\r\nxmx1=1"));
  EXPECT_EQ(s.ReadSetting(cfg::kMain, cfg::kName), "s.jar");
  EXPECT_EQ(s.ReadSetting(cfg::kMain, cfg::kXmx1, "none"), "none");
}

TEST(SettingsTest, ResetsTouchTheirOwnFileOnly) {
  TempDir dir;
  Settings s{RunDir(dir.Path())};
  EXPECT_TRUE(s.ResetSettings()) << "no file: nothing to reset";
  EXPECT_FALSE(s.FileExists());
  ASSERT_TRUE(s.WriteSetting(cfg::kMain, cfg::kJava, "/j"));
  ASSERT_TRUE(s.WriteSetting(cfg::kMain, cfg::kXmx1, "4096"));
  ASSERT_TRUE(s.WriteCustomArgs("custom"));
  // Puts /j and 4096 into Launch(), so the checks below prove that the reset refreshes the loaded
  // copy too.
  s.LoadLaunchConfig();
  EXPECT_TRUE(s.ResetSettings());
  EXPECT_EQ(s.Read(setting::kJava), "");
  EXPECT_EQ(s.Read(setting::kMaxMemory), "1024");
  EXPECT_EQ(s.Launch().java, "");
  EXPECT_EQ(s.Launch().xmx1, "1024");
  EXPECT_EQ(s.Launch().xmx2, "512");
  EXPECT_EQ(s.ReadCustomArgs(), "custom");
  EXPECT_TRUE(s.ResetSettings());  // nothing left to delete

  EXPECT_TRUE(s.ResetCustomArgs());
  EXPECT_FALSE(platform::PathExists(s.CustomArgsPath()));
  EXPECT_EQ(s.ReadCustomArgs(), "");
}

}  // namespace
}  // namespace vestrant
