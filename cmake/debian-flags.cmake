# The deb preset's flags. Debian's own first, hardening included, as
# dpkg-buildflags gives them to every package built here (the preset asks
# for all of its hardening); then what keeps the game off libstdc++,
# libgcc_s and libm, so that it needs the C library alone: it throws
# nothing, asks no type its name and runs one thread. (Debian's g++ links
# those libraries only as needed, so nothing else is asked of the linker.)
find_program(RACING_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${RACING_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE racing_dpkg_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(CMAKE_CXX_FLAGS_INIT
    "${racing_dpkg_CPPFLAGS} ${racing_dpkg_CXXFLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${racing_dpkg_LDFLAGS}")
