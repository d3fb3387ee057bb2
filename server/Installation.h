// Where `make install` puts the programs: the build's installation prefix, fixed when the build is
// configured (CMAKE_INSTALL_PREFIX, /usr/local by default).
//
// A service runs the installed program, never a build: a build under a home folder or /tmp is
// hidden from it by its own hardening (ProtectHome=, PrivateTmp=), and the service account may not
// read it. So the units a program prints name the program where `make install` put it, or will put
// it, whether they are printed by the installed program or by its build.
#pragma once

#include <string>
#include <string_view>

// The server program's name, as installed.
inline constexpr char NomProgrammeServeur[] = "kyserveur";

// The installed program Nom: the installation's programs folder, "/", Nom.
std::string CheminProgrammeInstalle(std::string_view Nom);
