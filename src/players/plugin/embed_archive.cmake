# Turns the committed plugin archive into a C++ source holding its bytes.
#   cmake -DINPUT=<archive> -DOUTPUT=<source.cpp> -P embed_archive.cmake
# Runs with CMake alone, so cross builds need no host tool.

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
if(digits EQUAL 0)
  message(FATAL_ERROR "The plugin archive ${INPUT} is empty")
endif()
math(EXPR size "${digits} / 2")

# Sixteen bytes a line, then each byte as a literal.
string(REGEX REPLACE "(................................)" "\\1\n    " hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")

file(WRITE "${OUTPUT}" "// Generated from the committed plugin archive (${size} bytes); do not edit.
#include \"players/plugin_archive.h\"

namespace vestrant::players {
namespace {

constexpr unsigned char kArchive[${size}] = {
    ${bytes}
};

}  // namespace

std::string_view CompanionPluginArchive() {
  return {reinterpret_cast<const char*>(kArchive), sizeof kArchive};
}

}  // namespace vestrant::players
")
