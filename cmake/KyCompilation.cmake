# What makes a build cheap, never what it builds: the compiler cache, the linker, the headers
# compiled once. Every choice falls back to the plain toolchain when its tool is missing.

# The compiler cache. Its entries are shared by every checkout of the user (CI clones afresh each
# time): ccache rewrites the paths under the checkout to relative ones before hashing (base_dir), and
# the debug info names its folders relative to the checkout (-fdebug-prefix-map), so that ccache need
# not hash the build folder and a hit carries the right paths. The cache is ccache's own, in the
# user's cache folder ($XDG_CACHE_HOME/ccache, else ~/.cache/ccache; CCACHE_DIR moves it). Each build
# folder logs its lookups in ccache-stats.log, which `make` sums at the end of a build.
option(KY_CCACHE "Compile through ccache when it is installed" ON)
if(KY_CCACHE)
  find_program(KY_PROGRAMME_CCACHE ccache)
  if(KY_PROGRAMME_CCACHE)
    # A precompiled header is hashed by its contents, the defines before it cannot be seen, and none
    # of our sources reads __DATE__ or __TIME__: ccache's own terms for caching compilations with one.
    # The header itself is made outside the cache (scripts/compiler-en-cache says why).
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
            CCACHE_STATSLOG=${PROJECT_BINARY_DIR}/ccache-stats.log
            CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
            ${PROJECT_SOURCE_DIR}/scripts/compiler-en-cache ${KY_PROGRAMME_CCACHE})
    message(STATUS "Compiler cache: ${KY_PROGRAMME_CCACHE}")
  endif()
endif()
add_compile_options(-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)

# The linker of the programs: mold, else lld, else the compiler's own; both are several times
# faster than GNU ld on our debug-heavy test programs. KY_LIEUR=defaut keeps the compiler's own.
set(KY_LIEUR "auto" CACHE STRING "Linker of the programs: auto (mold, else lld), mold, lld or defaut")
if(NOT KY_LIEUR STREQUAL "defaut")
  include(CheckLinkerFlag)
  if(KY_LIEUR STREQUAL "auto")
    set(candidats mold lld)
  else()
    set(candidats ${KY_LIEUR})
  endif()
  set(lieur_retenu "")
  foreach(lieur IN LISTS candidats)
    check_linker_flag(CXX -fuse-ld=${lieur} KY_LIEUR_${lieur}_DISPONIBLE)
    if(KY_LIEUR_${lieur}_DISPONIBLE)
      set(lieur_retenu ${lieur})
      break()
    endif()
  endforeach()
  if(lieur_retenu)
    add_link_options(-fuse-ld=${lieur_retenu})
    message(STATUS "Linker: ${lieur_retenu}")
    # The debug information is nine tenths of a test program: compressed, a build takes half the
    # disk (a full release build about 3 GB instead of 6), for a few tenths of a second per link.
    check_linker_flag(CXX "-fuse-ld=${lieur_retenu};LINKER:--compress-debug-sections=zlib"
                      KY_LIEUR_${lieur_retenu}_COMPRESSION)
    if(KY_LIEUR_${lieur_retenu}_COMPRESSION)
      add_link_options(LINKER:--compress-debug-sections=zlib)
    endif()
  elseif(NOT KY_LIEUR STREQUAL "auto")
    message(FATAL_ERROR "KY_LIEUR=${KY_LIEUR}: the compiler cannot link with it")
  endif()
endif()

# Heavy headers compiled once: the standard headers most units include, and GoogleTest in the test
# programs, precompiled per target in the clang builds, where they take a third of a test unit's
# compilation and a seventh of a library unit's. GCC loads its precompiled image (150 MB) about as
# slowly as it parses the headers, so the GCC builds parse them. Only system headers go in: a
# change of ours never rebuilds a precompiled header, nor every unit of a target with it.
option(KY_PCH "Precompile the common standard headers and GoogleTest (clang builds)" ON)
set(KY_PCH_ACTIF OFF)
if(KY_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(KY_PCH_ACTIF ON)
  # ccache's terms for a precompiled header of clang.
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  # The driver's own options, whose paths ccache rewrites under base_dir (CMake passes them through
  # -Xclang, which it does not, so that no clone in another folder would hit). The driver probes
  # "<header>.pch" and "<header>.gch" beside every -include and would load a stale image while
  # building the new one: the image takes another extension.
  set(CMAKE_PCH_EXTENSION .pch-ky)
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include-pch <PCH_FILE> -include <PCH_HEADER>)
  set(CMAKE_CXX_COMPILE_OPTIONS_CREATE_PCH -Xclang -emit-pch -include <PCH_HEADER> -x c++-header)
endif()

set(KY_ENTETES_COMMUNES <algorithm> <array> <cstddef> <cstdint> <cstring> <functional> <map>
    <memory> <optional> <set> <span> <stdexcept> <string> <string_view> <utility> <vector>)

