# The release: tools/dist builds every file a player or a packager downloads
# from this source tree, each in a build of its own under this build's
# directory, and puts them with their SHA256SUMS in build/dist.
add_custom_target(dist ALL
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/dist ${PROJECT_SOURCE_DIR}/build/dist
          ${PROJECT_BINARY_DIR} ${PROJECT_VERSION}
  USES_TERMINAL
  VERBATIM)
