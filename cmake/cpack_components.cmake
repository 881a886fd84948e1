# Read by cpack once per package it makes: the .deb takes what
# `cmake --install` installs, the tarball the game, its page and its own
# documents alone.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${CPACK_RACING_BUILD_DIR};racing-manager;game;/"
      "${CPACK_RACING_BUILD_DIR};racing-manager;tarball;/")
endif()
# The .deb is tools/ship's alone, as the release's is.
if(CPACK_GENERATOR STREQUAL "DEB")
  message(FATAL_ERROR "tools/ship makes the .deb: cpack -G External")
endif()
