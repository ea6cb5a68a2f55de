# Helpers shared by the main build and the fuzz build.
get_filename_component(VESTRANT_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# Which of the *_posix / *_windows files this build compiles.
if(WIN32)
  set(VESTRANT_PLATFORM_SUFFIX windows)
else()
  set(VESTRANT_PLATFORM_SUFFIX posix)
endif()

# vestrant_pick_system_files(<var> <file>...): the files, less the other
# system's `*_posix.cpp` / `*_windows.cpp` (and their `*_test.cpp`).
function(vestrant_pick_system_files out)
  set(kept)
  foreach(f IN LISTS ARGN)
    if(f MATCHES "_(posix|windows)(_test)?\\.cpp$" AND NOT f MATCHES "_${VESTRANT_PLATFORM_SUFFIX}(_test)?\\.cpp$")
      continue()
    endif()
    list(APPEND kept "${f}")
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# vestrant_system_sources(<var> <dir>...): the .cpp files of these folders
# for this system.
function(vestrant_system_sources out)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND all ${srcs})
  endforeach()
  vestrant_pick_system_files(all ${all})
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# vestrant_with_subfolders(<var> <dir>): <dir> and the folders directly in it
# (the feature folders of src/app).
function(vestrant_with_subfolders out dir)
  set(dirs "${dir}")
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${dir}/*")
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}")
      list(APPEND dirs "${child}")
    endif()
  endforeach()
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# vestrant_include_root(<target> <dir>): `src/<dir>` reachable from <target>
# and from what links it as "<dir>/…", and nothing else of src/. Each target
# gets a folder of its own holding one link to its source folder, so a file
# sees the headers of its own layer and of the layers it links, and an
# include of a layer above it is not found.
function(vestrant_include_root target dir)
  set(root "${CMAKE_BINARY_DIR}/include_roots/${target}")
  get_filename_component(parent "${root}/${dir}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT IS_SYMLINK "${root}/${dir}")
    file(CREATE_LINK "${VESTRANT_SOURCE_ROOT}/src/${dir}" "${root}/${dir}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
