#pragma once
// Background work that must not take the processor from the game server.

namespace vestrant::platform {

// Lowers the calling thread's scheduling priority (nice 10; below normal on
// Windows). False when the system refused; the thread then runs on as it was.
bool LowerThisThreadPriority();

}  // namespace vestrant::platform