# Every program and library compiled in batches: a unit spends most of its time on the headers it
# shares with the others of its target (the layers' interfaces and templates, GoogleTest in a test
# program), which a batch parses and instantiates once: eight library units of objectdb took 36 s
# together against 159 s one by one. A change of ours recompiles the batch of the file changed, not
# the file alone: the price of a build from scratch, a new machine's or a new user's, four times
# lower. The batches are ours rather than CMake's unity build, whose files include the sources by
# absolute paths that no clone in another folder would find in the cache: ours include them by their
# path from the checkout, which is on the include path. A batch that no longer compiles names its
# clash (a helper of an anonymous namespace, or an alias, of the same name in two units of a
# target): rename one of them, keep both units. The test files of the larger programs (model,
# network, base, ui, fenetres) keep their helpers in a namespace of their own, `essai_<file>`, so
# that their short names never meet.
# The test programs that read their own debug info (the call stack's routines and locals) keep it
# whole; the others have line tables only (ky_entetes_precompilees).
set(KY_ESSAIS_INFOS_DEBUG_COMPLETES platform_tests runtime_tests)

option(KY_UNITE "Compile every target in batches of KY_UNITES_PAR_LOT units" ON)
# Sixteen: a build from scratch spends a fifth less in the compiler than with eight, and a target has
# few enough units that two cores still find two batches to compile side by side. (Named apart from
# the former KY_UNITE_LOT of eight, so that build folders configured before take the new size.)
set(KY_UNITES_PAR_LOT 16 CACHE STRING "Units of a target compiled together")

# ky_compiler_par_lots(<target>)
# Compiles the .cpp sources of <target> in batches of KY_UNITES_PAR_LOT, in the order given (each file
# written only when its list changes, so that a configure rebuilds nothing).
function(ky_compiler_par_lots cible)
  get_target_property(sources ${cible} SOURCES)
  set(contenu "")
  set(dans_le_lot 0)
  set(numero 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(absolu ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    # A generated unit (the paths of ky_chemins_essai) differs from one checkout to another: alone, it
    # keeps the batches the same in a fresh clone.
    string(FIND "${absolu}" "${PROJECT_BINARY_DIR}/" dans_la_construction)
    if(dans_la_construction EQUAL 0)
      continue()
    endif()
    file(RELATIVE_PATH relatif ${PROJECT_SOURCE_DIR} ${absolu})
    string(APPEND contenu "#include \"${relatif}\"\n")
    set_source_files_properties(${source} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR dans_le_lot "${dans_le_lot} + 1")
    if(dans_le_lot EQUAL KY_UNITES_PAR_LOT)
      ky_ecrire_lot(${cible} ${numero} "${contenu}")
      math(EXPR numero "${numero} + 1")
      set(contenu "")
      set(dans_le_lot 0)
    endif()
  endforeach()
  if(dans_le_lot GREATER 0)
    ky_ecrire_lot(${cible} ${numero} "${contenu}")
  endif()
endfunction()

function(ky_ecrire_lot cible numero contenu)
  set(lot ${CMAKE_CURRENT_BINARY_DIR}/lots/${cible}_${numero}.cpp)
  file(CONFIGURE OUTPUT ${lot} CONTENT "${contenu}" @ONLY)
  target_sources(${cible} PRIVATE ${lot})
endfunction()

# ky_entetes_precompilees(<target> [ESSAIS])
# Compiles the units of <target> in batches (KY_UNITE) and precompiles the common standard headers for
# it, and GoogleTest with the headers tests use when ESSAIS is given; no precompiled header outside
# the clang builds.
function(ky_entetes_precompilees cible)
  cmake_parse_arguments(ARG "ESSAIS" "" "" ${ARGN})
  if(KY_UNITE)
    ky_compiler_par_lots(${cible})
    # GCC takes a fixture of an anonymous namespace in an included file for one of a header's.
    target_compile_options(${cible} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  if(ARG_ESSAIS AND NOT cible IN_LIST KY_ESSAIS_INFOS_DEBUG_COMPLETES)
    # A failing test is read from its message and the stack's files and lines, never in a debugger:
    # line tables are enough, and the full debug info of the tests' templates took up to half of a
    # batch's compilation. The product's libraries keep theirs (a crash report shows its locals).
    target_compile_options(${cible} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
  endif()
  if(ARG_ESSAIS AND NOT KY_SANITIZE)
    # The tests' own code is GoogleTest's expansions and calls into the layers, whose libraries keep
    # -O2: at -O1 a test batch compiles in two thirds of the time and the tests run as fast.
    target_compile_options(${cible} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O1>)
  endif()
  if(NOT KY_PCH_ACTIF)
    return()
  endif()
  set(entetes ${KY_ENTETES_COMMUNES})
  if(ARG_ESSAIS)
    list(APPEND entetes <gtest/gtest.h> <chrono> <filesystem> <fstream> <mutex> <sstream> <thread>)
  endif()
  target_precompile_headers(${cible} PRIVATE ${entetes})
endfunction()
