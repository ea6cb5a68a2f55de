#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace vestrant::platform {

bool LowerThisThreadPriority() {
  // On Linux the nice value belongs to the thread, and threads it starts inherit it.
  const id_t self = static_cast<id_t>(::gettid());
  return ::setpriority(PRIO_PROCESS, self, 10) == 0;
}

}  // namespace vestrant::platform
