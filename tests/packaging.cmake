# The packages, each made as tools/dist makes the release's (tools/ship)
# and looked into; CI checks the release's own files the same way. The
# tarball is the static release preset's, the .deb the deb preset's, each
# built beside this build; lintian judges the .deb where it is. Tools'
# checks: the packages are the same whichever build makes them.
if(WIN32 OR NOT "tools" IN_LIST RACING_CHECKS)
  return()
endif()
set(tarball_build ${CMAKE_BINARY_DIR}/tarball-package)
set(deb_build ${CMAKE_BINARY_DIR}/deb-package)
set(package_script ${CMAKE_CURRENT_SOURCE_DIR}/check_linux_packages.sh)
add_test(NAME package.tarball_make
         COMMAND bash ${package_script} make-tarball ${tarball_build} ${PROJECT_SOURCE_DIR})
add_test(NAME package.tarball
         COMMAND bash -c "exec bash \"$0\" tarball \"$1\"/packages/*.tar.gz \"$2\" \"$3\""
                 ${package_script} ${tarball_build} ${PROJECT_SOURCE_DIR}
                 ${CMAKE_CURRENT_SOURCE_DIR}/transcripts)
add_test(NAME package.deb_make
         COMMAND bash ${package_script} make-deb ${deb_build} ${PROJECT_SOURCE_DIR})
add_test(NAME package.deb
         COMMAND bash -c "exec bash \"$0\" deb \"$1\"/packages/*.deb \"$2\" \"$3\" \"$1\""
                 ${package_script} ${deb_build} ${PROJECT_SOURCE_DIR}
                 ${CMAKE_CURRENT_SOURCE_DIR}/transcripts)
add_test(NAME lintian.deb
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_lintian.sh
                 ${deb_build}/packages)
set_tests_properties(package.tarball_make PROPERTIES FIXTURES_SETUP tarball TIMEOUT 600)
set_tests_properties(package.tarball PROPERTIES FIXTURES_REQUIRED tarball)
set_tests_properties(package.deb_make PROPERTIES FIXTURES_SETUP deb TIMEOUT 600)
set_tests_properties(package.deb lintian.deb
                     PROPERTIES FIXTURES_REQUIRED deb)
set_tests_properties(lintian.deb PROPERTIES SKIP_RETURN_CODE 77)
