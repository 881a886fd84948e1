# The deb preset's flags. Debian's own, hardening included, as
# dpkg-buildflags gives them to every package built here (the preset asks
# for all of its hardening), with what Debian 12's dpkg-buildflags lacks of
# Debian 13's: stack-clash protection, and control-flow protection on amd64.
# With RACING_NO_CXX_RUNTIME the game then needs the C library alone.
# (Debian's g++ links libstdc++, libgcc_s and libm only as needed, so
# nothing else is asked of the linker.) Where RACING_MACHINE names a line of
# linux-machines, the package is for that machine, cross-built, with
# Debian's flags for it.
if(RACING_MACHINE)
  include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
  set(ENV{DEB_HOST_ARCH} ${RACING_DEB_ARCH})
endif()
find_program(RACING_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
execute_process(COMMAND dpkg-architecture -qDEB_HOST_ARCH
                OUTPUT_VARIABLE racing_deb_host OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(ENV{DEB_CXXFLAGS_MAINT_APPEND} "-fstack-clash-protection")
if(racing_deb_host STREQUAL "amd64")
  set(ENV{DEB_CXXFLAGS_MAINT_APPEND} "$ENV{DEB_CXXFLAGS_MAINT_APPEND} -fcf-protection")
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${RACING_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE racing_dpkg_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(CMAKE_CXX_FLAGS_INIT "${racing_dpkg_CPPFLAGS} ${racing_dpkg_CXXFLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${racing_dpkg_LDFLAGS}")
