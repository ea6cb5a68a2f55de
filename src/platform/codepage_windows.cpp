#include "platform/codepage.h"

namespace vestrant::platform {
// The manager's texts are in the ANSI code page of a Chinese Windows.
bool NarrowIsUtf8() { return false; }
}  // namespace vestrant::platform
