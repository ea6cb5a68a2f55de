// The message-box flags and answers are the system's own numbers: the
// Windows front end hands them to the system's message box as they are.
#include <gtest/gtest.h>

#include "base/ui.h"

namespace vestrant {
namespace {

TEST(MessageBoxFlagsTest, AreTheSystemNumbers) {
  const std::pair<unsigned, unsigned> flags[] = {
      {mb::kOk, 0x0},
      {mb::kOkCancel, 0x1},
      {mb::kYesNo, 0x4},
      {mb::kIconError, 0x10},
      {mb::kIconQuestion, 0x20},
      {mb::kIconWarning, 0x30},
      {mb::kIconInformation, 0x40},
      {mb::kDefaultButton2, 0x100},
  };
  for (auto [constant, number] : flags) EXPECT_EQ(constant, number);
  const std::pair<int, int> answers[] = {{mb::kIdOk, 1}, {mb::kIdCancel, 2}, {mb::kIdYes, 6}, {mb::kIdNo, 7}};
  for (auto [constant, number] : answers) EXPECT_EQ(constant, number);
}

}  // namespace
}  // namespace vestrant
