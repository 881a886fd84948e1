# Makes one self-contained page: the template with the styles and one
# script, the game's module and the page's glue (its scripts PAGE_JS, a
# list, joined in turn), written into it, and the
# page's policy naming each by its hash; the names of the files beside it
# that a host serves, the game's colours (#rrggbb, as art/colours states
# them), the rules' HTML (web/rules.html as the build fills it), and the
# most the page may weigh.
#   cmake -DTEMPLATE=... -DPAGE_CSS=... -DGAME_JS=... -DPAGE_JS=... -DTERSER=...
#         -DRULES=... -DMANIFEST=... -DWORKER=... -DICON=... -DGREEN=... -DWHITE=...
#         -DMAX_BYTES=... -DOUTPUT=... [-DNOTICES=...]
#         -P build-page.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/template.cmake)

file(READ "${TEMPLATE}" page)

# Reads PATH, fails where its text would end its element early.
function(read_inlined path out)
  file(READ "${path}" text)
  string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "" text "${text}")
  string(TOLOWER "${text}" lower)
  foreach(closing "</script" "</style" "<!--")
    string(FIND "${lower}" "${closing}" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "${path} holds ${closing}, which would end its element early")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Our own styles go in without their comments and the white space that only
# the source needs: line ends and indentation, and the spaces beside the
# punctuation of rules and declarations. They hold no string.
function(squeezed_styles text out)
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
  string(REGEX REPLACE "[ \n]+" " " text "${text}")
  string(REGEX REPLACE " ?([{};,>]) ?" "\\1" text "${text}")
  string(REPLACE ": " ":" text "${text}")
  string(REPLACE ";}" "}" text "${text}")
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A policy's 'sha256-...' source for TEXT: its digest in base64.
function(csp_hash text out)
  string(SHA256 hex "${text}")
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  set(encoded "")
  # Ten groups of three bytes make four characters each; the last two
  # bytes make three and a pad.
  foreach(start RANGE 0 60 6)
    if(start LESS 60)
      string(SUBSTRING "${hex}" ${start} 6 group)
      math(EXPR bits "0x${group}")
      set(shifts 18 12 6 0)
    else()
      string(SUBSTRING "${hex}" 60 4 group)
      math(EXPR bits "0x${group} << 2")
      set(shifts 12 6 0)
    endif()
    foreach(shift IN LISTS shifts)
      math(EXPR index "(${bits} >> ${shift}) & 63")
      string(SUBSTRING "${alphabet}" ${index} 1 character)
      string(APPEND encoded "${character}")
    endforeach()
  endforeach()
  set(${out} "'sha256-${encoded}='" PARENT_SCOPE)
endfunction()

read_inlined("${PAGE_CSS}" style)
squeezed_styles("${style}" style)
# The game's colours into the styles' custom properties, before their hash.
fill_template("${PAGE_CSS}" "${style}" style GREEN GREEN WHITE WHITE)
read_inlined("${GAME_JS}" game)
# The glue: its scripts joined in turn into one function, each in a scope
# of its own, and made small by Debian's terser (its local names
# shortened, its comments and white space gone).
set(glue "(() => {\n'use strict';\n")
foreach(path IN LISTS PAGE_JS)
  file(READ "${path}" part)
  string(APPEND glue "${part}\n")
endforeach()
file(WRITE "${OUTPUT}.glue.js" "${glue}})();\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${TERSER} ${OUTPUT}.glue.js
                        --compress --mangle --ecma 2022 --output ${OUTPUT}.js
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE "${OUTPUT}.glue.js")
read_inlined("${OUTPUT}.js" glue)
file(REMOVE "${OUTPUT}.js")
string(STRIP "${game}" game)
set(script "${game}\n${glue}")

file(READ "${RULES}" rules)
string(STRIP "${rules}" rules)
csp_hash("${script}" script_hash)
csp_hash("${style}" style_hash)
# The scripts and styles last, so that no marker is looked for in them.
fill_template("${TEMPLATE}" "${page}" page RULES rules SCRIPT_HASH script_hash
              STYLE_HASH style_hash MANIFEST MANIFEST WORKER WORKER ICON ICON GREEN GREEN
              STYLE style SCRIPT script)

# The notices of what the page holds of emscripten, as a comment at its end,
# where a comment is kept and the charset stays in the first bytes.
if(NOTICES)
  file(READ "${NOTICES}" notices)
  string(FIND "${notices}" "--" dashes)
  if(NOT dashes EQUAL -1)
    message(FATAL_ERROR "${NOTICES} holds --, which no comment may")
  endif()
  string(APPEND page "<!--\n${notices}-->\n")
endif()
file(WRITE "${OUTPUT}.part" "${page}")
file(SIZE "${OUTPUT}.part" size)
if(size GREATER MAX_BYTES)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "${OUTPUT} would be ${size} bytes, more than the ${MAX_BYTES} it may be")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
