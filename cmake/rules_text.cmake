# The rules written into the documents: racing-rules fills a document's
# source, where it writes {{name}}, with career/'s tables and amounts
# (doc/rules_text.h names them), so that no document types an amount and
# none is parsed. It runs on the machine that builds: a cross build makes
# its own for that machine first, from this tree, as a build of its own.
# racing_fill_rules(SOURCE OUTPUT [MINUS TEXT]) makes OUTPUT from SOURCE;
# TEXT is a negative number's sign in OUTPUT's language ("\\-" for troff).
include_guard(GLOBAL)

if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(racing_rules_build ${PROJECT_BINARY_DIR}/build-machine)
  set(racing_rules_tool ${racing_rules_build}/racing-rules)
  # The build machine's own compiler, as a plain build of this tree finds
  # it; only the tool is built there, and every build asks it whether the
  # rules changed.
  ExternalProject_Add(racing_rules_for_the_build_machine
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${racing_rules_build}
    PREFIX ${racing_rules_build}-steps
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DRACING_DESKTOP=OFF
               -DRACING_CHECKS= -DRACING_WERROR=${RACING_WERROR}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target racing-rules
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${racing_rules_tool}
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD OFF)
  set(racing_rules_depends racing_rules_for_the_build_machine ${racing_rules_tool})
else()
  add_library(racing_rules_text STATIC ${PROJECT_SOURCE_DIR}/doc/rules_text.cc)
  target_link_libraries(racing_rules_text PUBLIC racing_career PRIVATE racing_warnings)
  add_executable(racing-rules ${PROJECT_SOURCE_DIR}/doc/racing_rules.cc)
  target_link_libraries(racing-rules PRIVATE racing_rules_text racing_warnings)
  set(racing_rules_tool $<TARGET_FILE:racing-rules>)
  set(racing_rules_depends racing-rules)
  racing_add_test(rules_text_test ${PROJECT_SOURCE_DIR}/doc/rules_text_test.cc
                  racing_rules_text)
endif()

function(racing_fill_rules source output)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" MINUS "")
  set(minus)
  if(DEFINED arg_MINUS)
    set(minus --minus "${arg_MINUS}")
  endif()
  get_filename_component(name ${output} NAME)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${racing_rules_tool} ${minus} ${source} ${output}
    DEPENDS ${source} ${racing_rules_depends}
    COMMENT "Writing the rules into ${name}"
    VERBATIM)
endfunction()
