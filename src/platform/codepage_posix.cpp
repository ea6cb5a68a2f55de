#include "platform/codepage.h"

namespace vestrant::platform {
bool NarrowIsUtf8() { return true; }
}  // namespace vestrant::platform
