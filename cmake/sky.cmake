# One static library per source folder: every .cpp in the folder.
function(sky_library name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One static library from several folders that use each other both ways and so
# are one layer: sky_library_folders(name FOLDERS dir... LINKS target...).
function(sky_library_folders name)
  cmake_parse_arguments(arg "" "" "FOLDERS;LINKS" ${ARGN})
  set(_src)
  foreach(dir ${arg_FOLDERS})
    file(GLOB _dir_src CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND _src ${_dir_src})
  endforeach()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
endfunction()

# One test program per test folder: every .cpp in it, plus the fixture.
function(sky_test name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE sky_test_support GTest::gtest_main ${ARGN})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
