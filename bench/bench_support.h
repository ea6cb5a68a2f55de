#pragma once
// Small pieces shared by the benchmark drivers.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "base/poster.h"
#include "base/recording_ui.h"

namespace vestrant::bench {

// A Ui that remembers what it is told and answers every box with OK.
class NullUi : public RecordingUi {};

// A figure of /proc/self/status in kB ("VmRSS:", "VmHWM:" …); -1 when missing.
inline long ProcStatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
  }
  return -1;
}

// Runs posted closures on a thread of its own, standing in for the GUI thread,
// and keeps the longest a closure took and the longest the queue grew.
class ThreadPoster : public Poster {
 public:
  ThreadPoster() : thread_([this] { Run(); }) {}
  ~ThreadPoster() override {
    {
      std::lock_guard<std::mutex> l(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  void Post(std::function<void()> task) override {
    {
      std::lock_guard<std::mutex> l(m_);
      tasks_.push_back(std::move(task));
      longest_queue_ = std::max(longest_queue_, tasks_.size());
    }
    cv_.notify_one();
  }
  double LongestMs() {
    std::lock_guard<std::mutex> l(m_);
    return longest_ms_;
  }
  std::size_t LongestQueue() {
    std::lock_guard<std::mutex> l(m_);
    return longest_queue_;
  }
  // Returns once everything posted so far has run.
  void Flush() {
    std::promise<void> done;
    std::future<void> ran = done.get_future();
    Post([&done] { done.set_value(); });
    ran.wait();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
      cv_.wait(l, [this] { return stop_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      l.unlock();
      const auto started = std::chrono::steady_clock::now();
      task();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      l.lock();
      longest_ms_ = std::max(longest_ms_, ms);
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  bool stop_ = false;
  double longest_ms_ = 0;
  std::size_t longest_queue_ = 0;
  std::thread thread_;
};

// Watches a byte stream for the test server's "Flood done: N bytes in M ms"
// and its start-up line, across chunk boundaries.
class FloodWatch {
 public:
  void Feed(std::string_view chunk) {
    std::lock_guard<std::mutex> l(m_);
    tail_.append(chunk);
    if (!started_ && tail_.find("Done (") != std::string::npos) started_ = true;
    auto at = tail_.find("Flood done: ");
    if (at != std::string::npos) {
      auto end = tail_.find(" ms", at);
      if (end != std::string::npos) {
        long long bytes = 0, ms = 0;
        if (std::sscanf(tail_.c_str() + at, "Flood done: %lld bytes in %lld ms", &bytes, &ms) == 2) {
          bytes_ = bytes;
          ms_ = ms;
          done_ = true;
        }
      }
    }
    if (tail_.size() > 400) tail_.erase(0, tail_.size() - 400);
    cv_.notify_all();
  }
  bool WaitStarted(int seconds) {
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, std::chrono::seconds(seconds), [this] { return started_; });
  }
  bool WaitDone(int seconds) {
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, std::chrono::seconds(seconds), [this] { return done_; });
  }
  bool Done() {
    std::lock_guard<std::mutex> l(m_);
    return done_;
  }
  long long Ms() {
    std::lock_guard<std::mutex> l(m_);
    return ms_;
  }
  long long Bytes() {
    std::lock_guard<std::mutex> l(m_);
    return bytes_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::string tail_;
  bool started_ = false;
  bool done_ = false;
  long long bytes_ = 0, ms_ = 0;
};

}  // namespace vestrant::bench
