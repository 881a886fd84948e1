# The page's rules, "Zasady", in Polish, made from the man page's tables and
# the sentences that state its amounts: those are the ones
# career/documents_test.cc checks against the tables the game plays by, so
# that no amount is typed twice. rules_html(MAN_PAGE OUT) sets OUT to the
# dialog's HTML; it fails where the man page no longer says what it reads.
function(man_table page heading out)
  string(FIND "${page}" ".SS ${heading}\n.TS\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the man page has no table under ${heading}")
  endif()
  string(SUBSTRING "${page}" ${at} -1 table)
  string(FIND "${table}" "\n.TE\n" end)
  string(SUBSTRING "${table}" 0 ${end} table)
  # Past the heading, .TS, the options line (';') and the format line ('.').
  string(REGEX MATCH "^[^\n]*\n[^\n]*\n[^\n]*\n[^\n]*\n" head "${table}")
  string(LENGTH "${head}" skip)
  string(SUBSTRING "${table}" ${skip} -1 rows)
  string(REGEX REPLACE " \\([^)]*\\)" "" rows "${rows}")
  string(STRIP "${rows}" rows)
  # A list of rows, each with its fields between bars.
  string(REPLACE ";" "|" rows "${rows}")
  string(REPLACE "\n" ";" rows "${rows}")
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# The numbers of the sentence PATTERN matches in the man page's prose.
function(man_numbers prose pattern out)
  string(REGEX MATCH "${pattern}" found "${prose}")
  if(NOT found)
    message(FATAL_ERROR "the man page no longer says: ${pattern}")
  endif()
  string(REGEX MATCHALL "[0-9]+" numbers "${found}")
  set(${out} ${numbers} PARENT_SCOPE)
endfunction()

function(rules_html man_page out)
  file(READ "${man_page}" page)
  string(REGEX REPLACE "[ \n]+" " " prose "${page}")
  set(zl " zł")
  man_table("${page}" Levels levels)
  set(html "<table><tr><th>poziom<th>fundusze")
  foreach(row IN LISTS levels)
    if(NOT row MATCHES "^([^|]*)\\|([^|]*)\\|([0-9]+) zl$")
      message(FATAL_ERROR "a level the page cannot read: ${row}")
    endif()
    set(name "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
    if(CMAKE_MATCH_1 STREQUAL "other")
      set(name "inny")
    endif()
    string(APPEND html "<tr><td>${name}<td>${CMAKE_MATCH_3}${zl}")
  endforeach()
  string(APPEND html "</table>")
  set(levels "${html}")

  man_table("${page}" Upgrades upgrades)
  set(html "<table><tr><th>ulepszenie<th>cena<th>wygrywa<th>drugie w")
  foreach(row IN LISTS upgrades)
    if(row MATCHES "^([0-9]+)\\|([^|]*)\\|([0-9]+) zl\\|wins race ([0-9])\\|second in race ([0-9])$")
      string(APPEND html "<tr><td>${CMAKE_MATCH_1} ${CMAKE_MATCH_2}<td>${CMAKE_MATCH_3}${zl}"
             "<td>wyścig ${CMAKE_MATCH_4}<td>wyścigu ${CMAKE_MATCH_5}")
    elseif(row MATCHES "^([0-9]+)\\|([^|]*)\\|\\|\\|$")
      string(APPEND html "<tr><td>${CMAKE_MATCH_1} ${CMAKE_MATCH_2}<td><td><td>")
    else()
      message(FATAL_ERROR "an upgrade the page cannot read: ${row}")
    endif()
  endforeach()
  string(APPEND html "</table>")
  set(upgrades "${html}")

  man_numbers("${prose}" "First place pays [0-9]+ zl, second [0-9]+ zl and third [0-9]+ zl\\." prizes)
  list(GET prizes 0 first)
  list(GET prizes 1 second)
  list(GET prizes 2 third)
  man_numbers("${prose}" "answers [0-9]+ to take part or [0-9]+ to stay away" answers)
  list(GET answers 0 take_part)
  list(GET answers 1 stay_away)
  man_numbers("${prose}" "The score is \\(level \\\\- 1\\) \\\\\\(mu [0-9]+ \\+ [0-9]+, plus [0-9]+ when" score)
  list(GET score 1 step)
  list(GET score 2 base)
  list(GET score 3 bonus)

  set(${out} "<h2 id=\"rules-title\">Zasady</h2>\
<p>Poziom trudności daje fundusze na start:</p>${levels}\
<p>Przed każdym z czterech wyścigów i przed mistrzostwami kupujesz jedno ulepszenie \
albo nic; kupione zostaje, a na które cię nie stać, nie jest sprzedane:</p>${upgrades}\
<p>Na trasie pierwszy jest samochód z ulepszeniem, które ją wygrywa; bez niego, z tym \
od drugiego miejsca, drugi; każdy inny trzeci. Pierwsze miejsce daje ${first}${zl}, drugie \
${second}${zl}, trzecie ${third}${zl}.</p>\
<p>Po czwartym wyścigu odpowiedź ${take_part} to start w mistrzostwach, ${stay_away} rezygnacja; wygrywa \
je tylko samochód ze wszystkimi czterema ulepszeniami.</p>\
<p>Wynik to (poziom − 1) × ${step} + ${base}, a za wygrane mistrzostwa ${bonus} więcej; \
fundusze i miejsca się nie liczą.</p>" PARENT_SCOPE)
endfunction()
