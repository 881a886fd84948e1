# The world around the game's streams on POSIX: signals, job control,
# terminals that go away, non-blocking and limited streams, colours. The C
# library answers here, so glibc's build and musl's each run them.
if(WIN32 OR NOT "terminal" IN_LIST RACING_CHECKS)
  return()
endif()

add_test(NAME colours.set_and_reset
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_terminal_colours.sh
                 ${texts_option} ${transcripts}/won_level1.in ${game_command})

# Every case in bash; in dash and zsh, where installed, the cases where
# the shell's own ways matter (the script's list for each). One test a case
# and shell, each with its own tmux server, so that they run side by side;
# the bounds some hold the game to (250 ms, a second) are its own wait and
# more, which a busy machine still meets, so none runs alone.
racing_script_cases(job_control_cases ${CMAKE_CURRENT_SOURCE_DIR}/check_job_control.sh)
foreach(shell_case IN LISTS job_control_cases)
  string(REPLACE "." ";" shell_and_case ${shell_case})
  list(GET shell_and_case 0 shell)
  list(GET shell_and_case 1 case_name)
  add_test(NAME job_control.${shell_case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_job_control.sh
                   ${texts_option} ${shell} ${case_name} ${transcripts} ${game_command})
  set_tests_properties(job_control.${shell_case} PROPERTIES TIMEOUT 900
                       SKIP_RETURN_CODE 77)
endforeach()

racing_script_cases(stream_conditions
                    ${CMAKE_CURRENT_SOURCE_DIR}/check_stream_conditions.sh)
if(RACING_SANITIZE)
  # The sanitizers' run-time needs more stack than the game; the paused
  # rounds, a minute of them, are the same code as without them.
  list(REMOVE_ITEM stream_conditions small-stack paused-after-term paused-after-int
              paused-after-quit)
endif()
foreach(condition IN LISTS stream_conditions)
  add_test(NAME streams.${condition}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_stream_conditions.sh
                   ${texts_option} ${condition} ${transcripts} ${game_command})
  # A case whose prerequisite is missing here (pid-1: root and PID
  # namespaces) says SKIP and what it needs.
  set_tests_properties(streams.${condition} PROPERTIES TIMEOUT 300
                       SKIP_RETURN_CODE 77)
endforeach()
