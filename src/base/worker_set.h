#pragma once
// Worker threads that end by themselves: started on demand, joined once
// they are done (never waited for while they still run), all joined at the end.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vestrant {

class WorkerSet {
 public:
  WorkerSet() = default;
  ~WorkerSet() { JoinAll(); }
  WorkerSet(const WorkerSet&) = delete;
  WorkerSet& operator=(const WorkerSet&) = delete;

  // Starts `body` on a thread of its own; threads that have finished are
  // joined first, so the set does not grow.
  void Spawn(std::function<void()> body);
  // Joins the threads that have finished.
  void ReapFinished();
  // Waits for every thread. Safe while a thread itself spawns.
  void JoinAll();
  bool AllDone();

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex mutex_;
  std::vector<Worker> workers_;
};

}  // namespace vestrant
