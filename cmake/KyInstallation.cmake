# What `make install` puts where, under CMAKE_INSTALL_PREFIX (/usr/local by default; DESTDIR honoured):
# - the four programs, in bin/;
# - the files they read at run time, the language files, in share/kyserveur/, where an installed
#   program finds them from its own folder (platform/Emplacements.h), never from this build;
# - the documentation, in share/doc/kyserveur/;
# - what runs the server as a systemd service: the template unit kyserveur@.service (its instance is
#   the planning) in lib/systemd/system/, the service account in lib/sysusers.d/, its folders in
#   lib/tmpfiles.d/ (systemd reads all three under /usr/local as under /usr), and an example of the
#   environment file /etc/kyserveur/kyserveur.conf in the documentation.
# The unit is printed by the server built here (`kyserveur --unite-systemd`), so that it is the one
# the program prints, naming the program where this prefix puts it (server/Installation.h): the
# prefix is fixed when the build is configured, and an installation under another one is refused.
# Directories and files are made readable by every account whatever the umask of the installation.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
install(TARGETS kyserveur kycontroleur kyclient kybasedemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
file(GLOB ky_langues_installees CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/langues/Config.lng
                                                  ${PROJECT_SOURCE_DIR}/langues/*.chaines)
install(FILES ${ky_langues_installees} DESTINATION ${CMAKE_INSTALL_DATADIR}/kyserveur)
# The documentation's folder is named after the programs, as Debian names it.
install(FILES README.md docs/ARCHITECTURE.md installation/kyserveur.conf DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kyserveur)
install(FILES tools/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kyserveur RENAME OUTILS.md)
install(FILES installation/kyserveur.sysusers DESTINATION lib/sysusers.d RENAME kyserveur.conf)
install(FILES installation/kyserveur.tmpfiles DESTINATION lib/tmpfiles.d RENAME kyserveur.conf)
install(CODE "
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL \"${CMAKE_INSTALL_PREFIX}\")
    message(FATAL_ERROR \"This build names its programs under ${CMAKE_INSTALL_PREFIX}: configure it with \"
                        \"-DCMAKE_INSTALL_PREFIX=\${CMAKE_INSTALL_PREFIX} (make install PREFIX=\${CMAKE_INSTALL_PREFIX}).\")
  endif()
  set(ky_unite \"${CMAKE_BINARY_DIR}/installation/kyserveur@.service\")
  file(MAKE_DIRECTORY \"${CMAKE_BINARY_DIR}/installation\")
  execute_process(COMMAND \"$<TARGET_FILE:kyserveur>\" --unite-systemd OUTPUT_FILE \"\${ky_unite}\"
                  ERROR_VARIABLE ky_erreur RESULT_VARIABLE ky_statut)
  if(NOT ky_statut EQUAL 0)
    message(FATAL_ERROR \"kyserveur --unite-systemd failed (\${ky_statut}): \${ky_erreur}\")
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\" TYPE FILE
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES \"\${ky_unite}\")
")
