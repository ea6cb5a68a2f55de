#pragma once
// Command lines on their way into the server's standard input: a bounded
// queue that a thread of its own writes into the pipe, so that the thread
// that queues (the GUI thread) never waits on a server that stops reading.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/child_process.h"

namespace vestrant {

class CommandWriter {
 public:
  // At most this many lines, or this many bytes, wait to be written.
  static constexpr std::size_t kMaxLines = 64;
  static constexpr std::size_t kMaxBytes = 64 * 1024;

  explicit CommandWriter(std::shared_ptr<platform::ChildProcess> child);
  // Lines not yet written are dropped. Does not wait for a write the child
  // does not take: that thread ends by itself once the child reads or is gone.
  ~CommandWriter();
  CommandWriter(const CommandWriter&) = delete;
  CommandWriter& operator=(const CommandWriter&) = delete;

  enum class Queued {
    kYes,
    // The queue is full: the server has not been reading its input.
    kFull,
    // The same line still waits to be written (Push with `unless_waiting`).
    kAlreadyWaiting,
  };
  // Queues the bytes of one line (line end included). With `unless_waiting`
  // a line equal to one still waiting, or being written, is not queued again.
  Queued Push(std::string line, bool unless_waiting = false);

  // Lines queued and not yet written whole (tests).
  std::size_t Waiting() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vestrant
