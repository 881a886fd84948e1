# Run by CPack's External generator: the .deb of the build, made by
# tools/ship as the release's is, dated SOURCE_DATE_EPOCH where it is set
# and the release's day in NEWS.md where it is not.
set(racing_epoch $ENV{SOURCE_DATE_EPOCH})
if(NOT racing_epoch)
  execute_process(COMMAND date -u -d ${CPACK_RACING_RELEASE_DATE} +%s
                  OUTPUT_VARIABLE racing_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
file(MAKE_DIRECTORY ${CPACK_PACKAGE_DIRECTORY})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${racing_epoch}
          bash ${CPACK_RACING_SOURCE_DIR}/tools/ship deb ${CPACK_RACING_BUILD_DIR}
          ${CPACK_PACKAGE_DIRECTORY}
  COMMAND_ERROR_IS_FATAL ANY)
