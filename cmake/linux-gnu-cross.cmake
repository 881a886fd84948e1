# Cross-builds for another Linux machine with Debian's cross compiler for
# racing_triple (set by the file that includes this one), and runs what it
# builds under qemu-user with racing_qemu (and its options).
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${racing_triple}-gcc)
set(CMAKE_CXX_COMPILER ${racing_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${racing_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${racing_qemu})
