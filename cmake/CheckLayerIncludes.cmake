# cmake -DRACINE=<project root> -P cmake/CheckLayerIncludes.cmake
#
# Fails when a file of a layer includes a header of a higher layer, so that the rule of
# docs/ARCHITECTURE.md holds without a reviewer. A layer is the first folder of a path; its rank is
# below. Layers of equal rank (network/ and users/) may include each other; a folder that does not
# exist yet is simply skipped. A sub-folder listed on its own (server/console, server/programme) is a layer of its own: a
# path belongs to the longest folder listed that starts it. tools/, tests/, bench/ and fuzz/ may include anything, and no layer may
# include them. Headers are included by their path from the project root, so the first component of
# an included path names its layer; system headers name none.
if(NOT RACINE)
  message(FATAL_ERROR "CheckLayerIncludes: give the project root with -DRACINE=<folder>")
endif()

set(RANGS
  platform 0
  runtime 1
  containers 2
  objectdb 3
  model 4
  base 7
  network 8
  users 8
  ui 10
  fenetres 10.5
  server 11
  server/console 12
  server/programme 13
  tools 100
  tests 100
  bench 100
  fuzz 100)

set(COUCHES "")
while(RANGS)
  list(POP_FRONT RANGS Dossier Rang)
  set(RANG_${Dossier} ${Rang})
  if(Rang LESS 100)
    list(APPEND COUCHES ${Dossier})
  endif()
endwhile()

# The layer of a path: the longest layer folder that starts it (empty for none).
function(couche_de Chemin Resultat)
  set(Trouve "")
  foreach(C IN LISTS COUCHES)
    string(LENGTH "${C}" L)
    string(LENGTH "${Trouve}" LT)
    if(Chemin MATCHES "^${C}/" AND L GREATER LT)
      set(Trouve "${C}")
    endif()
  endforeach()
  set(${Resultat} "${Trouve}" PARENT_SCOPE)
endfunction()

set(Fautes 0)
set(Lus 0)
foreach(Couche IN LISTS COUCHES)
  if(NOT IS_DIRECTORY "${RACINE}/${Couche}")
    continue()
  endif()
  file(GLOB_RECURSE Fichiers RELATIVE "${RACINE}" LIST_DIRECTORIES false
       "${RACINE}/${Couche}/*.h" "${RACINE}/${Couche}/*.hpp" "${RACINE}/${Couche}/*.cpp"
       "${RACINE}/${Couche}/*.cc" "${RACINE}/${Couche}/*.inc")
  foreach(Fichier IN LISTS Fichiers)
    couche_de("${Fichier}" Propre)
    if(NOT Propre STREQUAL Couche)
      continue()
    endif()
    math(EXPR Lus "${Lus} + 1")
    file(STRINGS "${RACINE}/${Fichier}" Inclusions REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(Ligne IN LISTS Inclusions)
      if(NOT Ligne MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
        continue()
      endif()
      set(Inclus "${CMAKE_MATCH_1}")
      couche_de("${Inclus}" Premier)
      if(Premier STREQUAL "" OR NOT DEFINED RANG_${Premier})
        continue()
      endif()
      if(RANG_${Premier} GREATER RANG_${Couche})
        message(SEND_ERROR "${Fichier} (${Couche}, rank ${RANG_${Couche}}) includes \"${Inclus}\" "
                           "(${Premier}, rank ${RANG_${Premier}}): a layer includes only the layers "
                           "below it; declare an interface here and register it from above.")
        math(EXPR Fautes "${Fautes} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(Fautes GREATER 0)
  message(FATAL_ERROR "${Fautes} include(s) of a higher layer.")
endif()
message(STATUS "Layer includes: ${Lus} files read, none includes a higher layer.")
