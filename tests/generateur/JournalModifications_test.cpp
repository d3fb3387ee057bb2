#include "base/JournalModifications.h"

#include <gtest/gtest.h>

#include "model/resources/CommandesCours.h"
#include "model/tables/ParametresBase.h"
#include "platform/BoucleFactice.h"
#include "tests/generateur/BaseUniteEssai.h"
#include "tests/objectdb/ModuleLangueEssai.h"

namespace essai_JournalModifications {

// The texts of the keys the line reads (the module is UTF-8, the line Windows-1252).
const std::string ModuleJournal =
    "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<chaines>\n"
    "<chaine cle=\"SupConstH\">h</chaine>\n"
    "<chaine cle=\"SupAffPonderationFormatH\">%dh</chaine>\n"
    "<chaine cle=\"SupAffPonderationFormatHM\">%dh%.2d</chaine>\n"
    "<chaine cle=\"SupTraitementSuppression\">Suppression de cours</chaine>\n"
    "</chaines>\n";

// The unit base open, its first day Monday 2026-08-31, the journal kept, on a fake loop at a known
// instant.
class JournalModificationsUnite : public essai_generateur::TEssaiBaseUnite {
 protected:
  void SetUp() override {
    TEssaiBaseUnite::SetUp();
    FBoucleAvant = plateforme::DefinirBoucle(&Boucle);
    FJournalAvant = EnregistrerJournalModifications(&Journal);
    Boucle.DefinirDateHeure(EncoderDate(2026, 12, 16) + EncoderHeure(8, 30, 0, 0));
    FPremiereAvant = ParametresBase->PremiereDate();
    ParametresBase->SetPremiereDate(EncoderDate(2026, 8, 31));
    ConserverTrace = true;
  }
  void TearDown() override {
    ConserverTrace = false;
    ParametresBase->SetPremiereDate(FPremiereAvant);
    Journal.FermerJournal();
    EnregistrerJournalModifications(FJournalAvant);
    plateforme::DefinirBoucle(FBoucleAvant);
    TEssaiBaseUnite::TearDown();
  }

  TModuleLangueEssai Langue{ModuleJournal};
  plateforme::TBoucleFactice Boucle;
  TJournalModifications Journal;

 private:
  TypeDateHeure FPremiereAvant = 0;
  plateforme::IBoucle* FBoucleAvant = nullptr;
  IJournalModifications* FJournalAvant = nullptr;
};

// The course of the group LATIN, taught by PR001 and PR003: one line, the same whether it is named by
// its record or by one of its resource rows; rows not found write nothing. The group's name, as a
// client may have sent it, holds a tab, a CR and a LF: spaces in the line.
TEST_F(JournalModificationsUnite, UneLigneDeCoursOctetPourOctet) {
  const uint32_t Latin = Ressource("LATIN");
  ASSERT_NE(Latin, 0u);
  ModifierRessource(Latin, [](TypeRessource& R) { EcrireChaineCourte(R.Nom, "La\ttin\r\n"); });
  uint32_t Relation = 0, Cours = 0;
  {
    TRetourPosition Retour(TableRelationsCours);
    void* T = TableRelationsCours.Magasin();
    for (bool Trouve = XiAllerAuPremier(T, 0); Trouve && Relation == 0; Trouve = XiAllerAuSuivant(T, 0))
      if (TableRelationsCours.Ligne().Ressource == Latin) {
        Relation = TableRelationsCours.NumeroCourant();
        Cours = TableRelationsCours.Ligne().Cours;
      }
  }
  ASSERT_NE(Relation, 0u);
  const uint32_t CoursAvant = TableCours.NumeroCourant(), RelationAvant = TableRelationsCours.NumeroCourant();
  const uint32_t ParCours[] = {Cours, 999999};
  const uint32_t ParRelation[] = {999999, Relation};
  JournaliserModification(JournalCours, CM_SUPPRIMER_TOUS_COURS, ParCours);
  JournaliserModification(JournalRelationsCours, CM_SUPPRIMER_TOUS_COURS, ParRelation);
  EXPECT_EQ(TableCours.NumeroCourant(), CoursAvant);
  EXPECT_EQ(TableRelationsCours.NumeroCourant(), RelationAvant);
  // Date, time, command, user; subject, duration, teachers, groups, rooms, weeks, number of weeks,
  // weighting.
  const std::string Ligne =
      "16/12/26\t08:30:00\tSuppression de cours\tSPR\t"
      "Histoire-g\xE9ographie\t1h00\tMartin, Dubois\tLa tin  \tSalle 103\t03 sept. au 26 ao\xFBt\t52\t1\r\n";
  EXPECT_EQ(LireFichierEssai(Journal.NomFichier()), Ligne + Ligne) << Journal.NomFichier();
}

}  // namespace essai_JournalModifications
