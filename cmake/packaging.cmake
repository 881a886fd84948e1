# What `cmake --install` puts where, and the packages CPack makes of it:
# a .tar.gz on Linux, a .deb (tools/ship's) where the game goes to games/
# as Debian's do, and a .zip on Windows. Every package carries the licence.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/notices.cmake)

set(RACING_MAINTAINER "racing-manager developers <maintainers@racing-manager.invalid>"
    CACHE STRING "The .deb's Maintainer: the project, not a person")

# NEWS.md's newest entry, "## VERSION (YYYY-MM-DD)", dates the release and
# must name the version project() gives, so that one number is everywhere
# (a build that is no release adds its label to it, never to NEWS.md).
file(READ ${PROJECT_SOURCE_DIR}/NEWS.md racing_news)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT racing_news MATCHES "\n## ([^ \n]+) \\(([0-9]+)-([0-9]+)-([0-9]+)\\)\n")
  message(FATAL_ERROR "NEWS.md: no entry headed \"## VERSION (YYYY-MM-DD)\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL CMAKE_PROJECT_VERSION)
  message(FATAL_ERROR "NEWS.md's newest entry is ${CMAKE_MATCH_1}, "
                      "but the project is ${CMAKE_PROJECT_VERSION}")
endif()
set(RACING_RELEASE_DATE "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")

# LICENSE's "Copyright (c) YEAR HOLDER" and the terms below it, for the
# documents and resources that name them.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE racing_licence)
if(NOT racing_licence MATCHES "\nCopyright \\(c\\) (([0-9]+) ([^\n]+))\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) YEAR HOLDER\" line "
                      "followed by the licence's text")
endif()
set(racing_holder "${CMAKE_MATCH_1}")
set(racing_holder_name "${CMAKE_MATCH_3}")
set(racing_licence_terms "${CMAKE_MATCH_4}")

# The icon, rendered by rsvg-convert (cmake/icon.cmake), is the .exe's and
# the desktop's, whose packages python3 writes the notices of; the game as
# ./play builds it needs neither.
option(RACING_DESKTOP
       "Install a desktop entry, AppStream metainfo and icons with the game (needs rsvg-convert)"
       ON)
if(WIN32 OR RACING_DESKTOP)
  find_program(RACING_PYTHON3 python3 REQUIRED)
endif()

if(WIN32)
  # A Windows player unpacks the zip and finds the game, how to play it and
  # the licence, in files Notepad shows as they are meant.
  install(TARGETS racing-manager RUNTIME DESTINATION .)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_resources.cmake)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE
                 ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  # And the notices of what the .exe holds of MinGW-w64 and GCC.
  set(RACING_NOTICES ${PROJECT_BINARY_DIR}/NOTICES.txt)
  racing_notices(${RACING_NOTICES} CRLF)
  add_custom_target(racing_notices ALL DEPENDS ${RACING_NOTICES})
  install(FILES ${PROJECT_BINARY_DIR}/LICENSE.txt ${RACING_NOTICES} DESTINATION .)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/debian_documents.cmake)

  # The game; then what Debian wants beside it in the package's doc
  # directory, which the man page names (documents.cmake). A packager's
  # `cmake --install` with DESTDIR gets both, laid out as in the .deb.
  install(TARGETS racing-manager RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT game)
  install(FILES ${racing_copyright} ${racing_changelog}.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian)
  # The tarball's own documents at its top, never installed into a prefix:
  # what changed, the licence; its README is documents.cmake's.
  configure_file(${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_BINARY_DIR}/tarball/NEWS
                 COPYONLY)
  install(FILES ${PROJECT_BINARY_DIR}/tarball/NEWS ${PROJECT_SOURCE_DIR}/LICENSE
          DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)
  # The notices of what the game holds of the C library and the compiler's
  # runtime, where a python3 writes them: the tarball's NOTICES, and the
  # .deb's copyright with a paragraph for the game.
  if(RACING_PYTHON3)
    set(RACING_NOTICES ${PROJECT_BINARY_DIR}/tarball/NOTICES)
    racing_notices(${RACING_NOTICES})
    string(REGEX REPLACE "^/+" "" racing_packaged_game
           "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/racing-manager")
    add_custom_command(
      OUTPUT ${racing_copyright}
      COMMAND ${RACING_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/notices dep5
              ${racing_copyright_project} ${racing_copyright}
              ${racing_packaged_game} ${RACING_LINK_MAP}
      DEPENDS racing-manager ${racing_copyright_project}
              ${PROJECT_SOURCE_DIR}/tools/notices ${PROJECT_SOURCE_DIR}/cmake/components
      COMMENT "Writing the .deb's copyright: the game's and what it holds"
      VERBATIM)
    add_custom_target(racing_notices ALL
                      DEPENDS ${RACING_NOTICES} ${racing_copyright})
    install(FILES ${RACING_NOTICES}
            DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)
  else()
    configure_file(${racing_copyright_project} ${racing_copyright} COPYONLY)
  endif()
endif()

# The man page and the players' READMEs, with the rules written into them.
include(${CMAKE_CURRENT_LIST_DIR}/documents.cmake)

set(CPACK_PACKAGE_NAME racing-manager)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "racing-manager")
set(CPACK_PACKAGE_CONTACT "${RACING_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "text-mode racing-team manager game, in Polish")
# Debian shows these lines as they are: each stays within 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A game for one player, played line by line in a terminal, with its\n"
       "texts in Polish written in plain ASCII. Pick a difficulty level, buy\n"
       "one car upgrade before each of four races, earn prize money by the\n"
       "place your driver takes, and end with a championship and a score.\n"
       "Replies can be scripted: the same replies always play the same game.")
set(CPACK_STRIP_FILES ON)
if(RACING_DESKTOP AND NOT WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/desktop.cmake)
endif()
# Packages land in the build tree, never in the directory cpack runs from.
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  # The .deb needs the game in games/, as Debian's games are; a build that
  # installs it anywhere else makes the tarball alone. tools/ship makes it,
  # as it makes the release's, run by CPack's External generator.
  set(CPACK_GENERATOR TGZ)
  if(CMAKE_INSTALL_BINDIR STREQUAL "games")
    list(APPEND CPACK_GENERATOR External)
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ship-deb.cmake)
    set(CPACK_RACING_SOURCE_DIR ${PROJECT_SOURCE_DIR})
    set(CPACK_RACING_RELEASE_DATE ${RACING_RELEASE_DATE})
  endif()
  # The machine the .deb is for: the host's, or DEB_HOST_ARCH's in a cross
  # build, as dpkg-architecture tells.
  execute_process(COMMAND dpkg-architecture -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE racing_deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
  # The package's control file, to which tools/ship adds Depends and
  # Installed-Size once it has the stripped game.
  string(REGEX REPLACE "\n" "\n " racing_deb_description
         "${CPACK_PACKAGE_DESCRIPTION}")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/debian/control @ONLY CONTENT
"Package: ${CPACK_PACKAGE_NAME}
Version: ${PROJECT_VERSION}
Architecture: ${racing_deb_arch}
Maintainer: ${RACING_MAINTAINER}
Section: games
Priority: optional
Description: ${CPACK_PACKAGE_DESCRIPTION_SUMMARY}
 ${racing_deb_description}
")
  # Which components go into which package: read by cpack per generator.
  set(CPACK_RACING_BUILD_DIR ${PROJECT_BINARY_DIR})
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_components.cmake)
endif()

include(CPack)
