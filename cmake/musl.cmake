# Builds the static game on musl, position-independent (static-pie, so that
# it gets address-space randomisation), hardened as Debian hardens its
# packages' code: with the machine's Debian GCC, libc++'s headers and
# nothing of a C++ library's compiled code (the game uses none of it: the
# presets set RACING_NO_CXX_RUNTIME), musl for the C library and the GCC's
# runtime (libgcc) for what the compiler calls.
# For x86-64, the host: no cross build, every end-to-end test applies. Where
# RACING_MACHINE names a line of linux-machines, for that machine, with
# Debian's cross GCC and binutils. The machine's line says where its musl
# comes from: musl, Debian's musl-dev of that architecture (multiarch);
# musl-source, where Debian has no such package, Debian's musl source
# package (tools/need-packages fetches it), built here for the machine.
if(RACING_MACHINE)
  include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
else()
  set(RACING_DEB_ARCH amd64)
  set(RACING_MACHINE_LIBC musl)
  set(racing_triple x86_64-linux-gnu)
  set(CMAKE_C_COMPILER ${racing_triple}-gcc)
  set(CMAKE_CXX_COMPILER ${racing_triple}-g++)
endif()

if(RACING_MACHINE_LIBC STREQUAL "musl")
  # Debian's multiarch name of musl for the architecture, as dpkg names it:
  # i386-linux-musl, arm-linux-musleabihf.
  execute_process(COMMAND dpkg-architecture -amusl-linux-${RACING_DEB_ARCH}
                          -qDEB_HOST_MULTIARCH
                  OUTPUT_VARIABLE racing_musl_target
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  COMMAND_ERROR_IS_FATAL ANY)
  set(racing_musl_lib /usr/lib/${racing_musl_target})
  set(racing_musl_include /usr/include/${racing_musl_target})
  if(NOT EXISTS ${racing_musl_lib}/libc.a)
    message(FATAL_ERROR "No ${racing_musl_lib}/libc.a: tools/need-packages "
                        "musl linux installs musl-dev:${RACING_DEB_ARCH}")
  endif()
elseif(RACING_MACHINE_LIBC STREQUAL "musl-source")
  # Built once for the build tree, by the project's first configure: the
  # compiler checks' projects, which read this file again, are given it.
  if(NOT RACING_MUSL_BUILT)
    include(${CMAKE_CURRENT_LIST_DIR}/musl-source.cmake)
    list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RACING_MUSL_BUILT)
  endif()
  set(racing_musl_lib ${RACING_MUSL_BUILT}/lib)
  set(racing_musl_include ${RACING_MUSL_BUILT}/include)
else()
  message(FATAL_ERROR "RACING_MACHINE ${RACING_MACHINE}: its C library is "
                      "${RACING_MACHINE_LIBC}; a static game is on musl alone")
endif()

# The hardening of Debian's packages (dpkg-buildflags' hardening=+all in
# Debian 13) that a static program on musl can have: the stack protector,
# stack-clash protection and, on x86-64, control-flow protection. No
# _FORTIFY_SOURCE, which musl's headers do not implement; no RELRO (below).
set(racing_hardening "-fstack-protector-strong -fstack-clash-protection")
if(racing_triple MATCHES "^x86_64-")
  string(APPEND racing_hardening " -fcf-protection")
endif()
execute_process(COMMAND ${racing_triple}-gcc -print-file-name=include
                OUTPUT_VARIABLE racing_gcc_includes
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${racing_triple}-gcc -print-libgcc-file-name
                OUTPUT_VARIABLE racing_libgcc
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(racing_musl_includes
    "-nostdinc -isystem ${racing_musl_include} -isystem ${racing_gcc_includes}")
set(CMAKE_C_FLAGS_INIT "-fPIE ${racing_hardening} ${racing_musl_includes}")
set(CMAKE_CXX_FLAGS_INIT
    "-fPIE ${racing_hardening} -nostdinc++ -isystem /usr/include/c++/v1 ${racing_musl_includes}")
# musl's start files of a static-pie (rcrt1.o relocates the program
# itself) around the objects, its libc.a and libgcc after the libraries;
# the machine's GNU ld links them, told what GCC's -static-pie tells it
# (which the game's own -static would undo). No RELRO segment: a static-pie
# on musl relocates itself and never makes that segment read-only, and where
# pages may be 64 KiB (aarch64, ppc64le) its alignment would only pad the
# file by up to that much.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-nostdlib -static -Wl,-pie,--no-dynamic-linker,-z,text,-z,norelro ${racing_musl_lib}/rcrt1.o ${racing_musl_lib}/crti.o")
# One group: libgcc's division by zero on 32-bit ARM raises a signal
# through libc.
set(racing_musl_tail
    "-Wl,--start-group ${racing_musl_lib}/libc.a ${racing_libgcc} -Wl,--end-group ${racing_musl_lib}/crtn.o")
set(CMAKE_C_STANDARD_LIBRARIES "${racing_musl_tail}")
set(CMAKE_CXX_STANDARD_LIBRARIES "${racing_musl_tail}")

# The machine's GNU binutils, as every other Linux build has its own: with
# LLVM's first on the PATH, the release would depend on whether they are
# installed.
foreach(tool ar ranlib strip objcopy objdump readelf nm)
  string(TOUPPER ${tool} variable)
  find_program(CMAKE_${variable} ${racing_triple}-${tool} REQUIRED)
endforeach()

set(CMAKE_FIND_ROOT_PATH ${racing_musl_lib})
include(${CMAKE_CURRENT_LIST_DIR}/find-root.cmake)
