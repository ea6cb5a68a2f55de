#pragma once
// The commands typed into "命令框" in this run, for Up and Down. Commands that
// tasks and actions send are not in it.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace vestrant {

class CommandHistory {
 public:
  static constexpr std::size_t kLimit = 100;

  // A command the user sent; the walk starts again below the newest.
  void Add(const std::string& command);
  // Up: the next older command, or the oldest again at the top; nothing
  // when the history is empty.
  std::optional<std::string> Older();
  // Down: the next newer command; past the newest, an empty box.
  std::optional<std::string> Newer();
  std::size_t Size() const { return commands_.size(); }

 private:
  std::deque<std::string> commands_;  // oldest first
  std::size_t position_ = 0;          // commands_.size() = below the newest
};

}  // namespace vestrant
