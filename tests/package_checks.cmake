# The packages, each made as tools/dist makes the release's (tools/ship)
# and looked into; CI checks the release's own files the same way. The
# tarball is the static release preset's, the .deb the deb preset's, each
# built beside this build; lintian judges the .deb where it is. Tools'
# checks: the packages are the same whichever build makes them.
if(WIN32 OR NOT "tools" IN_LIST RACING_CHECKS)
  return()
endif()
set(package_script ${CMAKE_CURRENT_SOURCE_DIR}/check_linux_packages.sh)
# Each package made in a build of its own, a fixture for the checks below.
foreach(package IN ITEMS tarball deb)
  set(${package}_build ${CMAKE_BINARY_DIR}/${package}-package)
  add_test(NAME package.${package}_make
           COMMAND bash ${package_script} make-${package} ${${package}_build} ${PROJECT_SOURCE_DIR})
  set_tests_properties(package.${package}_make PROPERTIES FIXTURES_SETUP ${package} TIMEOUT 600)
endforeach()
add_test(NAME package.tarball
         COMMAND bash -c "exec bash \"$0\" tarball \"$1\"/packages/*.tar.gz \"$2\" \"$3\""
                 ${package_script} ${tarball_build} ${PROJECT_SOURCE_DIR}
                 ${transcripts})
add_test(NAME package.deb
         COMMAND bash -c "exec bash \"$0\" deb \"$1\"/packages/*.deb \"$2\" \"$3\" \"$1\""
                 ${package_script} ${deb_build} ${PROJECT_SOURCE_DIR}
                 ${transcripts})
add_test(NAME lintian.deb
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_lintian.sh
                 ${deb_build}/packages)
# The .deb's game: Debian's hardening, and what Debian 12's flags lack.
add_test(NAME package.deb_hardened
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_hardening.sh ${deb_build} readelf nm)
set_tests_properties(package.tarball PROPERTIES FIXTURES_REQUIRED tarball TIMEOUT 300)
set_tests_properties(package.deb lintian.deb package.deb_hardened
                     PROPERTIES FIXTURES_REQUIRED deb TIMEOUT 300)
set_tests_properties(lintian.deb PROPERTIES SKIP_RETURN_CODE 77)
