#include "base/worker_set.h"

namespace vestrant {

void WorkerSet::Spawn(std::function<void()> body) {
  ReapFinished();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([body = std::move(body), done] {
    body();
    done->store(true);
  });
  std::lock_guard<std::mutex> lock(mutex_);
  workers_.push_back(Worker{std::move(thread), std::move(done)});
}

void WorkerSet::ReapFinished() {
  std::vector<Worker> finished;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->done->load()) {
        finished.push_back(std::move(*it));
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (Worker& w : finished) w.thread.join();
}

void WorkerSet::JoinAll() {
  for (;;) {
    std::vector<Worker> workers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      workers.swap(workers_);
    }
    if (workers.empty()) return;
    for (Worker& w : workers) w.thread.join();
  }
}

bool WorkerSet::AllDone() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Worker& w : workers_) {
    if (!w.done->load()) return false;
  }
  return true;
}

}  // namespace vestrant
