# ky_programme_public(<program>...)
# The programs that people and the service account run: readable and executable by every account
# (0755) once linked, whatever the umask of the build (`make run` narrows its own to 077 for the
# files it writes), so that another account can run them from the build.
function(ky_programme_public)
  foreach(programme ${ARGN})
    add_custom_command(TARGET ${programme} POST_BUILD
                       COMMAND chmod 0755 $<TARGET_FILE:${programme}> VERBATIM)
  endforeach()
endfunction()
