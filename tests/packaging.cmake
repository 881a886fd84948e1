# The packages, each made as its users make it and looked into. The .deb is
# the deb preset's, built beside this build; lintian judges it where it is
# installed.
if(NOT WIN32)
  set(deb_build ${CMAKE_BINARY_DIR}/deb-package)
  set(package_script ${CMAKE_CURRENT_SOURCE_DIR}/check_linux_packages.sh)
  add_test(NAME package.tarball
           COMMAND bash ${package_script} tarball ${CMAKE_BINARY_DIR}
                   ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/transcripts)
  add_test(NAME package.deb_make
           COMMAND bash ${package_script} make-deb ${deb_build} ${PROJECT_SOURCE_DIR})
  add_test(NAME package.deb
           COMMAND bash ${package_script} deb ${deb_build} ${PROJECT_SOURCE_DIR}
                   ${CMAKE_CURRENT_SOURCE_DIR}/transcripts)
  add_test(NAME lintian.deb
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_lintian.sh
                   ${deb_build}/packages)
  set_tests_properties(package.deb_make PROPERTIES FIXTURES_SETUP deb TIMEOUT 600)
  set_tests_properties(package.deb lintian.deb
                       PROPERTIES FIXTURES_REQUIRED deb)
  set_tests_properties(lintian.deb PROPERTIES SKIP_RETURN_CODE 77)
endif()
