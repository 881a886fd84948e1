# The browser build: racing-manager.html, one page holding the game, its
# styles and its glue; its .zip; and its tests in headless Chromium.
option(RACING_WEB_TESTS "Test the page in headless Chromium" OFF)
option(RACING_WEB_FLOOR "Also make the benchmarks' floor page" OFF)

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

# Makes NAME.html in the build tree from the executable TARGET.
function(racing_web_page target name)
  target_link_options(${target} PRIVATE ${racing_web_link_options})
  # Debian's emscripten runs node on the JavaScript it writes, with the
  # packages Debian keeps for node.
  set_property(TARGET ${target} PROPERTY CXX_LINKER_LAUNCHER
               ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
  set(page ${PROJECT_BINARY_DIR}/${name}.html)
  set(web ${PROJECT_SOURCE_DIR}/web)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${web}/page.html -DPAGE_CSS=${web}/page.css
            -DGAME_JS=$<TARGET_FILE:${target}> -DPAGE_JS=${web}/page.js
            -DOUTPUT=${page} -P ${web}/build-page.cmake
    DEPENDS ${target} ${web}/page.html ${web}/page.css ${web}/page.js
            ${web}/build-page.cmake
    COMMENT "Making ${name}.html"
    VERBATIM)
  add_custom_target(${name}-page ALL DEPENDS ${page})
endfunction()

racing_web_page(racing-manager racing-manager)

if(RACING_WEB_TESTS)
  enable_testing()
  add_subdirectory(tests/web)
endif()

if(RACING_WEB_FLOOR)
  add_executable(web_floor ${PROJECT_SOURCE_DIR}/bench/web_floor.cc)
  target_link_libraries(web_floor PRIVATE racing_platform racing_warnings)
  racing_web_page(web_floor web-floor)
endif()

# The release's web package: the page and the licence, nothing to install.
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
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/racing-manager.html
          ${PROJECT_SOURCE_DIR}/LICENSE ${racing_web_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/web-zip
          ${CMAKE_COMMAND} -E tar cf ${racing_web_zip} --format=zip
          ${PROJECT_NAME}-${PROJECT_VERSION}-web
  DEPENDS ${PROJECT_BINARY_DIR}/racing-manager.html ${PROJECT_SOURCE_DIR}/LICENSE
  COMMENT "Making ${PROJECT_NAME}-${PROJECT_VERSION}-web.zip"
  VERBATIM)
add_custom_target(web-zip ALL DEPENDS ${racing_web_zip})
