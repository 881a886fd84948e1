# The deb preset's flags for Debian's arm64, cross-built.
include(${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu.cmake)
set(ENV{DEB_HOST_ARCH} arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-flags.cmake)
