# The Windows game's own tests under Wine: its zip, what it imports, its
# resources, and the game at a console of its own (Wine's, in a
# pseudo-terminal), as a player in a window sees it.
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
  return()
endif()

add_test(NAME windows_zip.plays_and_holds_the_licence
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_windows_zip.sh
                 ${CMAKE_BINARY_DIR} ${transcripts} ${PROJECT_SOURCE_DIR}
                 ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(windows_zip.plays_and_holds_the_licence PROPERTIES TIMEOUT 300
                     ${game_properties})

add_test(NAME imports.only_system_dlls_and_starts_no_program
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_imports.sh
                 ${CMAKE_OBJDUMP} $<TARGET_FILE:racing-manager>)

add_test(NAME resources.version_icon_and_manifest
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/check_windows_resources.py
                 ${CMAKE_RC_COMPILER} $<TARGET_FILE:racing-manager>
                 ${racing_art}/colours ${PROJECT_VERSION}
                 ${PROJECT_DESCRIPTION} ${RACING_DESCRIPTION_PL} ${PROJECT_SOURCE_DIR}/LICENSE)

racing_script_cases(windows_console_cases
                    ${CMAKE_CURRENT_SOURCE_DIR}/check_windows_console.sh)
foreach(case IN LISTS windows_console_cases)
  add_test(NAME console.${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_windows_console.sh
                   --wine ${texts_option} ${case} ${transcripts} ${game_command})
  set_tests_properties(console.${case} PROPERTIES TIMEOUT 300
                       ${game_properties})
endforeach()

# Each of those cases fails loudly, with a repro: line, when the game does
# not play: racing-texts.exe, asked for no text, stands in for it.
add_test(NAME planted.console_every_case_fails_with_a_repro
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_planted_failure.sh
                 --wine ${texts_option} ${transcripts}
                 ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:racing-texts>)
set_tests_properties(planted.console_every_case_fails_with_a_repro PROPERTIES TIMEOUT 900
                     ${game_properties})
