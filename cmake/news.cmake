# NEWS.md's entries, newest first, for the documents made from them: each
# "## VERSION (YYYY-MM-DD)" and its "- " items, whose further lines are
# indented by two spaces. Sets racing_news_count and, for each entry N from
# 0, racing_news_N_version, _year, _month, _day (without leading zeros) and
# _body (its items, stripped). Expects racing_news, NEWS.md's text.
set(racing_news_count 0)
set(racing_rest "${racing_news}")
while(racing_rest MATCHES
      "\n## ([^ \n]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)\n(.*)$")
  set(entry racing_news_${racing_news_count})
  set(${entry}_version "${CMAKE_MATCH_1}")
  set(${entry}_year "${CMAKE_MATCH_2}")
  set(month "${CMAKE_MATCH_3}")
  set(day "${CMAKE_MATCH_4}")
  set(body "${CMAKE_MATCH_5}")
  string(REGEX REPLACE "^0" "" ${entry}_month "${month}")
  string(REGEX REPLACE "^0" "" ${entry}_day "${day}")
  set(racing_rest "")
  string(FIND "${body}" "\n## " next)
  if(next GREATER_EQUAL 0)
    string(SUBSTRING "${body}" ${next} -1 racing_rest)
    string(SUBSTRING "${body}" 0 ${next} body)
  endif()
  string(STRIP "${body}" ${entry}_body)
  if(NOT ${entry}_body MATCHES "^- ")
    message(FATAL_ERROR "NEWS.md: the ${${entry}_version} entry has no \"- \" item")
  endif()
  math(EXPR racing_news_count "${racing_news_count} + 1")
endwhile()
