# WebAssembly, with Debian's emscripten (3.1.6). Programs built here run under
# node, so CTest runs the tests through it; a page for the browser links with
# its own -sENVIRONMENT. Use with -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/emscripten.cmake.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Emscripten's JavaScript optimizer, run when it links, loads Debian's node
# modules, which a node of another origin than Debian's does not look for.
set(ENV{NODE_PATH} /usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# C++ exceptions are caught, as on every other target (emscripten's default
# is to abort on a throw), with WebAssembly's own exception handling, which
# every current browser and node (16 on) have: emscripten's other way sends
# every call that may throw through JavaScript, which costs in the inner
# loops of a red list's assessment. Memory grows as a program needs it.
set(CMAKE_C_FLAGS_INIT "-fwasm-exceptions")
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1")
# pkg-config offers the libraries emscripten has, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} ${EMSCRIPTEN_SYSROOT}/lib/pkgconfig)
unset(ENV{PKG_CONFIG_PATH})
