#pragma once
// What the system's narrow code page is, as far as splitting text goes.
namespace vestrant::platform {

// True when narrow texts are UTF-8 (Linux); false for the double-byte code
// page of a Chinese Windows (GBK).
bool NarrowIsUtf8();

}  // namespace vestrant::platform
