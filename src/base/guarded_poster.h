#pragma once
// Posts closures that run only while their owner lives. The owner holds one
// and revokes it as it goes (at the latest when the guard itself goes); a
// closure still queued then is dropped, so it never reaches a dead owner.
// Its worker threads ask Alive() to know when to give up.
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include "base/poster.h"

namespace vestrant {

class GuardedPoster {
 public:
  // Without a poster a closure runs at once, on the caller's thread.
  explicit GuardedPoster(Poster* poster) : poster_(poster) {}
  explicit GuardedPoster(Poster& poster) : poster_(&poster) {}
  ~GuardedPoster() { Revoke(); }
  GuardedPoster(const GuardedPoster&) = delete;
  GuardedPoster& operator=(const GuardedPoster&) = delete;

  // Safe from any thread.
  void Post(std::function<void()> fn) const {
    if (!poster_) {
      if (Alive()) fn();
      return;
    }
    poster_->Post([alive = alive_, fn = std::move(fn)] {
      if (alive->load()) fn();
    });
  }
  // From now on nothing posted runs, whether queued already or posted later.
  void Revoke() { alive_->store(false); }
  bool Alive() const { return alive_->load(); }

 private:
  Poster* poster_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace vestrant
