#pragma once
// Blocking calls that are not waited for past a time limit (a name lookup
// has no limit of its own). Each runs on a thread of its own; when the time
// is up the caller goes on without it, and the call ends later by itself,
// its result dropped. A call that is still running counts against a cap, so
// a resolver that never answers cannot pile up threads.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace vestrant {

class BoundedCalls {
 public:
  explicit BoundedCalls(int max_running) : max_running_(max_running) {}

  // The call's result, or nothing when it did not end within `limit` or too
  // many earlier calls are still running.
  template <class T>
  std::optional<T> Run(std::chrono::milliseconds limit, std::function<T()> call) {
    struct Outcome {
      std::mutex mutex;
      std::condition_variable ended;
      std::optional<T> result;
    };
    if (running_->fetch_add(1) >= max_running_) {
      running_->fetch_sub(1);
      return std::nullopt;
    }
    auto outcome = std::make_shared<Outcome>();
    try {
      // The thread holds what it touches: it may outlive this object.
      std::thread([outcome, running = running_, call = std::move(call)] {
        T value = call();
        {
          std::lock_guard<std::mutex> lock(outcome->mutex);
          outcome->result = std::move(value);
        }
        outcome->ended.notify_all();
        running->fetch_sub(1);
      }).detach();
    } catch (const std::system_error&) {
      running_->fetch_sub(1);
      return std::nullopt;
    }
    std::unique_lock<std::mutex> lock(outcome->mutex);
    outcome->ended.wait_for(lock, limit, [&] { return outcome->result.has_value(); });
    return std::move(outcome->result);
  }

  // Calls started and not yet ended.
  int Running() const { return running_->load(); }

 private:
  const int max_running_;
  std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace vestrant
