# The .exe's resources (app/racing-manager.rc.in): version information from
# project() and LICENSE, the game's icon, and a manifest for Windows 10 and
# 11 that asks for no more rights than the user's.
enable_language(RC)
set(racing_file_version
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
string(REPLACE "." "," racing_version_words "${racing_file_version}")
set(racing_ico ${PROJECT_BINARY_DIR}/resources/${PROJECT_NAME}.ico)
set(racing_manifest ${PROJECT_BINARY_DIR}/resources/${PROJECT_NAME}.manifest)
set(racing_rc ${PROJECT_BINARY_DIR}/resources/${PROJECT_NAME}.rc)
configure_file(${PROJECT_SOURCE_DIR}/app/racing-manager.manifest.in ${racing_manifest} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/app/racing-manager.rc.in ${racing_rc} @ONLY)
# The icon at the sizes Windows asks of an application's, each a PNG inside
# (read by every Windows since Vista), packed by Debian's icotool.
include(${CMAKE_CURRENT_LIST_DIR}/icon.cmake)
find_program(RACING_ICOTOOL icotool REQUIRED)
set(racing_ico_images "")
foreach(size 16 24 32 48 64 256)
  set(image ${PROJECT_BINARY_DIR}/resources/icon-${size}.png)
  racing_icon_png(${image} ${size})
  list(APPEND racing_ico_images ${image})
endforeach()
list(TRANSFORM racing_ico_images PREPEND --raw= OUTPUT_VARIABLE raw_images)
add_custom_command(
  OUTPUT ${racing_ico}
  COMMAND ${RACING_ICOTOOL} --create --output=${racing_ico} ${raw_images}
  DEPENDS ${racing_ico_images}
  COMMENT "Packing the Windows icon"
  VERBATIM)
# The command is this directory's, the game another's: a target between.
add_custom_target(racing_windows_icon DEPENDS ${racing_ico})
add_dependencies(racing-manager racing_windows_icon)
target_sources(racing-manager PRIVATE ${racing_rc})
# Set where the game is defined, as a source's properties are a directory's:
# windres's own dependencies do not name the icon, so a new icon would
# otherwise leave the .exe as it was.
set_source_files_properties(${racing_rc} TARGET_DIRECTORY racing-manager PROPERTIES
                            OBJECT_DEPENDS "${racing_ico};${racing_manifest}")
