# Shared part of the mingw-w64 toolchains; the including file sets
# VESTRANT_MINGW_TRIPLE and VESTRANT_MINGW_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VESTRANT_MINGW_PROCESSOR})

# The -posix variants: the win32-thread ones have no std::thread or std::mutex.
set(CMAKE_C_COMPILER ${VESTRANT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VESTRANT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VESTRANT_MINGW_TRIPLE}-windres)

# One self-contained executable: no libstdc++, libgcc or winpthread DLLs to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Libraries and headers only from the cross sysroot (and prefixes named on the
# command line, such as the static libcurl and GoogleTest built for it);
# programs from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VESTRANT_MINGW_TRIPLE})
# Those prefixes are roots of their own, so that plain find_library and
# find_path (zlib, minizip) look inside them too.
if(CMAKE_PREFIX_PATH)
  list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Tests and try_run go through Wine.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VESTRANT_WINE NAMES wine)
  if(VESTRANT_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VESTRANT_WINE})
  endif()
endif()
