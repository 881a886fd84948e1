# Fills a template's @NAME@ markers: fill_template(PATH TEXT OUT NAME
# VARIABLE ...) sets OUT to TEXT, the template PATH holds, with each NAME's
# marker replaced by the value of VARIABLE (named, since a value may hold
# the semicolons of a list), in turn, and fails where TEXT lacks one of them.
function(fill_template path text out)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs marker variable)
    string(FIND "${text}" "@${marker}@" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${path} has no @${marker}@")
    endif()
    string(REPLACE "@${marker}@" "${${variable}}" text "${text}")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
