#include "platform/thread_priority.h"

#include <windows.h>

namespace vestrant::platform {

bool LowerThisThreadPriority() {
  // Threads it starts begin at normal priority: each worker calls this itself.
  return ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL) != 0;
}

}  // namespace vestrant::platform
