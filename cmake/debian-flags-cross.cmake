# The deb preset's flags for another machine, cross-built: RACING_MACHINE
# names it, as for linux-cross.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(ENV{DEB_HOST_ARCH} ${RACING_DEB_ARCH})
include(${CMAKE_CURRENT_LIST_DIR}/debian-flags.cmake)
