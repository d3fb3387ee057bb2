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

# ky_layer(<name> DEPENDS <libs...> [SOURCES <files...>])
# Builds the folder's sources into the library ky_<name>. Every .cpp of the folder (and of its
# sub-folders, but those that are libraries of their own) belongs to the layer, so adding a unit is
# adding its two files; SOURCES adds those of another folder built into the same library (users/ in
# ky_network). Its units are compiled in batches (cmake/KyCompilation.cmake), SOURCES' with the
# others: the file-local names of a layer's units are all distinct.
function(ky_layer name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SOURCES" ${ARGN})
  ky_layer_sources(sources)
  add_library(ky_${name} STATIC ${sources} ${ARG_SOURCES})
  target_include_directories(ky_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(ky_${name} PUBLIC ${ARG_DEPENDS})
  ky_entetes_precompilees(ky_${name})
endfunction()

# ky_layer_tests(<name> DEPENDS <libs...> [PARTIES <n>] [SOURCES <files...>])
# One test program per layer: every tests/<name>/*_test.cpp, with the layer's main.cpp that starts
# the units of the layers it links, and SOURCES (the tests of another folder of the same library).
# A sub-folder with a CMakeLists.txt of its own is another program. Its units are compiled in
# batches (cmake/KyCompilation.cmake). PARTIES: see ky_essais_ctest.
function(ky_layer_tests name)
  cmake_parse_arguments(ARG "" "PARTIES" "DEPENDS;SOURCES" ${ARGN})
  ky_layer_sources(sources)
  add_executable(${name}_tests ${sources} ${ARG_SOURCES})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock)
  ky_entetes_precompilees(${name}_tests ESSAIS)
  ky_essais_ctest(${name}_tests PARTIES ${ARG_PARTIES}
                  PROPERTIES ENVIRONMENT "KY_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data" ${KY_PROPRIETES_MAISON_ESSAI})
endfunction()

# Under the sanitizers a test program runs whole, its tests in a shuffled order repeated, so that no
# test depends on what another left behind; each test alone in its process is the release build's
# run. So every test runs SHUFFLE_REPEAT times under the sanitizers, not once more alone, and the
# shuffled runs get CTest's own environment, working folder, empty HOME and time limit.
option(KY_ESSAIS_MELANGES "Run each test program whole in a shuffled, repeated order (one CTest test)"
       ${KY_SANITIZE})

# ky_essais_ctest(<target> [PARTIES <n>] [PROPERTIES <name> <value>...])
# The CTest tests of a GoogleTest program whose tests share no process but its own: one CTest test
# per test, or with KY_ESSAIS_MELANGES one test named <target> that runs the program whole through
# scripts/essai-melange, for 1800 seconds at most (a hang's bound: 600 a repetition, three by
# default). A long program is cut into PARTIES such runs (<target>.1, <target>.2, ...), each holding
# every n-th test, shuffled among themselves: one part alone would otherwise outlast the rest of the
# suite. The programs that drive real server processes keep one CTest test per test in every
# build (gtest_discover_tests). The properties go to either.
function(ky_essais_ctest cible)
  cmake_parse_arguments(ARG "" "PARTIES" "PROPERTIES" ${ARGN})
  if(KY_ESSAIS_MELANGES)
    if(NOT ARG_PARTIES)
      set(ARG_PARTIES 1)
    endif()
    foreach(numero RANGE 1 ${ARG_PARTIES})
      if(ARG_PARTIES EQUAL 1)
        set(nom ${cible})
        set(partie)
      else()
        set(nom ${cible}.${numero})
        set(partie --partie ${numero}/${ARG_PARTIES})
      endif()
      add_test(NAME ${nom} COMMAND ${PROJECT_SOURCE_DIR}/scripts/essai-melange ${partie} $<TARGET_FILE:${cible}>)
      # Such a run is among the longest of the suite: it starts first until CTest has measured it
      # (scripts/lancer-ctest keeps the durations), so that the cores stay busy to the end. It keeps
      # a core busy throughout, where CTest runs twice as many tests as cores (TEST_JOBS, Makefile):
      # it takes two of those places.
      set_tests_properties(${nom} PROPERTIES ${ARG_PROPERTIES} TIMEOUT 1800 COST 1000 PROCESSORS 2)
    endforeach()
  else()
    gtest_discover_tests(${cible} DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
  endif()
endfunction()

# ky_chemins_essai(<target> <NAME> <path> [<NAME> <path>]...)
# Gives a test or benchmark program the paths of this checkout and build as NAME, a C string. The paths
# differ from one checkout to another: held in one generated unit, they leave every other unit of the
# program the same in a fresh clone, so that the compiler cache answers it (tests/tools/CheminsEssai.h
# declares the names). A path may be a generator expression such as $<TARGET_FILE:kyserveur>.
function(ky_chemins_essai cible)
  set(contenu "// Generated by CMake: the paths ${cible} is given.\n#include \"tests/tools/CheminsEssai.h\"\n")
  set(definitions)
  set(valeurs ${ARGN})
  while(valeurs)
    list(POP_FRONT valeurs nom chemin)
    string(TOLOWER "${nom}" variable)
    string(APPEND contenu "extern \"C\" const char ${variable}[] = \"${chemin}\";\n")
    list(APPEND definitions "${nom}=${variable}")
  endwhile()
  set(unite "${CMAKE_CURRENT_BINARY_DIR}/${cible}_chemins.cpp")
  file(GENERATE OUTPUT "${unite}" CONTENT "${contenu}")
  target_sources(${cible} PRIVATE "${unite}")
  target_compile_definitions(${cible} PRIVATE ${definitions})
endfunction()
