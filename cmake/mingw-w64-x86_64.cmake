# Cross build for 64-bit Windows with MinGW-w64 (Debian g++-mingw-w64-x86-64-posix: the
# POSIX thread model, which std::thread and std::mutex need). The executables link libgcc,
# libstdc++ and winpthread statically, so they run with no DLL beside them; Wine runs them
# here, for the tests as for their discovery by CTest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Unicode entry points of the Windows API (CreateFileW, ...) and no min/max macros.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)

# Wine through tools/windows/wine-run, which runs a program once more when Wine loses its own
# server under it (a fault of Wine's, not of the program).
find_program(WD_WINE NAMES wine64 wine)
if(WD_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/windows/wine-run)
endif()

# A header-only library of Debian (SimpleIni) serves every target system: its header alone is
# made visible to the cross compiler, not the rest of the build machine's /usr/include.
set(wd_portable_headers ${CMAKE_BINARY_DIR}/portable-headers)
if(NOT EXISTS ${wd_portable_headers}/SimpleIni.h AND EXISTS /usr/include/SimpleIni.h)
  file(MAKE_DIRECTORY ${wd_portable_headers})
  file(CREATE_LINK /usr/include/SimpleIni.h ${wd_portable_headers}/SimpleIni.h COPY_ON_ERROR SYMBOLIC)
endif()
set(CMAKE_CXX_FLAGS_INIT "-isystem ${wd_portable_headers}")

# GoogleTest is built from Debian's sources with this toolchain (cmake/windows/FindGTest.cmake).
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)
