# The two files Debian wants in every package's doc directory, made from
# the project's own: `copyright` in the machine-readable format from
# LICENSE, and `changelog` in Debian's format (a native package's) from
# NEWS.md. Sets racing_copyright and racing_changelog to their paths.
# Expects racing_news (NEWS.md's text), racing_holder, racing_licence_terms
# and RACING_MAINTAINER.

set(racing_copyright ${PROJECT_BINARY_DIR}/debian/copyright)
# The project's own paragraphs; packaging.cmake adds the game's, with what
# it holds of other projects, once it is linked.
set(racing_copyright_project ${PROJECT_BINARY_DIR}/debian/copyright.project)
set(racing_changelog ${PROJECT_BINARY_DIR}/debian/changelog)

# --- copyright: LICENSE's holder and its permission text, as one stanza.
# One space before every line; a blank line is a lone dot.
string(REGEX REPLACE "\n\n" "\n.\n" racing_terms "${racing_licence_terms}")
string(REGEX REPLACE "\n" "\n " racing_terms " ${racing_terms}")
file(CONFIGURE OUTPUT ${racing_copyright_project} @ONLY CONTENT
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

include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)
set(racing_entries "")
math(EXPR last "${racing_news_count} - 1")
foreach(n RANGE ${last})
  set(entry racing_news_${n})
  set(year ${${entry}_year})
  set(month ${${entry}_month})
  set(day ${${entry}_day})
  string(REGEX REPLACE "\n  " "\n    " body "\n${${entry}_body}")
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
         "${PROJECT_NAME} (${${entry}_version}) unstable; urgency=medium\n\n"
         "${body}\n\n"
         " -- ${RACING_MAINTAINER}  ${weekday_name}, ${day} ${month_name} "
         "${year} 00:00:00 +0000\n")
endforeach()
file(CONFIGURE OUTPUT ${racing_changelog} CONTENT "@racing_entries@" @ONLY)
