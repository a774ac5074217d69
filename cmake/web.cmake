# The web build (Emscripten: WebAssembly + WebGL 2). Configured by scripts/web
# with emcmake; the libraries come from build-web/deps/prefix (scripts/web_deps
# builds them from Debian's source packages). This file gives the same targets
# the native find_package and pkg_check_modules calls give, so the folders'
# CMakeLists are the same on every target.
set(SKY_WEB_DEPS "" CACHE PATH "Prefix of the WebAssembly libraries (scripts/web_deps)")
if(NOT SKY_WEB_DEPS OR NOT EXISTS "${SKY_WEB_DEPS}/lib/libBulletDynamics.a")
  message(FATAL_ERROR "SKY_WEB_DEPS must name the prefix scripts/web_deps fills (build-web/deps/prefix)")
endif()
set(_find "${CMAKE_BINARY_DIR}/web-find")
list(APPEND CMAKE_FIND_ROOT_PATH "${SKY_WEB_DEPS}" "${_find}")

# pkg-config files for what Debian finds through pkg-config natively; read
# instead of the machine's own.
set(_pc "${_find}/lib/pkgconfig")
file(MAKE_DIRECTORY "${_pc}")
function(_sky_web_pc name cflags libs)
  file(WRITE "${_pc}/${name}.pc"
       "Name: ${name}\nDescription: ${name} for the web build\nVersion: 0\nCflags: ${cflags}\nLibs: ${libs}\n")
endfunction()
set(_d "${SKY_WEB_DEPS}")
_sky_web_pc(bullet "-I${_d}/include/bullet" "-L${_d}/lib -lBulletDynamics -lBulletCollision -lLinearMath")
_sky_web_pc(stb "-I${_d}/include/stb" "-L${_d}/lib -lstb")
_sky_web_pc(imgui "-I${_d}/include/imgui" "-L${_d}/lib -limgui")
# WebGL 2's entry points are the browser's own: a small header stands in for
# epoxy's (cmake/web/include/epoxy/gl.h).
_sky_web_pc(epoxy "-I${CMAKE_SOURCE_DIR}/cmake/web/include" "")
set(ENV{PKG_CONFIG_LIBDIR} "${_pc}")
set(ENV{PKG_CONFIG_PATH} "")

# Package configs for the header-only libraries (their headers copied from
# Debian's packages into the prefix) and tinygltf (compiled there once).
function(_sky_web_config name target body)
  file(WRITE "${_find}/lib/cmake/${name}/${name}Config.cmake"
       "if(NOT TARGET ${target})\n  add_library(${target} INTERFACE IMPORTED)\n${body}endif()\n")
endfunction()
_sky_web_config(nlohmann_json nlohmann_json::nlohmann_json
  "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${_d}/include\")\n")
file(WRITE "${_find}/lib/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake"
     "set(PACKAGE_VERSION 3.11.2)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
_sky_web_config(glm glm::glm
  "  set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${_d}/include\")\n")
_sky_web_config(TinyGLTF TinyGLTF::TinyGLTF
  "  set_target_properties(TinyGLTF::TinyGLTF PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${_d}/include\"\n    INTERFACE_LINK_LIBRARIES \"${_d}/lib/libtinygltf.a;${_d}/lib/libstb.a\")\n")

# What the web's libc++ 13 lacks of C++20, under the standard names (cmake/web/include).
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/cmake/web/include")
# The same types, found through std; clang 14 still says where they live.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# No threads on the web: the worker runs its jobs inline. Exceptions are on, as
# natively: a bad file is refused with its message, never an abort.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Under node (the headless benchmark) content/ is read straight from the disk; the
# renderer is linked but never called (WebGL 2 names its entry points).
set(SKY_WEB_NODE_LINK -sENVIRONMENT=node -sMAX_WEBGL_VERSION=2 -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sEXIT_RUNTIME=1)

# The page: skyrope.js, skyrope.wasm and skyrope.data (content/, preloaded as
# one package: the whole game is a few megabytes and every scene needs the
# fonts, sounds and materials) beside web/index.html.
option(SKY_WEB_TEST_HOOK "Expose the browser test's hook (the hero's position, the widgets on screen)" OFF)
function(sky_web_page target)
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB
    -lidbfs.js "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/content/scripts"
    -sEXPORTED_RUNTIME_METHODS=[FS,ccall,UTF8ToString] -sEXPORTED_FUNCTIONS=[_main,_free]
    # SDL2's audio calls helpers of Emscripten's that are linked only when named
    # (in a file: CMake's link line would double their dollar signs).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl_helpers.json)
  # The package is written at link time: a changed content file links the page again.
  file(GLOB_RECURSE _content CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js
               ${CMAKE_SOURCE_DIR}/web/sdl_helpers.json ${CMAKE_SOURCE_DIR}/web/index.html ${_content})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html $<TARGET_FILE_DIR:${target}>/index.html)
endfunction()
_sky_web_config(benchmark benchmark::benchmark
  "  set_target_properties(benchmark::benchmark PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${_d}/include\"\n    INTERFACE_COMPILE_DEFINITIONS BENCHMARK_STATIC_DEFINE INTERFACE_LINK_LIBRARIES \"${_d}/lib/libbenchmark.a\")\n")

# SDL2 names its static build SDL2::SDL2 too; SDL2_mixer only SDL2_mixer::SDL2_mixer-static.
# Emscripten's sysroot holds a config of its own SDL2 port (which would download): ours comes first.
set(SDL2_DIR "${SKY_WEB_DEPS}/lib/cmake/SDL2" CACHE PATH "" FORCE)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
if(NOT TARGET SDL2_mixer::SDL2_mixer)
  add_library(SDL2_mixer::SDL2_mixer INTERFACE IMPORTED)
  set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES INTERFACE_LINK_LIBRARIES SDL2_mixer::SDL2_mixer-static)
endif()
