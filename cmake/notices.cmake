# What the game holds of other projects, and the notices each package
# carries for it. The game's link map, beside it, tells what the link took
# from outside the build tree; tools/notices matches each file to a
# component of cmake/components and writes their notices, and fails on a
# file that no component claims.
# ./play's release build needs no python3, and ships nothing.
find_program(RACING_PYTHON3 python3)
set(RACING_LINK_MAP ${PROJECT_BINARY_DIR}/racing-manager.link.map)
set(RACING_LINK_LAUNCHER "")
if(EMSCRIPTEN)
  # emcc passes no link map option on to wasm-ld: its --trace, each file
  # the link takes, kept by tools/notices from the link's output.
  target_link_options(racing-manager PRIVATE -Wl,--trace)
  set(RACING_LINK_LAUNCHER ${RACING_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/notices
      trace ${RACING_LINK_MAP})
else()
  target_link_options(racing-manager PRIVATE "LINKER:-Map=${RACING_LINK_MAP}")
endif()

# Writes the notices of the game's link, and of FILES written into a package
# as they are, to OUT: racing_notices(OUT [SHORT] [CRLF] [FILES...]).
function(racing_notices out)
  cmake_parse_arguments(PARSE_ARGV 1 notices "SHORT;CRLF" "" "")
  set(options "")
  if(notices_SHORT)
    list(APPEND options --short)
  endif()
  if(notices_CRLF)
    list(APPEND options --crlf)
  endif()
  get_filename_component(name ${out} NAME)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${RACING_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/notices notices
            ${options} "${PROJECT_NAME} ${PROJECT_VERSION}" ${out} ${RACING_LINK_MAP}
            ${notices_UNPARSED_ARGUMENTS}
    DEPENDS racing-manager ${PROJECT_SOURCE_DIR}/tools/notices
            ${PROJECT_SOURCE_DIR}/cmake/components
    COMMENT "Writing ${name}: the notices of what the game holds"
    VERBATIM)
endfunction()
