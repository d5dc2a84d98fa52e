# Toolchain of the browser build: Debian's emscripten, with the libraries tools/web.sh built
# into CC_WEB_PREFIX.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CC_WEB_PREFIX "$ENV{HOME}/.cache/cannonclimb-web/prefix" CACHE PATH "The browser build's libraries")
list(APPEND CMAKE_FIND_ROOT_PATH "${CC_WEB_PREFIX}")
