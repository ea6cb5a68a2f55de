#include "server/command_writer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vestrant {

// Shared with the thread, which may outlive the writer while a pipe write
// that cannot be interrupted waits for the child. The thread runs while
// lines wait and ends when the queue is empty; the next line starts another.
struct CommandWriter::State {
  std::shared_ptr<platform::ChildProcess> child;
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> lines;  // the front one is being written
  std::size_t bytes = 0;
  bool running = false;
  std::atomic<bool> stop{false};

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!lines.empty() && !stop.load()) {
      const std::string line = lines.front();
      lock.unlock();
      const bool ok = child && child->Write(line, stop);
      lock.lock();
      // Told to stop meanwhile: the queue was emptied by the writer as it
      // went (stop is set under the lock), so it is not touched again.
      if (stop.load()) break;
      if (!ok) {
        // A child that is gone takes nothing more.
        lines.clear();
        bytes = 0;
        break;
      }
      bytes -= line.size();
      lines.pop_front();
    }
    running = false;
    changed.notify_all();
  }
};

CommandWriter::CommandWriter(std::shared_ptr<platform::ChildProcess> child) : state_(std::make_shared<State>()) {
  state_->child = std::move(child);
}

CommandWriter::~CommandWriter() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->stop.store(true);
  state_->lines.clear();
  state_->bytes = 0;
  // A write that can give up does so within its poll; one that cannot keeps
  // the shared state alive by itself.
  state_->changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return !state_->running; });
}

CommandWriter::Queued CommandWriter::Push(std::string line, bool unless_waiting) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (unless_waiting && std::find(state_->lines.begin(), state_->lines.end(), line) != state_->lines.end()) {
    return Queued::kAlreadyWaiting;
  }
  if (state_->lines.size() >= kMaxLines || state_->bytes + line.size() > kMaxBytes) return Queued::kFull;
  state_->bytes += line.size();
  state_->lines.push_back(std::move(line));
  if (!state_->running) {
    state_->running = true;
    std::thread([state = state_] { state->Run(); }).detach();
  }
  return Queued::kYes;
}

std::size_t CommandWriter::Waiting() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->lines.size();
}

}  // namespace vestrant
