# The browser build: racing-manager.html, one page holding the game, its
# styles and its glue; beside it what a host serves to make it an
# application that installs and plays offline (the manifest, its icons and
# a service worker); their .zip; and their tests in headless Chromium.
option(RACING_WEB_TESTS "Test the page in headless Chromium" OFF)
option(RACING_WEB_FLOOR "Also make the benchmarks' floor page" OFF)
# The most the one page may weigh, checked as it is made.
set(RACING_WEB_PAGE_BYTES 65536 CACHE INTERNAL "The most bytes the page may be")
set(racing_web_manifest manifest.webmanifest)
include(${PROJECT_SOURCE_DIR}/cmake/notices.cmake)
# What emcc writes into the page of emscripten's own: its libraries, by the
# link map, and its runtime's JavaScript. The short form goes into the page,
# the whole beside it in the zip.
set(racing_web_notices ${PROJECT_BINARY_DIR}/web-notices)
racing_notices(${racing_web_notices}/NOTICES /usr/share/emscripten/src/preamble.js)
racing_notices(${racing_web_notices}/page-notices SHORT /usr/share/emscripten/src/preamble.js)
set(racing_web_worker service-worker.js)

set(web ${PROJECT_SOURCE_DIR}/web)
include(${web}/template.cmake)
find_program(RACING_PYTHON3 python3 REQUIRED)

# The game's colours (art/colours), which fill the page's template, its
# styles and the manifest, and the icon, which the manifest names.
include(${PROJECT_SOURCE_DIR}/cmake/icon.cmake)

# The hosted form, beside the page: the manifest in the game's colours, each
# icon it names rendered at its size, and the worker that caches them all.
# The manifest is the one list of the icons.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${web}/${racing_web_manifest})
file(READ ${web}/${racing_web_manifest} manifest)
fill_template(${web}/${racing_web_manifest} "${manifest}" manifest GREEN racing_colour_green)
# Written only when its text changes, so that a configure alone rebuilds nothing.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/${racing_web_manifest} CONTENT "${manifest}" @ONLY)
string(JSON start_url GET "${manifest}" start_url)
if(NOT start_url STREQUAL "racing-manager.html")
  message(FATAL_ERROR "${racing_web_manifest} starts at ${start_url}, not at the page")
