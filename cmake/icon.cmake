# The game's icon for what ships one: art/icon.svg.in in the game's colours
# (art/colours, each in racing_colour_NAME), written as racing_icon_svg, and
# racing_icon_png(), which renders it with Debian's rsvg-convert.
include_guard(GLOBAL)
include(${PROJECT_SOURCE_DIR}/web/template.cmake)
find_program(RACING_RSVG_CONVERT rsvg-convert REQUIRED)
set(racing_art ${PROJECT_SOURCE_DIR}/art)

set(markers "")
file(STRINGS ${racing_art}/colours lines REGEX "^[^#]")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([a-z]+) (#[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])$")
    message(FATAL_ERROR "art/colours: '${line}' is not NAME #rrggbb")
  endif()
  set(racing_colour_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  string(TOUPPER ${CMAKE_MATCH_1} marker)
  list(APPEND markers ${marker} racing_colour_${CMAKE_MATCH_1})
endforeach()

set(racing_icon_svg ${PROJECT_BINARY_DIR}/icon/${PROJECT_NAME}.svg)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${racing_art}/colours ${racing_art}/icon.svg.in)
file(READ ${racing_art}/icon.svg.in svg)
fill_template(${racing_art}/icon.svg.in "${svg}" svg ${markers})
# Written only when its text changes, so that a configure alone rebuilds nothing.
file(CONFIGURE OUTPUT ${racing_icon_svg} CONTENT "${svg}" @ONLY)

# racing_icon_png(OUT SIZE [MASKABLE]): a command that renders the icon as
# a square PNG of SIZE pixels into OUT; MASKABLE fills the whole square.
function(racing_icon_png out size)
  set(style "")
  set(depends ${racing_icon_svg})
  if(ARGN STREQUAL "MASKABLE")
    set(style --stylesheet ${racing_art}/maskable.css)
    list(APPEND depends ${racing_art}/maskable.css)
  elseif(ARGN)
    message(FATAL_ERROR "racing_icon_png: no option ${ARGN}")
  endif()
  get_filename_component(dir ${out} DIRECTORY)
  get_filename_component(name ${out} NAME)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${RACING_RSVG_CONVERT} --width ${size} --height ${size} ${style}
            --output ${out} ${racing_icon_svg}
    DEPENDS ${depends}
    COMMENT "Rendering ${name} at ${size} px"
    VERBATIM)
endfunction()
