# Warnings are errors in our own code. Call wd_warnings(target) on every target we build.
function(wd_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Woverloaded-virtual -Wimplicit-fallthrough -Werror)
  # GCC 12 at -O2 and above reports overlapping copies inside std::string's own
  # concatenation ("text" + std::string), a false alarm that later releases no longer give.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()
