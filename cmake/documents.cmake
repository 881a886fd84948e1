# The players' documents, each in Polish with the English beside it, and
# the rules written into them from career/ (rules_text.cmake): on Windows
# the zip's READMEs; elsewhere the man pages, a pair for `cmake --install`
# and the .deb, whose SEE ALSO names the doc directory, and a pair for the
# tarball, which names the files beside bin/, and the tarball's READMEs.
# Expects racing_fill_rules (rules_text.cmake), RACING_RELEASE_DATE,
# GNUInstallDirs and, but on Windows,
# racing_changelog (debian_documents.cmake).

# Makes OUTPUT from the document SOURCE: its @VARIABLE@s configured, then
# its rules filled in. NEWLINE_STYLE and MINUS as configure_file and
# racing_fill_rules take them.
function(racing_document source output)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "NEWLINE_STYLE;MINUS" "")
  file(RELATIVE_PATH name ${PROJECT_BINARY_DIR} ${output})
  set(configured ${PROJECT_BINARY_DIR}/document-sources/${name})
  set(newlines)
  if(arg_NEWLINE_STYLE)
    set(newlines NEWLINE_STYLE ${arg_NEWLINE_STYLE})
  endif()
  configure_file(${source} ${configured} @ONLY ${newlines})
  set(minus)
  if(DEFINED arg_MINUS)
    set(minus MINUS ${arg_MINUS})
  endif()
  racing_fill_rules(${configured} ${output} ${minus})
endfunction()

if(WIN32)
  # As Notepad shows them: UTF-8 and CR LF. README.txt, which --help
  # names, is the Polish one.
  set(readmes ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/README-en.txt)
  racing_document(${PROJECT_SOURCE_DIR}/doc/README-windows.pl.txt
                  ${PROJECT_BINARY_DIR}/README.txt NEWLINE_STYLE CRLF)
  racing_document(${PROJECT_SOURCE_DIR}/doc/README-windows.txt
                  ${PROJECT_BINARY_DIR}/README-en.txt NEWLINE_STYLE CRLF)
  add_custom_target(racing_documents ALL DEPENDS ${readmes})
  install(FILES ${readmes} DESTINATION .)
  return()
endif()

# Each page names the version it documents, and the release notes and the
# licence where the package that holds it has them: in the doc directory
# where `cmake --install` puts them, or beside bin/ in a tarball.
# Each in the page's language, English first.
set(racing_man_documents_installed
    ".I ${CMAKE_INSTALL_FULL_DOCDIR}/changelog.gz\nand the licence in\n.IR ${CMAKE_INSTALL_FULL_DOCDIR}/copyright ."
    ".I ${CMAKE_INSTALL_FULL_DOCDIR}/changelog.gz\noraz licencja w pliku\n.IR ${CMAKE_INSTALL_FULL_DOCDIR}/copyright .")
set(racing_man_documents_tarball
    ".I NEWS\nand the licence in\n.I LICENSE\nbeside\n.I bin/\nin the tarball."
    ".I NEWS\noraz licencja w pliku\n.I LICENSE\nobok katalogu\n.I bin/\nw archiwum.")
set(racing_man_pages)
foreach(package IN ITEMS installed tarball)
  if(package STREQUAL "installed")
    set(directory ${PROJECT_BINARY_DIR}/doc)
    set(component COMPONENT debian)
  else()
    set(directory ${PROJECT_BINARY_DIR}/tarball)
    set(component COMPONENT tarball EXCLUDE_FROM_ALL)
  endif()
  # The English page where man looks first, the Polish where a Polish
  # locale has it look (man/pl/man6), each from its source in doc/.
  foreach(language IN ITEMS en pl)
    if(language STREQUAL "en")
      set(source racing-manager.6)
      set(where "")
      list(GET racing_man_documents_${package} 0 RACING_MAN_DOCUMENTS)
    else()
      set(source racing-manager.${language}.6)
      set(where ${language}/)
      list(GET racing_man_documents_${package} 1 RACING_MAN_DOCUMENTS)
    endif()
    set(page ${directory}/${where}racing-manager.6)
    racing_document(${PROJECT_SOURCE_DIR}/doc/${source} ${page} MINUS "\\-")
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${where}man6 ${component})
    list(APPEND racing_man_pages ${page})
  endforeach()
endforeach()

# gzip -9n: the smallest file, and no name or time in it, so that two
# builds of one source make the same package.
set(racing_gzipped)
foreach(document IN LISTS racing_man_pages racing_changelog)
  add_custom_command(
    OUTPUT ${document}.gz
    COMMAND gzip -9n --force --keep ${document}
    DEPENDS ${document}
    COMMENT "Compressing ${document}"
    VERBATIM)
  list(APPEND racing_gzipped ${document}.gz)
endforeach()
add_custom_target(racing_documents ALL DEPENDS ${racing_gzipped})

# The tarball's READMEs at its top, never installed into a prefix: what it
# is, how to run and check it; README in Polish, README.en in English.
configure_file(${PROJECT_SOURCE_DIR}/doc/README-linux.pl.txt
               ${PROJECT_BINARY_DIR}/tarball/README @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/doc/README-linux.txt
               ${PROJECT_BINARY_DIR}/tarball/README.en @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tarball/README ${PROJECT_BINARY_DIR}/tarball/README.en
        DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)
