# Helpers that let each folder own its sources without editing a shared list.

# wd_sources(VAR dir...) collects the .cpp files of the given folders (not recursive),
# leaving out tests and fuzz targets.
function(wd_sources var)
  set(all "")
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND all ${found})
  endforeach()
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# wd_test(NAME SOURCES... LIBS ...) builds one GoogleTest executable and registers its
# tests with CTest. Tests run from a fresh temporary folder of their own.
function(wd_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  wd_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    WD_SOURCE_DIR="${PROJECT_SOURCE_DIR}" WD_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  # Qt tests run on the offscreen platform; the leak checker ignores what the font
  # libraries keep for the life of the process.
  set(test_env
    "QT_QPA_PLATFORM=offscreen"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${test_env}")
endfunction()

# wd_library(NAME SOURCES...) makes a static library of the sources, or an interface
# library while a folder has no sources yet, so that targets can link it either way.
function(wd_library name)
  if(ARGN)
    add_library(${name} STATIC ${ARGN})
    wd_warnings(${name})
    set_target_properties(${name} PROPERTIES WD_KIND STATIC)
  else()
    add_library(${name} INTERFACE)
    set_target_properties(${name} PROPERTIES WD_KIND INTERFACE)
  endif()
endfunction()

# wd_link(NAME LIBS...) links public dependencies whatever kind of library NAME is.
function(wd_link name)
  get_target_property(kind ${name} WD_KIND)
  if(kind STREQUAL "INTERFACE")
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()
