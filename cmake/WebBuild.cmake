# The browser build: the same game sources, the libraries from CC_WEB_PREFIX (tools/web.sh), the
# data package staged by tools/web.sh in CC_WEB_STAGE, and our own page (platform/web/shell.html).
set(CC_WEB_STAGE "${CMAKE_BINARY_DIR}/stage" CACHE PATH "Staged data of the browser build")
set(CC_SOURCE_DIRS core gameplay run autoplay progression ui audio online effects platform)
set(CC_SOURCES)
foreach(dir ${CC_SOURCE_DIRS})
  file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND CC_SOURCES ${dir_sources})
endforeach()

# The effects are made in the browser by the same synthesiser that rendered the committed clips.
list(APPEND CC_SOURCES ${CMAKE_SOURCE_DIR}/tools/soundgen/Synth.cpp
  ${CMAKE_SOURCE_DIR}/tools/soundgen/Catalogue.cpp)

add_executable(cannonclimb ${CC_SOURCES})
set_target_properties(cannonclimb PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/web)
target_include_directories(cannonclimb PRIVATE
  ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/web/shim
  ${CC_WEB_PREFIX}/include ${CC_WEB_PREFIX}/include/SDL2)
target_compile_definitions(cannonclimb PRIVATE
  CC_VERSION="${PROJECT_VERSION}" CC_RESOURCE_DIR="/resources"
  CC_WEB_CATALOGUE="/soundgen/catalogue.json")
# The game catches exceptions (bad input files, bad command lines): the browser build does too,
# with WebAssembly's own exception handling (no JavaScript around every call that may throw;
# CC_WEB_EXCEPTIONS=js for a browser without it: slower).
set(CC_WEB_EXCEPTIONS wasm CACHE STRING "Exception handling of the browser build: wasm or js")
if(CC_WEB_EXCEPTIONS STREQUAL "js")
  set(CC_WEB_EH -fexceptions)
else()
  set(CC_WEB_EH -fwasm-exceptions)
endif()
target_compile_options(cannonclimb PRIVATE ${CC_WEB_EH} -Wno-deprecated-experimental-coroutine -Wno-unused-command-line-argument)
set(CC_WEB_LIBS SDL2_ttf SDL2_image SDL2 freetype box2d sqlite3)
foreach(lib ${CC_WEB_LIBS})
  target_link_libraries(cannonclimb PRIVATE ${CC_WEB_PREFIX}/lib/lib${lib}.a)
endforeach()
# Sound: emscripten's OpenAL (on WebAudio).
target_link_options(cannonclimb PRIVATE ${CC_WEB_EH} -lopenal
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -sENVIRONMENT=web,node
  -sEXPORTED_RUNTIME_METHODS=FS,callMain -sINVOKE_RUN=0 -sMIN_WEBGL_VERSION=1
  -lidbfs.js -lnodefs.js
  --pre-js ${CMAKE_SOURCE_DIR}/platform/web/pre.js
  --preload-file ${CC_WEB_STAGE}@/)
set_property(TARGET cannonclimb APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/pre.js)
add_custom_command(TARGET cannonclimb POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/platform/web/index.html ${CMAKE_BINARY_DIR}/web/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/platform/web/node-run.js ${CMAKE_BINARY_DIR}/web/cannonclimb-node.js)
