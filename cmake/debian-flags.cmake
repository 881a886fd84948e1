# The deb preset's flags. Debian's own, hardening included, as
# dpkg-buildflags gives them to every package built here (the preset asks
# for all of its hardening); with RACING_NO_CXX_RUNTIME the game then needs
# the C library alone. (Debian's g++ links libstdc++, libgcc_s and libm
# only as needed, so nothing else is asked of the linker.) Where
# RACING_MACHINE names a line of linux-machines, the package is for that
# machine, cross-built, with Debian's flags for it.
if(RACING_MACHINE)
  include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
  set(ENV{DEB_HOST_ARCH} ${RACING_DEB_ARCH})
endif()
find_program(RACING_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${RACING_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE racing_dpkg_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(CMAKE_CXX_FLAGS_INIT "${racing_dpkg_CPPFLAGS} ${racing_dpkg_CXXFLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${racing_dpkg_LDFLAGS}")
