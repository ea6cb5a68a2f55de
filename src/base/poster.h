#pragma once
// Worker threads never touch the window: they post closures to the GUI
// thread, which runs them in the order they were posted.
#include <functional>

namespace vestrant {

class Poster {
 public:
  virtual ~Poster() = default;
  // Safe from any thread.
  virtual void Post(std::function<void()> task) = 0;
};

}  // namespace vestrant
