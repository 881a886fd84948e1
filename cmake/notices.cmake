# The game's link map, beside it: what the link took from outside the build
# tree, which tools/components reads to tell which components the game holds.
target_link_options(racing-manager PRIVATE
                    "LINKER:-Map=$<TARGET_FILE:racing-manager>.map")
