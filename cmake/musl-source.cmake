# musl for a machine that Debian 12 has no musl-dev for, built from Debian's
# musl source package (tools/need-packages fetches it; `--source musl`
# names the newest fetched): unpacked by dpkg-source, as Debian unpacks it,
# and configured as its debian/rules configures it, with Debian's flags for
# the machine and all of their hardening, then built by the machine's cross
# GCC and installed into the build tree, once; a later configure finds it
# there. The C library alone: no shared library, no wrapper, no fts (which
# Debian adds and the game does not use). tools/notices takes what the
# game links of it for the source package's own, named by the directory,
# with the package's copyright.
# Sets RACING_MUSL_BUILT, the directory of its lib/ and include/.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/need-packages --source musl
                OUTPUT_VARIABLE racing_musl_dsc OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_VARIABLE racing_musl_why RESULT_VARIABLE racing_musl_status)
if(NOT racing_musl_status EQUAL 0)
  message(FATAL_ERROR "${racing_musl_why}")
endif()
get_filename_component(racing_musl_name ${racing_musl_dsc} NAME)
string(REGEX REPLACE "[.]dsc$" "" racing_musl_name ${racing_musl_name})
set(racing_musl_tree ${CMAKE_BINARY_DIR}/debian-source/${racing_musl_name})
set(RACING_MUSL_BUILT ${racing_musl_tree}/built)

# Runs COMMAND in DIRECTORY, a step of the build, and fails with the end of
# what it said where it fails.
function(racing_musl_step what directory)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${directory}
                  OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE_RECURSE ${RACING_MUSL_BUILT})
    string(LENGTH "${said}" length)
    if(length GREATER 4000)
      math(EXPR length "${length} - 4000")
      string(SUBSTRING "${said}" ${length} -1 said)
    endif()
    message(FATAL_ERROR "${said}\nBuilding ${racing_musl_name}: its ${what} failed (above)")
  endif()
endfunction()

if(NOT EXISTS ${RACING_MUSL_BUILT}/lib/libc.a)
  message(STATUS "Building ${racing_musl_name}, Debian's source package, for ${racing_triple}")
  file(REMOVE_RECURSE ${racing_musl_tree})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/debian-source)
  racing_musl_step(unpacking ${CMAKE_BINARY_DIR}/debian-source
                   dpkg-source -x ${racing_musl_dsc} ${racing_musl_tree})
  # Debian's CFLAGS for the machine, its build directory mapped away.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${RACING_DEB_ARCH}
                          DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CFLAGS
                  WORKING_DIRECTORY ${racing_musl_tree}
                  OUTPUT_VARIABLE racing_musl_cflags OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  racing_musl_step(configure ${racing_musl_tree}
                   ./configure --target=${racing_triple} --prefix=${RACING_MUSL_BUILT}
                   --disable-shared --disable-wrapper CROSS_COMPILE=${racing_triple}-
                   CC=${racing_triple}-gcc "CFLAGS=${racing_musl_cflags}")
  include(ProcessorCount)
  ProcessorCount(racing_jobs)
  if(racing_jobs EQUAL 0)
    set(racing_jobs 1)
  endif()
  racing_musl_step(build ${racing_musl_tree}
                   ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS
                   make -j${racing_jobs} install)
endif()
