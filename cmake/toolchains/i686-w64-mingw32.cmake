# 32-bit Windows with Debian's mingw-w64 cross compilers.
set(VESTRANT_MINGW_TRIPLE i686-w64-mingw32)
set(VESTRANT_MINGW_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
