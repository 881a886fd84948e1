# What a toolchain for another system finds, once it has set
# CMAKE_FIND_ROOT_PATH: that system's libraries and headers there alone,
# never the host's; programs on the host.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
