# What `cmake --install` puts where, and the packages CPack makes of it:
# a .deb and a .tar.gz on Linux, a .zip on Windows.
include(GNUInstallDirs)

if(WIN32)
  # A Windows player unpacks the zip and finds the game and how to play it.
  install(TARGETS racing-manager RUNTIME DESTINATION .)
  configure_file(${PROJECT_SOURCE_DIR}/doc/README-windows.txt
                 ${PROJECT_BINARY_DIR}/README.txt NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
else()
  install(TARGETS racing-manager RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/doc/racing-manager.6
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

set(CPACK_PACKAGE_NAME racing-manager)
set(CPACK_PACKAGE_VENDOR "racing-manager")
set(CPACK_PACKAGE_CONTACT "racing-manager maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "text-mode racing-team manager game, in Polish")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Pick a difficulty level, buy one car upgrade before each of four "
       "races, earn prize money by place, and end with a championship and a "
       "score.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  if(NOT RACING_STATIC)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
endif()

include(CPack)
