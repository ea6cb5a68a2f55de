/*
 * Checks where the four folder buttons lead and what opening them reports. The world folder
 * depends on level-name in server.properties, while the other three are fixed; paths are built
 * from the run folder. Opening goes through a callback, so no file manager starts, and the result
 * is an empty text on success or a message naming the path.
 */
#include "extras/folder_shortcuts.h"

#include <gtest/gtest.h>

#include "platform/local_system.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(FolderShortcutsTest, WorldFolderFollowsLevelName) {
  TempDir dir;
  RunDir run_dir(dir.Path());
  struct Case {
    const char* properties;  // nullptr: no file
    std::string level;
  };
  // The row without a file has to come first: the rows share one folder, and later ones replace
  // server.properties without removing it. An empty name falls back to world, a Unicode escape is
  // decoded, and a backslash at the line end joins sur and vival.
  const Case cases[] = {
      {nullptr, "world"},
      {"level-name=survival\n", "survival"},
      {"level-name=\r\nmotd=x\r\n", "world"},
      {"level-name=  spaced\n", "spaced"},
      {"level-name=\\u4E16\\u754C\n", "世界"},
      {"#level-name=old\nlevel-type=FLAT\n", "world"},
      // As the server reads it: the last duplicate, any separator, CR-only lines.
      {"level-name=first\nlevel-name=second\n", "second"},
      {"level-name : colon\n", "colon"},
      {"motd=a\rlevel-name=cr\rpvp=true\r", "cr"},
      {"level-name=sur\\\n    vival\n", "survival"},
  };
  for (const Case& c : cases) {
    if (c.properties) WriteFile(run_dir.File("server.properties"), c.properties);
    EXPECT_EQ(LevelName(run_dir), c.level) << (c.properties ? c.properties : "(no file)");
    EXPECT_EQ(FolderPath(run_dir, FolderShortcut::kWorld), run_dir.File(c.level));
  }
  EXPECT_EQ(FolderPath(run_dir, FolderShortcut::kServer), dir.Path());
  EXPECT_EQ(FolderPath(run_dir, FolderShortcut::kPlugins), run_dir.File("plugins"));
  EXPECT_EQ(FolderPath(run_dir, FolderShortcut::kLogs), run_dir.File("logs"));
  EXPECT_EQ(FolderCaption(FolderShortcut::kServer), "打开服务器目录");
  EXPECT_EQ(FolderCaption(FolderShortcut::kPlugins), "插件目录");
  EXPECT_EQ(FolderCaption(FolderShortcut::kLogs), "日志目录");
  EXPECT_EQ(FolderCaption(FolderShortcut::kWorld), "世界目录");
}

TEST(FolderShortcutsTest, ExistingFoldersAreOpenedMissingOnesReported) {
  TempDir dir;
  RunDir run_dir(dir.Path());
  ASSERT_TRUE(platform::MakeDirectory(run_dir.File("plugins")));
  // A plain file in the folder's place must be reported like a missing one.
  WriteFile(run_dir.File("logs"), "a file, not a folder");
  std::vector<std::string> opened;
  bool opener_works = true;
  auto open = [&](const std::string& path) {
    opened.push_back(path);
    return opener_works;
  };
  EXPECT_EQ(OpenFolderShortcut(run_dir, FolderShortcut::kServer, open), "");
  EXPECT_EQ(OpenFolderShortcut(run_dir, FolderShortcut::kPlugins, open), "");
  EXPECT_EQ(OpenFolderShortcut(run_dir, FolderShortcut::kLogs, open), "文件夹不存在：" + run_dir.File("logs"));
  EXPECT_EQ(OpenFolderShortcut(run_dir, FolderShortcut::kWorld, open), "文件夹不存在：" + run_dir.File("world"));
  // The opener was called for the two real folders and not for the two reported ones.
  EXPECT_EQ(opened, (std::vector<std::string>{dir.Path(), run_dir.File("plugins")}));
  opener_works = false;
  EXPECT_EQ(OpenFolderShortcut(run_dir, FolderShortcut::kPlugins, open), "无法打开文件夹：" + run_dir.File("plugins"));
}

}  // namespace
}  // namespace vestrant
