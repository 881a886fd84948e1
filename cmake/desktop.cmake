# What a desktop makes of the installed game (component desktop): a menu
# entry that opens it in a terminal, AppStream metainfo for software centres,
# its releases taken from NEWS.md, and its icon in the hicolor theme, the SVG
# and PNGs of it at the sizes menus ask for (cmake/icon.cmake). Expects
# racing_news, racing_holder, CPACK_PACKAGE_DESCRIPTION and
# RACING_DESCRIPTION_PL.

# AppStream's reverse-DNS name, of the project's own address.
set(racing_appstream_id invalid.racing_manager.racing_manager)
set(racing_desktop_file ${PROJECT_BINARY_DIR}/desktop/${PROJECT_NAME}.desktop)
set(racing_metainfo ${PROJECT_BINARY_DIR}/desktop/${racing_appstream_id}.metainfo.xml)
set(racing_icon_sizes 16 22 24 32 48 64 128 256)
# A menu's summary starts with a capital, Debian's does not.
string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 0 1 first)
string(TOUPPER "${first}" first)
string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 1 -1 rest)
set(racing_summary "${first}${rest}")
# The same in Polish, the game's language: its name, the page's title, and
# the description, whose summary is RACING_DESCRIPTION_PL.
file(STRINGS ${PROJECT_SOURCE_DIR}/web/page.html racing_name_pl REGEX "^<title>[^<]+</title>$"
     ENCODING UTF-8)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/page.html)
if(NOT racing_name_pl MATCHES "^<title>([^<;]+)</title>$")
  message(FATAL_ERROR "web/page.html has no <title> line to name the game in Polish")
endif()
set(racing_name_pl "${CMAKE_MATCH_1}")
string(CONCAT racing_description_pl
       "Gra dla jednego gracza, rozgrywana wiersz po wierszu w terminalu, "
       "z tekstami po polsku pisanymi zwykłym ASCII. Wybierz poziom "
       "trudności, przed każdym z czterech wyścigów kup jedno ulepszenie "
       "samochodu, zarabiaj nagrody za miejsca zajęte przez kierowcę, a na "
       "koniec weź udział w mistrzostwach i zobacz swój wynik. Odpowiedzi "
       "można podawać ze skryptu: te same odpowiedzi zawsze dają tę samą grę.")

file(CONFIGURE OUTPUT ${racing_desktop_file} @ONLY CONTENT
"[Desktop Entry]
Type=Application
Name=Racing Manager
Name[pl]=${racing_name_pl}
GenericName=Racing team manager
GenericName[pl]=Menedżer zespołu wyścigowego
Comment=${racing_summary}
Comment[pl]=${RACING_DESCRIPTION_PL}
Exec=${CMAKE_INSTALL_FULL_BINDIR}/${PROJECT_NAME}
Icon=${PROJECT_NAME}
Terminal=true
Categories=Game;StrategyGame;
Keywords=racing;cars;manager;text;
Keywords[pl]=wyścigi;samochody;menedżer;tekstowa;
")

# Each NEWS.md entry a release; its items as a list, their text as XML's.
include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)
set(racing_releases "")
math(EXPR last "${racing_news_count} - 1")
foreach(n RANGE ${last})
  set(entry racing_news_${n})
  string(REPLACE "&" "&amp;" items "${${entry}_body}")
  string(REPLACE "<" "&lt;" items "${items}")
  string(REPLACE ">" "&gt;" items "${items}")
  string(REPLACE "`" "" items "${items}")
  string(REPLACE "\n  " " " items "${items}")
  string(REGEX REPLACE "(^|\n)- ([^\n]*)" "\\1          <li>\\2</li>" items "${items}")
  string(REGEX REPLACE "^0*([0-9][0-9])$" "\\1" month "0${${entry}_month}")
  string(REGEX REPLACE "^0*([0-9][0-9])$" "\\1" day "0${${entry}_day}")
  string(APPEND racing_releases
"    <release version=\"${${entry}_version}\" date=\"${${entry}_year}-${month}-${day}\">
      <description>
        <ul>
${items}
        </ul>
      </description>
    </release>
")
endforeach()
string(REPLACE "\n" " " racing_appstream_description "${CPACK_PACKAGE_DESCRIPTION}")
file(CONFIGURE OUTPUT ${racing_metainfo} @ONLY CONTENT
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<component type=\"console-application\">
  <id>${racing_appstream_id}</id>
  <metadata_license>MIT</metadata_license>
  <project_license>MIT</project_license>
  <name>Racing Manager</name>
  <name xml:lang=\"pl\">${racing_name_pl}</name>
  <summary>${racing_summary}</summary>
  <summary xml:lang=\"pl\">${RACING_DESCRIPTION_PL}</summary>
  <description>
    <p>${racing_appstream_description}</p>
    <p xml:lang=\"pl\">${racing_description_pl}</p>
  </description>
  <developer_name>${racing_holder_name}</developer_name>
  <categories>
    <category>Game</category>
    <category>StrategyGame</category>
  </categories>
  <launchable type=\"desktop-id\">${PROJECT_NAME}.desktop</launchable>
  <provides>
    <binary>${PROJECT_NAME}</binary>
  </provides>
  <content_rating type=\"oars-1.1\"/>
  <releases>
${racing_releases}  </releases>
</component>
")

include(${CMAKE_CURRENT_LIST_DIR}/icon.cmake)
set(racing_icon_dir ${PROJECT_BINARY_DIR}/desktop/icons)
set(racing_icons)
foreach(size IN LISTS racing_icon_sizes)
  set(icon ${racing_icon_dir}/${size}x${size}/apps/${PROJECT_NAME}.png)
  racing_icon_png(${icon} ${size})
  list(APPEND racing_icons ${icon})
endforeach()
file(COPY ${racing_icon_svg} DESTINATION ${racing_icon_dir}/scalable/apps)
add_custom_target(racing_icons ALL DEPENDS ${racing_icons})

install(FILES ${racing_desktop_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT desktop)
install(FILES ${racing_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT desktop)
install(DIRECTORY ${racing_icon_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        COMPONENT desktop)
