# Builds the game for x86-64 Linux on musl, statically: clang, libc++'s
# headers and nothing of a C++ library's compiled code (the game uses none
# of it: the musl preset sets RACING_NO_CXX_RUNTIME), Debian's musl-dev for
# the C library.
# The host runs it, so it is no cross build: every end-to-end test applies.

set(racing_musl_target x86_64-linux-musl)
set(racing_musl_lib /usr/lib/${racing_musl_target})
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${racing_musl_target})
set(CMAKE_CXX_COMPILER_TARGET ${racing_musl_target})

execute_process(COMMAND clang -print-resource-dir
                OUTPUT_VARIABLE racing_clang_resources
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(racing_musl_includes
    "-nostdinc -isystem /usr/include/${racing_musl_target} -isystem ${racing_clang_resources}/include")
set(CMAKE_C_FLAGS_INIT "${racing_musl_includes}")
set(CMAKE_CXX_FLAGS_INIT
    "-nostdinc++ -isystem /usr/include/c++/v1 ${racing_musl_includes}")
# musl's start files around the objects, its libc.a and compiler-rt's
# builtins after the libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -nostdlib -Wno-unused-command-line-argument ${racing_musl_lib}/crt1.o ${racing_musl_lib}/crti.o")
set(racing_musl_tail
    "${racing_musl_lib}/libc.a ${racing_clang_resources}/lib/linux/libclang_rt.builtins-x86_64.a ${racing_musl_lib}/crtn.o")
set(CMAKE_C_STANDARD_LIBRARIES "${racing_musl_tail}")
set(CMAKE_CXX_STANDARD_LIBRARIES "${racing_musl_tail}")

# GNU's binutils for x86-64, as every other Linux build has its own: with
# LLVM's on the PATH CMake would take those for clang, and the release would
# depend on whether they are installed.
foreach(tool ar ranlib strip objcopy objdump readelf nm)
  string(TOUPPER ${tool} variable)
  find_program(CMAKE_${variable} x86_64-linux-gnu-${tool} REQUIRED)
endforeach()

set(CMAKE_FIND_ROOT_PATH ${racing_musl_lib})
include(${CMAKE_CURRENT_LIST_DIR}/find-root.cmake)
