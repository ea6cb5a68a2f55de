#pragma once
// Handing a file or a web address to the desktop: the user's editor or browser.
#include <string>

namespace vestrant::platform {

// Opens the file for editing in the program the system has for it. Returns
// whether that program could be started; it is not waited for.
bool OpenFileInEditor(const std::string& path);
// Opens a folder in the system's file manager; as above.
bool OpenFolder(const std::string& path);
// Opens a web address (http or https only) in the user's browser; as above.
bool OpenUrl(const std::string& url);

}  // namespace vestrant::platform
