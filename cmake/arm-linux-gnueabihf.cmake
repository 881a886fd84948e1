# 32-bit ARMv7 Linux with hard float (Debian's armhf), the compiler's
# default; run on the Raspberry Pi 2's CPU, the oldest such board.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(racing_triple arm-linux-gnueabihf)
set(racing_qemu qemu-arm-static -cpu cortex-a7)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
