// Player names on Windows are GBK bytes, and are counted as such.
#include <gtest/gtest.h>

#include "players/player_list.h"
#include "players/player_name.h"

namespace vestrant {
namespace {

TEST(PlayerNameWindowsTest, GbkNamesAreListed) {
  const std::string xiaoming = "\xD0\xA1\xC3\xF7";  // 小明 in GBK
  EXPECT_TRUE(IsValidPlayerName(xiaoming));
  std::string sixteen;
  for (int i = 0; i < 16; ++i) sixteen += "\xD2\xBB";
  EXPECT_TRUE(IsValidPlayerName(sixteen));
  EXPECT_FALSE(IsValidPlayerName(sixteen + "\xD2\xBB"));
  EXPECT_FALSE(IsValidPlayerName("\xA1\xA1" + xiaoming)) << "full-width blank";
  EXPECT_FALSE(IsValidPlayerName(xiaoming + "\xD0")) << "cut short";
  EXPECT_EQ(ParsePlayerList(xiaoming + "||||@a||||"), std::vector<std::string>{xiaoming});
}

}  // namespace
}  // namespace vestrant
