#include "tools/log_window.h"

#include <gtest/gtest.h>

namespace vestrant {
namespace {

// Every byte's place counted the slow way: each "\r\n", "\n" and lone "\r" ends a line.
std::vector<TextPlace> PlacesByScan(const std::string& text) {
  std::vector<TextPlace> out;
  TextPlace at;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(at);
    const bool ends = text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    if (ends) {
      ++at.line;
      at.column = 0;
    } else {
      ++at.column;
    }
  }
  out.push_back(at);
  return out;
}

TEST(LineIndexTest, PlacesMatchAScanHoweverTheTextArrives) {
  const std::string texts[] = {"",         "one line",        "a\nb\n", "a\r\nb\r\nc", "a\rb\r\rc\n\nd",
                               "\r\n\r\n", "汉字\r\n日志\n末"};
  for (const std::string& text : texts) {
    const std::vector<TextPlace> want = PlacesByScan(text);
    // Whole, and split at every byte: a "\r" at the end of a piece and its "\n" in the next.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      LineIndex index;
      index.Append(0, std::string_view(text).substr(0, cut));
      index.Append(cut, std::string_view(text).substr(cut));
      for (std::size_t offset = 0; offset <= text.size(); ++offset) {
        EXPECT_EQ(index.PlaceOf(offset), want[offset])
            << "text " << ::testing::PrintToString(text) << " cut " << cut << " offset " << offset;
      }
      EXPECT_EQ(index.Lines(), want.back().line + 1);
    }
  }
}

}  // namespace
}  // namespace vestrant
