# The home folder every test runs with (tests/CMakeLists.txt): `-DETAPE=preparer` makes it empty
# and read-only before the first test; `-DETAPE=verifier` fails when anything appeared in it once
# the last test has run. MAISON names the folder.
if(ETAPE STREQUAL "preparer")
  if(EXISTS "${MAISON}")
    file(CHMOD "${MAISON}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    file(REMOVE_RECURSE "${MAISON}")
  endif()
  file(MAKE_DIRECTORY "${MAISON}")
  file(CHMOD "${MAISON}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                               WORLD_READ WORLD_EXECUTE)
elseif(ETAPE STREQUAL "verifier")
  file(GLOB Contenu LIST_DIRECTORIES true "${MAISON}/*" "${MAISON}/.*")
  list(FILTER Contenu EXCLUDE REGEX "/\\.\\.?$")
  if(Contenu)
    message(FATAL_ERROR "the tests wrote into the home folder ${MAISON}: ${Contenu}")
  endif()
else()
  message(FATAL_ERROR "ETAPE: preparer or verifier")
endif()
