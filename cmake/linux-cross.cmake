# Cross-builds for another Linux machine: RACING_MACHINE names a line of
# linux-machines beside this file, which gives Debian's cross compiler (by
# its GNU triple), the C library of its static game and the qemu-user that
# runs what it builds; tools/machines reads it. Sets RACING_DEB_ARCH,
# Debian's name for the machine, and RACING_MACHINE_LIBC, where its musl
# comes from (cmake/musl.cmake reads it).
set(CMAKE_SYSTEM_NAME Linux)
# try_compile's projects read this file too, with the machine passed on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RACING_MACHINE)

# The machine's fields, tab-separated, from the table's one reader.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/machines --of "${RACING_MACHINE}"
                        debian triple libc qemu
                OUTPUT_VARIABLE racing_machine OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_VARIABLE racing_machine_error RESULT_VARIABLE racing_machine_status)
if(NOT racing_machine_status EQUAL 0)
  message(FATAL_ERROR "RACING_MACHINE is '${RACING_MACHINE}': ${racing_machine_error}")
endif()
string(REPLACE "\t" ";" racing_machine "${racing_machine}")
list(GET racing_machine 0 RACING_DEB_ARCH)
list(GET racing_machine 1 racing_triple)
list(GET racing_machine 2 RACING_MACHINE_LIBC)
list(GET racing_machine 3 racing_qemu)
separate_arguments(racing_qemu UNIX_COMMAND "${racing_qemu}")
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${racing_triple})

set(CMAKE_C_COMPILER ${racing_triple}-gcc)
set(CMAKE_CXX_COMPILER ${racing_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${racing_triple})
include(${CMAKE_CURRENT_LIST_DIR}/find-root.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR ${racing_qemu})
