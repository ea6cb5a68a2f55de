#include "server/command_history.h"

namespace vestrant {

void CommandHistory::Add(const std::string& command) {
  // The same command twice in a row is walked over once.
  if (!command.empty() && (commands_.empty() || commands_.back() != command)) {
    commands_.push_back(command);
    if (commands_.size() > kLimit) commands_.pop_front();
  }
  position_ = commands_.size();
}

std::optional<std::string> CommandHistory::Older() {
  if (commands_.empty()) return std::nullopt;
  if (position_ > 0) --position_;
  return commands_[position_];
}

std::optional<std::string> CommandHistory::Newer() {
  if (position_ >= commands_.size()) return std::nullopt;
  ++position_;
  if (position_ == commands_.size()) return std::string();
  return commands_[position_];
}

}  // namespace vestrant
