# Builds the static game on musl, position-independent (static-pie, so that
# it gets address-space randomisation): clang, libc++'s headers and nothing
# of a C++ library's compiled code (the game uses none of it: the presets set
# RACING_NO_CXX_RUNTIME), Debian's musl-dev for the C library and the
# machine's GCC runtime (libgcc) for what the compiler calls.
# For x86-64, the host: no cross build, every end-to-end test applies. Where
# RACING_MACHINE names a line of linux-machines, for that machine, with
# musl-dev of its Debian architecture (multiarch) and Debian's cross
# binutils and GCC; a machine whose line says glibc keeps the cross
# compiler's own C library.
if(RACING_MACHINE)
  include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
else()
  set(RACING_DEB_ARCH amd64)
  set(RACING_MACHINE_LIBC musl)
  set(racing_triple x86_64-linux-gnu)
endif()

if(RACING_MACHINE_LIBC STREQUAL "musl")
  # Debian's multiarch directory of musl for the architecture, as dpkg names
  # it: i386-linux-musl, arm-linux-musleabihf.
  execute_process(COMMAND dpkg-architecture -amusl-linux-${RACING_DEB_ARCH}
                          -qDEB_HOST_MULTIARCH
                  OUTPUT_VARIABLE racing_musl_target
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  COMMAND_ERROR_IS_FATAL ANY)
  set(racing_musl_lib /usr/lib/${racing_musl_target})
  if(NOT EXISTS ${racing_musl_lib}/libc.a)
    message(FATAL_ERROR "No ${racing_musl_lib}/libc.a: tools/need-packages "
                        "musl linux installs musl-dev:${RACING_DEB_ARCH}")
  endif()
  set(CMAKE_C_COMPILER clang)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_C_COMPILER_TARGET ${racing_musl_target})
  set(CMAKE_CXX_COMPILER_TARGET ${racing_musl_target})

  execute_process(COMMAND clang -print-resource-dir
                  OUTPUT_VARIABLE racing_clang_resources
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  # libgcc of the machine's Debian GCC: clang's own builtins are packaged
  # for x86 alone.
  execute_process(COMMAND ${racing_triple}-gcc -print-libgcc-file-name
                  OUTPUT_VARIABLE racing_libgcc
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  find_program(racing_ld ${racing_triple}-ld REQUIRED)
  set(racing_musl_includes
      "-nostdinc -isystem /usr/include/${racing_musl_target} -isystem ${racing_clang_resources}/include")
  set(CMAKE_C_FLAGS_INIT "-fPIE ${racing_musl_includes}")
  set(CMAKE_CXX_FLAGS_INIT
      "-fPIE -nostdinc++ -isystem /usr/include/c++/v1 ${racing_musl_includes}")
  # musl's start files of a static-pie (rcrt1.o relocates the program
  # itself) around the objects, its libc.a and libgcc after the libraries;
  # the machine's GNU ld links them. No RELRO segment: musl protects none in
  # a static program, and where pages may be 64 KiB (aarch64, ppc64le) its
  # alignment would only pad the file by up to that much.
  set(CMAKE_EXE_LINKER_FLAGS_INIT
      "-static-pie -nostdlib --ld-path=${racing_ld} -Wl,-z,norelro -Wno-unused-command-line-argument ${racing_musl_lib}/rcrt1.o ${racing_musl_lib}/crti.o")
  # One group: libgcc's division by zero on 32-bit ARM raises a signal
  # through libc.
  set(racing_musl_tail
      "-Wl,--start-group ${racing_musl_lib}/libc.a ${racing_libgcc} -Wl,--end-group ${racing_musl_lib}/crtn.o")
  set(CMAKE_C_STANDARD_LIBRARIES "${racing_musl_tail}")
  set(CMAKE_CXX_STANDARD_LIBRARIES "${racing_musl_tail}")

  # The machine's GNU binutils, as every other Linux build has its own: with
  # LLVM's on the PATH CMake would take those for clang, and the release
  # would depend on whether they are installed.
  foreach(tool ar ranlib strip objcopy objdump readelf nm)
    string(TOUPPER ${tool} variable)
    find_program(CMAKE_${variable} ${racing_triple}-${tool} REQUIRED)
  endforeach()

  set(CMAKE_FIND_ROOT_PATH ${racing_musl_lib})
  include(${CMAKE_CURRENT_LIST_DIR}/find-root.cmake)
endif()
