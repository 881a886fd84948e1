# Cross-builds for another Linux machine: RACING_MACHINE names a line of
# linux-machines beside this file, which gives Debian's cross compiler (by its
# GNU triple), the C library of its static game and the qemu-user that runs
# what it builds. Sets RACING_DEB_ARCH, Debian's name for the machine, and
# RACING_MACHINE_LIBC, musl or glibc (cmake/musl.cmake reads it).
set(CMAKE_SYSTEM_NAME Linux)
# try_compile's projects read this file too, with the machine passed on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RACING_MACHINE)

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/linux-machines racing_machine_lines
     REGEX "^[a-z0-9]")
set(racing_machine_names)
foreach(line IN LISTS racing_machine_lines)
  separate_arguments(fields UNIX_COMMAND "${line}")
  list(GET fields 0 name)
  list(APPEND racing_machine_names ${name})
  if(name STREQUAL "${RACING_MACHINE}")
    list(GET fields 1 RACING_DEB_ARCH)
    list(GET fields 2 racing_triple)
    list(GET fields 3 RACING_MACHINE_LIBC)
    list(SUBLIST fields 4 -1 racing_qemu)
  endif()
endforeach()
if(NOT racing_triple)
  list(JOIN racing_machine_names ", " racing_machine_names)
  message(FATAL_ERROR "RACING_MACHINE is '${RACING_MACHINE}': set it to one of "
                      "${racing_machine_names} (cmake/linux-machines)")
endif()
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${racing_triple})

set(CMAKE_C_COMPILER ${racing_triple}-gcc)
set(CMAKE_CXX_COMPILER ${racing_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${racing_triple})
include(${CMAKE_CURRENT_LIST_DIR}/find-root.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR ${racing_qemu})
