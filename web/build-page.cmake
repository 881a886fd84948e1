# Makes one self-contained page: the template with the terminal, its fit
# addon, the styles, the game's module and the page's glue written into it.
#   cmake -DTEMPLATE=... -DXTERM_CSS=... -DPAGE_CSS=... -DXTERM_JS=...
#         -DFIT_JS=... -DGAME_JS=... -DPAGE_JS=... -DLICENCES=a;b
#         -DOUTPUT=... -P build-page.cmake
cmake_minimum_required(VERSION 3.25)

file(READ "${TEMPLATE}" page)

# A file goes in whole, but for its pointer to a source map, which would only
# send the browser's tools looking for a second file.
function(inline marker path)
  file(READ "${path}" text)
  string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "" text "${text}")
  string(TOLOWER "${text}" lower)
  foreach(closing "</script" "</style" "<!--")
    string(FIND "${lower}" "${closing}" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "${path} holds ${closing}, which would end its element early")
    endif()
  endforeach()
  string(FIND "${page}" "@${marker}@" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} has no @${marker}@")
  endif()
  string(REPLACE "@${marker}@" "${text}" page "${page}")
  set(page "${page}" PARENT_SCOPE)
endfunction()

# The terminal's licence asks for its notice in every copy.
set(licences "")
foreach(licence IN LISTS LICENCES)
  file(READ "${licence}" text)
  string(FIND "${text}" "--" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "${licence} holds --, which would end the comment")
  endif()
  string(APPEND licences "${text}\n")
endforeach()
string(STRIP "${licences}" licences)
string(REPLACE "@LICENCES@" "xterm.js and its fit addon are inside this page, under this licence:\n\n${licences}" page "${page}")

inline(XTERM_CSS "${XTERM_CSS}")
inline(PAGE_CSS "${PAGE_CSS}")
inline(XTERM_JS "${XTERM_JS}")
inline(FIT_JS "${FIT_JS}")
inline(GAME_JS "${GAME_JS}")
inline(PAGE_JS "${PAGE_JS}")

file(WRITE "${OUTPUT}.part" "${page}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