endif()
# The page's glue, its scripts by concern in the order they are joined;
# Debian's terser makes it small.
set(racing_web_scripts page.js text.js keeping.js view.js input.js controls.js)
list(TRANSFORM racing_web_scripts PREPEND ${web}/)
find_program(RACING_TERSER terser REQUIRED)
set(racing_web_hosted racing-manager.html ${racing_web_manifest})
set(racing_web_icons "")
string(JSON icon_count LENGTH "${manifest}" icons)
math(EXPR last_icon "${icon_count} - 1")
foreach(i RANGE ${last_icon})
  string(JSON icon GET "${manifest}" icons ${i} src)
  string(JSON sizes GET "${manifest}" icons ${i} sizes)
  string(JSON purpose ERROR_VARIABLE no_purpose GET "${manifest}" icons ${i} purpose)
  if(NOT sizes MATCHES "^([0-9]+)x([0-9]+)$" OR NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
    message(FATAL_ERROR "${racing_web_manifest}: ${icon} is not square: ${sizes}")
  endif()
  set(maskable "")
  if(purpose STREQUAL "maskable")
    set(maskable MASKABLE)
  endif()
  racing_icon_png(${PROJECT_BINARY_DIR}/${icon} ${CMAKE_MATCH_1} ${maskable})
  list(APPEND racing_web_icons ${icon})
endforeach()
list(APPEND racing_web_hosted ${racing_web_icons})
# The page's own icon on a host, for the browser's tab.
list(GET racing_web_icons 0 racing_web_tab_icon)

# What the page's module needs and nothing more: no file system, no eval;
# the small allocator, for a game that allocates next to nothing; the module
# compiled from the bytes inside the page, since fetching them, even from a
# data: URL, is a request the page's policy forbids. How the game waits for
# the player is the web streams' own (platform/).
set(racing_web_link_options
    -Oz
    -sENVIRONMENT=web
    -sSINGLE_FILE
    -sMODULARIZE
    -sEXPORT_NAME=createRacingManager
    -sWASM_ASYNC_COMPILATION=0
    -sFILESYSTEM=0
    -sMALLOC=emmalloc
    -sDYNAMIC_EXECUTION=0
    -sINCOMING_MODULE_JS_API=[readInput,writeOutput,endGame]
    -sEXIT_RUNTIME=0)

# The rules, "Zasady", written from career/'s tables into the page's words.
set(racing_web_rules ${PROJECT_BINARY_DIR}/rules.html)
racing_fill_rules(${web}/rules.html ${racing_web_rules} MINUS "−")

# Makes NAME.html in the build tree from the executable TARGET.
function(racing_web_page target name)
  target_link_options(${target} PRIVATE ${racing_web_link_options})
  # Debian's emscripten runs node on the JavaScript it writes, with the
  # packages Debian keeps for node.
  set(launcher "")
  if(target STREQUAL "racing-manager")
    set(launcher ${RACING_LINK_LAUNCHER})
  endif()
  set_property(TARGET ${target} PROPERTY CXX_LINKER_LAUNCHER
               ${launcher} ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
  set(page ${PROJECT_BINARY_DIR}/${name}.html)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${web}/page.html -DPAGE_CSS=${web}/page.css
            -DGAME_JS=$<TARGET_FILE:${target}> "-DPAGE_JS=${racing_web_scripts}" -DTERSER=${RACING_TERSER}
            -DRULES=${racing_web_rules}
            -DMANIFEST=${racing_web_manifest} -DWORKER=${racing_web_worker}
            -DICON=${racing_web_tab_icon} -DGREEN=${racing_colour_green}
            -DWHITE=${racing_colour_white}
            -DMAX_BYTES=${RACING_WEB_PAGE_BYTES}
            -DNOTICES=$<$<STREQUAL:${target},racing-manager>:${racing_web_notices}/page-notices>
            -DOUTPUT=${page} -P ${web}/build-page.cmake
    DEPENDS ${target} ${web}/page.html ${web}/page.css ${racing_web_scripts}
            $<$<STREQUAL:${target},racing-manager>:${racing_web_notices}/page-notices>
            ${web}/build-page.cmake ${web}/template.cmake
            ${racing_web_rules}
    COMMENT "Making ${name}.html"
    VERBATIM)
  add_custom_target(${name}-page ALL DEPENDS ${page})
endfunction()

racing_web_page(racing-manager racing-manager)

# The worker caches every file a host serves; it is made last.
list(TRANSFORM racing_web_hosted PREPEND ${PROJECT_BINARY_DIR}/ OUTPUT_VARIABLE hosted_paths)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/${racing_web_worker}
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${web}/${racing_web_worker} -DDIR=${PROJECT_BINARY_DIR}
          "-DFILES=${racing_web_hosted}" -DOUTPUT=${PROJECT_BINARY_DIR}/${racing_web_worker}
          -P ${web}/build-worker.cmake
  DEPENDS ${hosted_paths} ${web}/${racing_web_worker} ${web}/build-worker.cmake
          ${web}/template.cmake
  COMMENT "Making ${racing_web_worker}"
  VERBATIM)
list(APPEND racing_web_hosted ${racing_web_worker})
list(TRANSFORM racing_web_hosted PREPEND ${PROJECT_BINARY_DIR}/ OUTPUT_VARIABLE hosted_paths)
add_custom_target(web-hosted ALL DEPENDS ${hosted_paths})

if(RACING_WEB_TESTS)
  enable_testing()
  add_subdirectory(tests/web)
endif()

if(RACING_WEB_FLOOR)
  add_executable(web_floor ${PROJECT_SOURCE_DIR}/bench/web_floor.cc)
  target_link_libraries(web_floor PRIVATE racing_platform racing_warnings)
  racing_web_page(web_floor web-floor)
endif()

# The release's web package: the page, its hosted form and the licence,
# nothing to install.
if(NOT EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  message(WARNING "No LICENSE in the source tree: no web .zip is made")
  return()
endif()
set(racing_web_zip
    ${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}-web.zip)
set(racing_web_zip_dir ${PROJECT_BINARY_DIR}/web-zip/${PROJECT_NAME}-${PROJECT_VERSION}-web)
add_custom_command(
  OUTPUT ${racing_web_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${racing_web_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${racing_web_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${hosted_paths} ${PROJECT_SOURCE_DIR}/LICENSE
          ${racing_web_notices}/NOTICES ${racing_web_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/web-zip
          ${CMAKE_COMMAND} -E tar cf ${racing_web_zip} --format=zip
          ${PROJECT_NAME}-${PROJECT_VERSION}-web
  DEPENDS ${hosted_paths} ${PROJECT_SOURCE_DIR}/LICENSE ${racing_web_notices}/NOTICES
  COMMENT "Making ${PROJECT_NAME}-${PROJECT_VERSION}-web.zip"
  VERBATIM)
add_custom_target(web-zip ALL DEPENDS ${racing_web_zip})
