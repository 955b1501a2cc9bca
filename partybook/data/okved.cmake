# The list of kinds of activity (okved.txt beside this file, UTF-8, one item a line) is
# built into the program as the bytes of a generated source that defines
# partybook::okvedText() (partybook/core/okved_text.h).
#
# Used from a CMakeLists.txt:   include(<this file>)   partybook_okved_library()
# makes the static library `partybook_okved` (once) for the targets that use okvedItems().
# Run as a script (cmake -DINPUT=<okved.txt> -DOUTPUT=<file.cpp> -P <this file>) it writes
# that source.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
  file(WRITE "${OUTPUT}.new"
    "// Generated from okved.txt by okved.cmake; do not edit.\n"
    "#include \"partybook/core/okved_text.h\"\n\n"
    "namespace partybook {\nnamespace {\n\n"
    "const unsigned char kOkvedBytes[] = {\n    ${bytes}\n};\n\n"
    "}  // namespace\n\n"
    "std::string_view okvedText() {\n"
    "    return {reinterpret_cast<const char*>(kOkvedBytes), sizeof kOkvedBytes};\n"
    "}\n\n"
    "}  // namespace partybook\n")
  file(RENAME "${OUTPUT}.new" "${OUTPUT}")
  return()
endif()

function(partybook_okved_library)
  if(TARGET partybook_okved)
    return()
  endif()
  set(input "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/okved.txt")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/partybook_okved_text.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS "${input}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    COMMENT "Building the list of kinds of activity into the program"
    VERBATIM)
  add_library(partybook_okved STATIC "${output}")
  wd_warnings(partybook_okved)
  wd_headers(partybook_okved PRIVATE partybook/core)
endfunction()
