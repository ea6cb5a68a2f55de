#include "base/clock.h"

#include <chrono>
#include <thread>

namespace vestrant {
namespace {
class RealClock final : public Clock {
 public:
  std::int64_t NowMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void SleepMs(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};
}  // namespace

std::int64_t Clock::WallSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

Clock& SystemClock() {
  static RealClock clock;
  return clock;
}

}  // namespace vestrant
