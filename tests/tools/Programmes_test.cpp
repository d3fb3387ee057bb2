// What every program says to a person who asks it: its usage, its version, and a refused option, as
// real processes, in the language of the run (UTF-8 French).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/ProcessusEssai.h"

namespace {

TEST(Programmes, AideVersionEtOptionInconnue) {
  const struct {
    const char* Nom;
    std::string Chemin;
  } Programmes[] = {
      {"kyserveur", KY_PROGRAMME_SERVEUR},
      {"kycontroleur", KY_PROGRAMME_CONTROLEUR},
      {"kyclient", KY_PROGRAMME_CLIENT},
      {"kybasedemo", KY_PROGRAMME_BASEDEMO},
  };
  const struct {
    const char* Option;
    int Statut;
    bool SurLaSortie;  // else on the standard error
    const char* Debut;  // before the program's name
    std::vector<std::string> Attendus;
  } Cas[] = {
      {"--help", 0, true, "usage : ", {"Codes de sortie", "64 ligne de commande", "Exemple : ", "\xC3\xA9"}},
      {"--version", 0, true, "", {" CORVALA"}},
      {"--inconnue", 64, false, "", {": option inconnue : --inconnue\n", "usage : "}},
  };
  for (const auto& P : Programmes)
    for (const auto& C : Cas) {
      TProcessusEssai Processus(P.Chemin, {C.Option});
      EXPECT_EQ(Processus.Attendre(), C.Statut) << P.Nom << " " << C.Option << "\n" << Processus.Erreur();
      const std::string& Texte = C.SurLaSortie ? Processus.Sortie() : Processus.Erreur();
      EXPECT_EQ(Texte.rfind(C.Debut + std::string(P.Nom), 0), 0u) << Texte;
      for (const std::string& Attendu : C.Attendus)
        EXPECT_NE(Texte.find(Attendu), std::string::npos) << P.Nom << " " << C.Option << " lacks " << Attendu << ":\n"
                                                          << Texte;
      // Text for people is UTF-8: no Windows-1252 byte of an accented letter stands alone.
      EXPECT_EQ(Texte.find('\xE9'), std::string::npos) << Texte;
      EXPECT_EQ(Texte.find('\r'), std::string::npos);
    }
}

}  // namespace
