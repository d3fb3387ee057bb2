# ky_layer(<name> DEPENDS <libs...>)
# Builds the folder's sources into the library ky_<name>. Every .cpp of the folder (and of its
# sub-folders) belongs to the layer, so adding a unit is adding its two files.
function(ky_layer name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(ky_${name} STATIC ${sources})
  target_include_directories(ky_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(ky_${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# ky_layer_tests(<name> DEPENDS <libs...>)
# One test program per layer: every tests/<name>/*_test.cpp, with the layer's main.cpp that starts
# the units of the layers it links.
function(ky_layer_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60)
endfunction()
