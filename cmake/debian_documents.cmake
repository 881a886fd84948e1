# The two files Debian wants in every package's doc directory, made from
# the project's own: `copyright` in the machine-readable format from
# LICENSE, and `changelog` in Debian's format (a native package's) from
# NEWS.md. Sets racing_copyright and racing_changelog to their paths.
# Expects racing_news (NEWS.md's text) and RACING_MAINTAINER.

set(racing_copyright ${PROJECT_BINARY_DIR}/debian/copyright)
set(racing_changelog ${PROJECT_BINARY_DIR}/debian/changelog)

# --- copyright: LICENSE's holder and its permission text, as one stanza.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE racing_licence)
if(NOT racing_licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) YEAR HOLDER\" line "
                      "followed by the licence's text")
endif()
set(racing_holder "${CMAKE_MATCH_1}")
# One space before every line; a blank line is a lone dot.
string(REGEX REPLACE "\n\n" "\n.\n" racing_terms "${CMAKE_MATCH_2}")
string(REGEX REPLACE "\n" "\n " racing_terms " ${racing_terms}")
file(CONFIGURE OUTPUT ${racing_copyright} @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: @PROJECT_NAME@

Files: *
Copyright: @racing_holder@
License: Expat
@racing_terms@
")

# --- changelog: each "## VERSION (YYYY-MM-DD)" entry of NEWS.md, its
# "- " items and their indented continuation lines as Debian's "  * " ones.
set(racing_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(racing_weekdays Sun Mon Tue Wed Thu Fri Sat)
# Sakamoto's method: the day of the week, 0 for Sunday.
set(racing_month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)

set(racing_entries "")
set(racing_rest "${racing_news}")
while(racing_rest MATCHES
      "\n## ([^ \n]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)\n(.*)$")
  set(version "${CMAKE_MATCH_1}")
  set(year "${CMAKE_MATCH_2}")
  set(month "${CMAKE_MATCH_3}")
  set(day "${CMAKE_MATCH_4}")
  set(body "${CMAKE_MATCH_5}")
  string(REGEX REPLACE "^0" "" month "${month}")
  string(REGEX REPLACE "^0" "" day "${day}")
  set(racing_rest "")
  string(FIND "${body}" "\n## " next)
  if(next GREATER_EQUAL 0)
    string(SUBSTRING "${body}" ${next} -1 racing_rest)
    string(SUBSTRING "${body}" 0 ${next} body)
  endif()
  string(STRIP "${body}" body)
  if(NOT body MATCHES "^- ")
    message(FATAL_ERROR "NEWS.md: the ${version} entry has no \"- \" item")
  endif()
  string(REGEX REPLACE "\n  " "\n    " body "\n${body}")
  string(REGEX REPLACE "\n- " "\n  * " body "${body}")
  string(SUBSTRING "${body}" 1 -1 body)

  math(EXPR index "${month} - 1")
  list(GET racing_months ${index} month_name)
  list(GET racing_month_offsets ${index} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday
       "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  list(GET racing_weekdays ${weekday} weekday_name)

  if(racing_entries)
    string(APPEND racing_entries "\n")
  endif()
  string(APPEND racing_entries
         "${PROJECT_NAME} (${version}) unstable; urgency=medium\n\n"
         "${body}\n\n"
         " -- ${RACING_MAINTAINER}  ${weekday_name}, ${day} ${month_name} "
         "${year} 00:00:00 +0000\n")
endwhile()
file(CONFIGURE OUTPUT ${racing_changelog} CONTENT "@racing_entries@" @ONLY)
