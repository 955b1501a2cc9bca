# Helpers that let each folder own its sources without editing a shared list, and that give
# each target the headers of the layers it uses and no others.

# wd_sources(VAR dir...) collects the .cpp files of the given folders (not recursive),
# leaving out tests and fuzz targets. A concept that the operating systems serve differently
# has one header and two implementation files, NAME_posix.cpp and NAME_windows.cpp: only the
# one of the system built for is taken.
function(wd_sources var)
  if(WIN32)
    set(other_system "_posix\\.cpp$")
  else()
    set(other_system "_windows\\.cpp$")
  endif()
  set(all "")
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(FILTER found EXCLUDE REGEX "${other_system}")
    list(APPEND all ${found})
  endforeach()
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# wd_headers(TARGET SCOPE FOLDER...) lets TARGET (and, with PUBLIC or INTERFACE, the targets
# that link it) include the headers of the given folders of the repository, named from the
# repository root as everywhere: #include "waterbook/core/site_tree.h". A header of any
# other folder is not found. Each folder has an include root of its own in the build tree,
# holding nothing but a link to the folder.
function(wd_headers target scope)
  foreach(folder IN LISTS ARGN)
    string(REPLACE "/" "_" root_name ${folder})
    set(root ${PROJECT_BINARY_DIR}/include/${root_name})
    if(NOT IS_SYMLINK ${root}/${folder})
      get_filename_component(parent ${root}/${folder} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} RESULT failed SYMBOLIC)
      if(failed)
        # A system that refuses symbolic links (Windows without the right to make them)
        # builds from the repository root, without the check.
        set(root ${PROJECT_SOURCE_DIR})
      endif()
    endif()
    target_include_directories(${target} ${scope} ${root})
  endforeach()
endfunction()

# wd_library(NAME FOLDER [EXCLUDE FILE...]) makes a static library of the sources of FOLDER
# (beside the calling CMakeLists.txt) but the excluded ones, whose users may include the
# folder's headers.
function(wd_library name folder)
  cmake_parse_arguments(L "" "" "EXCLUDE" ${ARGN})
  wd_sources(sources ${folder})
  foreach(file IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${file})
  endforeach()
  add_library(${name} STATIC ${sources})
  wd_warnings(${name})
  file(RELATIVE_PATH base ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  wd_headers(${name} PUBLIC ${base}/${folder})
endfunction()

# wd_test(NAME SOURCES... LIBS ...) builds one GoogleTest executable and registers its
# tests with CTest. Tests run from a fresh temporary folder of their own. A test includes
# the headers of its own folder and of the libraries it links.
#
# WINDOWS_SKIP "reason" leaves the test out of the Windows build, for a test that needs what
# only POSIX systems have (fork, signals, permission bits); the reason is printed when
# configuring.
#
# SHARES "resource" names something outside the test's own folder that its tests change (the
# user's registry, say): CTest runs no two tests naming the same resource at once.
function(wd_test name)
  cmake_parse_arguments(T "" "WINDOWS_SKIP;SHARES" "SOURCES;LIBS;LABELS" ${ARGN})
  if(WIN32 AND T_WINDOWS_SKIP)
    message(STATUS "Not built for Windows: ${name} (${T_WINDOWS_SKIP})")
    add_custom_target(${name})  # an empty stand-in, for the dependencies named on it
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  wd_warnings(${name})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  wd_headers(${name} PRIVATE ${folder})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    WD_SOURCE_DIR="${PROJECT_SOURCE_DIR}" WD_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(WIN32 AND TARGET Qt6::QOffscreenIntegrationPlugin)
    # A static Qt links only the Windows platform by default; the tests run offscreen.
    qt_import_plugins(${name} INCLUDE Qt6::QOffscreenIntegrationPlugin)
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  set(shared_resource "")
  if(T_SHARES)
    set(shared_resource RESOURCE_LOCK "${T_SHARES}")
  endif()
  if(WIN32)
    # A dialog that nobody answers under Wine would otherwise hold the run for CTest's 25 minutes.
    list(APPEND shared_resource TIMEOUT 180)
  endif()
  # Qt tests run on the offscreen platform; the leak checker ignores what the font
  # libraries keep for the life of the process.
  # Each property takes one value: a list given to the discovered tests would reach them
  # as its first item only, so the second variable comes as a modification.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${shared_resource}
               ENVIRONMENT_MODIFICATION
               "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
endfunction()
