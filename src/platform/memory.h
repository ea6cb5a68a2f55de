#pragma once
// Memory figures of the machine, in whole megabytes (bytes / 1048576).

namespace vestrant::platform {

// Physical memory available to programs now.
long long FreePhysicalMemoryMb();

}  // namespace vestrant::platform
