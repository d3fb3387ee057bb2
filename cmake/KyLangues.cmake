# ky_langues_a_cote(<program>)
# Copies "Config.lng" and the language modules of langues/ beside <program>, where it looks for them
# when KY_LANGUES is not set (platform/Emplacements.h). The copy follows every change of the files.
function(ky_langues_a_cote programme)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/langues/Config.lng
                                      ${PROJECT_SOURCE_DIR}/langues/*.chaines)
  set(copies)
  foreach(source ${sources})
    get_filename_component(nom ${source} NAME)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${nom}
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source}
                               ${CMAKE_CURRENT_BINARY_DIR}/${nom}
                       DEPENDS ${source} VERBATIM)
    list(APPEND copies ${CMAKE_CURRENT_BINARY_DIR}/${nom})
  endforeach()
  add_custom_target(${programme}_langues ALL DEPENDS ${copies})
  add_dependencies(${programme} ${programme}_langues)
endfunction()
