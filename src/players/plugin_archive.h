#pragma once

#include <string_view>

namespace vestrant::players {

// The bytes of the companion plugin archive "[MC]Vestrant.jar", compiled in
// from the committed archive; valid for the life of the program.
std::string_view CompanionPluginArchive();

}  // namespace vestrant::players
