# ky_layer_sources(<var>)
# Every .cpp of the current folder and of its sub-folders, except those of a sub-folder that has a
# CMakeLists.txt of its own: that sub-folder builds its own library or program (platform/qt/, for
# one, keeps Qt out of the layer below it).
function(ky_layer_sources var)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE propres CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(retenues)
  foreach(source ${sources})
    set(garder TRUE)
    foreach(propre ${propres})
      get_filename_component(dossier ${propre} DIRECTORY)
      string(FIND "${source}" "${dossier}/" position)
      if(position EQUAL 0)
        set(garder FALSE)
      endif()
    endforeach()
    if(garder)
      list(APPEND retenues ${source})
    endif()
  endforeach()
  set(${var} ${retenues} PARENT_SCOPE)
endfunction()

# ky_layer(<name> DEPENDS <libs...>)
# Builds the folder's sources into the library ky_<name>. Every .cpp of the folder (and of its
# sub-folders, but those that are libraries of their own) belongs to the layer, so adding a unit is
# adding its two files.
function(ky_layer name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  ky_layer_sources(sources)
  add_library(ky_${name} STATIC ${sources})
  target_include_directories(ky_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(ky_${name} PUBLIC ${ARG_DEPENDS})
  ky_entetes_precompilees(ky_${name})
endfunction()

# ky_layer_tests(<name> DEPENDS <libs...>)
# One test program per layer: every tests/<name>/*_test.cpp, with the layer's main.cpp that starts
# the units of the layers it links. A sub-folder with a CMakeLists.txt of its own is another program.
# Its units are compiled in batches (cmake/KyCompilation.cmake).
function(ky_layer_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  ky_layer_sources(sources)
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock)
  ky_entetes_precompilees(${name}_tests ESSAIS)
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "KY_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
                                  ${KY_PROPRIETES_MAISON_ESSAI})
endfunction()
