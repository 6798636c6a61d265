# The browser page, vanterra.html, built with emscripten where emcc is found:
# a build of its own under <build>/web-page, configured for WebAssembly from
# this same source tree (see web/CMakeLists.txt), run as part of every build.
option(VANTERRA_BUILD_PAGE "Build the browser page (needs emscripten)" ON)
# Looked for only when the page is wanted: a tree without it then records no
# emcc of the machine's.
if(VANTERRA_BUILD_PAGE)
  find_program(VANTERRA_EMCC emcc)
endif()

if(VANTERRA_EMCC AND VANTERRA_BUILD_PAGE)
  file(REAL_PATH ${VANTERRA_EMCC} emcc_path)
  get_filename_component(emscripten_root ${emcc_path} DIRECTORY)
  set(VANTERRA_PAGE_DIR ${PROJECT_BINARY_DIR}/web-page)
  set(VANTERRA_PAGE ${VANTERRA_PAGE_DIR}/web/vanterra.html)
  # emscripten's optimiser needs Debian's node modules also when the node on
  # the path is another one.
  set(emscripten_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
  include(ExternalProject)
  ExternalProject_Add(vanterra_page
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${VANTERRA_PAGE_DIR}
    CONFIGURE_COMMAND ${emscripten_env} ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${VANTERRA_PAGE_DIR} -G Ninja
      -DCMAKE_TOOLCHAIN_FILE=${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake
      -DCMAKE_BUILD_TYPE=Release -DVANTERRA_BUILD_TESTS=OFF -DVANTERRA_VECTOR_STEP=ON
      -DVANTERRA_WERROR=${VANTERRA_WERROR}
    BUILD_COMMAND ${PROJECT_SOURCE_DIR}/cmake/without-reconfigure-lines.sh
      ${emscripten_env} ${CMAKE_COMMAND} --build ${VANTERRA_PAGE_DIR}
    BUILD_BYPRODUCTS ${VANTERRA_PAGE}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    # Its configuring (CMake's own lines) goes to a log shown only when it
    # fails, and its build leaves out the lines of configuring again, as the
    # outer configure is quiet in ./run; the rest of its build is shown.
    LOG_CONFIGURE ON
    LOG_OUTPUT_ON_FAILURE ON
    USES_TERMINAL_BUILD ON)
  message(STATUS "Browser page: ${VANTERRA_PAGE}")
else()
  message(STATUS "Browser page: not built (no emcc)")
endif()
