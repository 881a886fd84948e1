# The Windows game's own tests under Wine: what it imports, its resources,
# and the game at a console of its own (Wine's, in a pseudo-terminal), as a
# player in a window sees it.
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
  return()
endif()

add_test(NAME imports.only_system_dlls_and_starts_no_program
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_imports.sh
                 ${CMAKE_OBJDUMP} $<TARGET_FILE:racing-manager>)

add_test(NAME resources.version_icon_and_manifest
         COMMAND ${RACING_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/check_windows_resources.py
                 ${CMAKE_RC_COMPILER} $<TARGET_FILE:racing-manager>
                 ${PROJECT_SOURCE_DIR}/tools/icon ${PROJECT_VERSION}
                 ${PROJECT_DESCRIPTION} ${PROJECT_SOURCE_DIR}/LICENSE)

racing_script_cases(windows_console_cases
                    ${CMAKE_CURRENT_SOURCE_DIR}/check_windows_console.sh)
foreach(case IN LISTS windows_console_cases)
  add_test(NAME console.${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_windows_console.sh
                   --launcher ${CMAKE_CROSSCOMPILING_EMULATOR} --wine ${case}
                   $<TARGET_FILE:racing-manager>
                   ${CMAKE_CURRENT_SOURCE_DIR}/transcripts)
  set_tests_properties(console.${case} PROPERTIES TIMEOUT 300
                       ${racing_emulated_test_properties})
endforeach()

add_test(NAME command_line.answers_without_a_game
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_command_line.sh
                 --crlf --launcher ${CMAKE_CROSSCOMPILING_EMULATOR}
                 $<TARGET_FILE:racing-manager> ${PROJECT_VERSION}
                 ${CMAKE_CURRENT_SOURCE_DIR}/transcripts)
set_tests_properties(command_line.answers_without_a_game
                     PROPERTIES ${racing_emulated_test_properties})
