#pragma once
// The paths of the checkout and the build that a test or benchmark program is given, each defined in
// the program's one generated unit (cmake/KyLayer.cmake, ky_chemins_essai) and named by a macro of the
// same name in capitals, KY_PROGRAMME_SERVEUR for ky_programme_serveur: only that unit changes from
// one checkout to another. A program uses only the names it is given.
extern "C" {
extern const char ky_programme_serveur[];
extern const char ky_programme_controleur[];
extern const char ky_programme_client[];
extern const char ky_programme_basedemo[];
extern const char ky_dossier_langues[];
extern const char ky_dossier_references[];
extern const char ky_dossier_obtenus[];
extern const char ky_script_run[];
extern const char ky_script_smtp[];
extern const char ky_lecteur_quivel[];
extern const char ky_construction[];
extern const char ky_dossier_construction[];
extern const char ky_bibliotheque_appels[];
extern const char ky_programme_appels[];
extern const char ky_programme_cmake[];
extern const char ky_prefixe_installation[];
extern const char ky_dossier_emplacements_banc[];
}
