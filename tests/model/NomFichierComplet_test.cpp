#include "model/tables/NomFichierComplet.h"

#include <gtest/gtest.h>

// Its own namespace: the units of this program are compiled in batches.
namespace essai_nom_fichier_complet {

namespace {

TEST(NomFichierComplet, LeDossierSansSonSeparateurFinal) {
  struct Cas {
    const char* Nom;
    const char* Dossier;
  };
  const Cas Tous[] = {
      {"", ""},
      {"index.htm", ""},
      {"/srv/html/index.htm", "/srv/html"},
      {"C:\\Dossier_HTML\\Lycee\\index.htm", "C:\\Dossier_HTML\\Lycee"},
      {"C:\\index.htm", "C:\\"},  // a root keeps its separator
      {"/index.htm", "/"},
      {"C:index.htm", "C:"},
      {"\\\\serveur\\partage\\index.htm", "\\\\serveur\\partage"},
      {"/srv/html/", "/srv/html"},
  };
  for (const Cas& C : Tous) {
    TNomFichierCompletHTML Nom;
    Nom.NomFichier = C.Nom;
    EXPECT_EQ(Nom.Dossier(), C.Dossier) << C.Nom;
  }
}

}  // namespace

}  // namespace essai_nom_fichier_complet
