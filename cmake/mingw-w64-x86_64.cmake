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

# Qt and the other libraries of the programs, built once per machine outside the work tree
# (tools/windows/build-qt, tools/windows/build-libs): the newest complete tree of each in the
# cache folder, unless WD_WINDOWS_QT and WD_WINDOWS_LIBS name them.
if(DEFINED ENV{WD_WINDOWS_CACHE})
  set(wd_windows_cache $ENV{WD_WINDOWS_CACHE})
else()
  set(wd_windows_cache $ENV{HOME}/.cache/waterbook-windows)
endif()
foreach(kind qt libs)
  string(TOUPPER ${kind} upper)
  if(NOT WD_WINDOWS_${upper} OR NOT EXISTS ${WD_WINDOWS_${upper}}/.complete)
    file(GLOB marks ${wd_windows_cache}/${kind}-*-${triple}-*/.complete)
    if(marks)
      list(SORT marks)
      list(GET marks -1 mark)
      get_filename_component(found ${mark} DIRECTORY)
      set(WD_WINDOWS_${upper} ${found} CACHE PATH "The ${kind} tree of the Windows build" FORCE)
    endif()
  endif()
endforeach()
if(WD_WINDOWS_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${WD_WINDOWS_QT})
  list(APPEND CMAKE_PREFIX_PATH ${WD_WINDOWS_QT})
  # moc, rcc and uic are the build machine's own, of the same Qt version.
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
if(WD_WINDOWS_LIBS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${WD_WINDOWS_LIBS})
  set(ENV{PKG_CONFIG_LIBDIR} ${WD_WINDOWS_LIBS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Static libraries only (MinGW's zlib has both), and no switch back to DLLs on the link line.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_LINK_SEARCH_START_STATIC ON)
set(CMAKE_LINK_SEARCH_END_STATIC ON)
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
