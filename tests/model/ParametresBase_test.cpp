/*
 * Checks the parameters of a base along two paths: setters called directly on the object, and
 * requests sent by code through Executer. Requests need the base opened with Ouvrir and a
 * TParametresEssai, whose Parametres member is the object they change. Both paths are judged by
 * the same traces: the broadcasts and orders recorded by Serveur, the counters of finished
 * commands and written headers, and the modified flag. Oublier separates the traces of the
 * preparation from those of the step under test. Some tables build a new object for each row,
 * while the two request tables keep one object, so there the order of the rows matters.
 */
#include "model/tables/ParametresBase.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/CodesCommandes.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/JoursFeries.h"
#include "runtime/DateHeure.h"
#include "runtime/Octets.h"
#include "tests/model/BaseOuverteEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_parametres_base {

using namespace essai_tables;

namespace {

// Dates are doubles that count days, the fraction being the time of day: Lundi + 0.4 is the same
// Monday in the morning, and an Heure of 0.75 is 18:00. The expected first dates and week numbers
// hold only because this day really is a Monday.
const double Lundi = EncoderDate(2026, 8, 31);
const double NaN = std::nan("");

std::vector<uint8_t> Octets(std::initializer_list<uint8_t> L) { return L; }
// Two pointers in the braces select the vector's range constructor, so this copies the 7 bytes of
// the domain. Those 56 bits leave room for bits 0 to 52, which the locking of past weeks can set.
std::vector<uint8_t> Domaine(const TypeDomaineHebdomadaire& D) { return {D.Octets, D.Octets + 7}; }
// The image is the form in which the export settings are broadcast. It is turned into a vector so
// that it compares directly with TypeDiffusion data.
std::vector<uint8_t> Image(const TParametresExportAutoQuivel& P) {
  const auto I = ImageExportAutoQuivel(P);
  return {I.begin(), I.end()};
}

class TEssaiParametresBase : public TEssaiBaseOuverte {};

}  // namespace

// Whatever the day and hour given, the first date falls back to the Monday at midnight of that
// week: Wednesday (Lundi + 2) and late Sunday (Lundi + 6.99) both give Lundi. The last date is 364
// days later, so the period covers 365 days, both ends included.
TEST(ParametresBase, UneNouvelleInstanceCommenceUnLundiAMinuit) {
  struct Cas {
    const char* Nom;
    double Aujourdhui;
  };
  const Cas Tous[] = {
      {"un lundi matin", Lundi + 0.4},
      {"un mercredi", Lundi + 2},
      {"un dimanche soir", Lundi + 6.99},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    const TParametresBase P(C.Aujourdhui);
    EXPECT_EQ(P.PremiereDate(), Lundi);
    EXPECT_EQ(P.DerniereDate(), Lundi + 364);
    EXPECT_TRUE(P.DomaineVerrouillage().EstVide());
    EXPECT_EQ(P.JoursOuvres(), TJoursOuvres::JoursParDefaut);
    EXPECT_EQ(P.ParametresExportAutoQuivel(), TParametresExportAutoQuivel{});
    EXPECT_EQ(P.ParametresExportAutoQuivel().Heure, 0.75);
    EXPECT_EQ(P.ParametresExportAutoQuivel().NombreHeures, 12);
    EXPECT_FALSE(P.ClotureAutomatique() || P.LienSelonAutresClasses() || P.ActivationModulesEtCursus());
    EXPECT_TRUE(P.EnCommande());
    EXPECT_FALSE(P.EstModifie());
  }
}

// Each setter: the value already held sends and marks nothing; a new one is one command that
// broadcasts its bytes at depth 1 and marks the parameters modified until the save clears them.
TEST_F(TEssaiParametresBase, UnSetteurNeDiffuseQuUnChangement) {
  TParametresExportAutoQuivel Export;
  Export.Dossier = "/srv/export";
  Export.Actif = true;
  Export.Mode = 3;
  Export.Heure = 0.25;
  Export.NombreHeures = 4;
  const TypeDomaineHebdomadaire Verrou = TypeDomaineHebdomadaire::Semaines(1, 3);
  // Inchange sets the value a new object already holds, Change a different one. Programmations is
  // the count expected in Fiche after the change; only the export settings raise it.
  struct Cas {
    const char* Nom;
    std::function<void(TParametresBase&)> Inchange, Change;
    uint32_t Code;
    std::vector<uint8_t> Donnees;
    int32_t Programmations;
  };
  // The value built from byte 2 must be broadcast as 2: a TypeBooleen keeps the byte it was given
  // and is not reduced to 1. The first date has no Change because changing it broadcasts more than
  // once; its own test follows.
  const Cas Tous[] = {
      {"cloture", [](auto& P) { P.SetClotureAutomatique(false); },
       [](auto& P) { P.SetClotureAutomatique(TypeBooleen::DepuisOctet(2)); }, CM_MODIFIER_CLOTUREAUTOMATIQUE,
       Octets({2}), 0},
      {"lien", [](auto& P) { P.SetLienSelonAutresClasses(false); }, [](auto& P) { P.SetLienSelonAutresClasses(true); },
       CM_MODIFIER_LIENSELONAUTRESCLASSES, Octets({1}), 0},
      {"modules", [](auto& P) { P.SetActivationModulesEtCursus(false); },
       [](auto& P) { P.SetActivationModulesEtCursus(true); }, CM_MODIFIER_ACTIVATIONMODULESETCURSUS, Octets({1}), 0},
      {"verrouillage", [](auto& P) { P.SetDomaineVerrouillage({}); },
       [&](auto& P) { P.SetDomaineVerrouillage(Verrou); }, CM_MODIFIER_DOMAINEVERROUILLAGE, Domaine(Verrou), 0},
      {"export", [](auto& P) { P.SetParametresExportAutoQuivel({}); },
       [&](auto& P) { P.SetParametresExportAutoQuivel(Export); }, CM_MODIFIER_PARAMETRESEXPORTAUTOQUIVEL,
       Image(Export), 1},
      {"premiere date", [](auto& P) { P.SetPremiereDate(Lundi); }, nullptr, 0, {}, 0},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    // A new object for each row makes the default the value held, which Inchange depends on.
    // Oublier comes after the construction so that only the setters are counted.
    TParametresBase P(Lundi);
    Oublier();
    C.Inchange(P);
    EXPECT_TRUE(Serveur.DiffusionsRecues.empty());
    EXPECT_EQ(GCommandesTerminees, 0);
    EXPECT_FALSE(P.EstModifie());
    if (!C.Change) continue;
    C.Change(P);
    EXPECT_EQ(Serveur.DiffusionsRecues, (std::vector<TypeDiffusion>{{C.Code, 0, C.Donnees, 1}}));
    EXPECT_EQ(GCommandesTerminees, 1);
    EXPECT_EQ(Fiche.Programmations, C.Programmations);
    EXPECT_TRUE(P.EstModifie());
    P.SetModifie(false);
    EXPECT_FALSE(P.EstModifie());
    C.Change(P);  // again: held already
    EXPECT_EQ(Serveur.DiffusionsRecues.size(), 1u);
  }
  // The broadcast image: the folder's place is 0, the fields at their offsets.
  const std::vector<uint8_t> I = Image(Export);
  // Byte 4 is Actif and byte 5 is Mode; bytes 6 and 7 stay zero, so that Heure starts at 8 and
  // NombreHeures at 16. The request test further down builds its data with the same layout.
  EXPECT_EQ(std::vector<uint8_t>(I.begin(), I.begin() + 8), Octets({0, 0, 0, 0, 1, 3, 0, 0}));
  EXPECT_EQ(LireDoubleLE(I.data() + 8), 0.25);
  EXPECT_EQ(LireLE<int32_t>(I.data() + 16), 4);
}

// Moving the first date from Lundi - 7 to Lundi moves the period to Lundi .. Lundi + 364. The
// holidays prepared here straddle both of its ends: Lundi - 3 .. Lundi + 1 must become Lundi ..
// Lundi + 1, and Lundi + 360 .. Lundi + 370 must stop at Lundi + 364. The single day at Lundi + 60
// lies inside and stays as it is.
TEST_F(TEssaiParametresBase, UneNouvellePremiereDateVideLeVerrouillageEtLimiteLesFeries) {
  TParametresEssai Essai(Lundi - 7);
  TParametresBase& P = Essai.Parametres;
  Ouvrir();
  P.SetDomaineVerrouillage(TypeDomaineHebdomadaire::Semaines(1, 2));
  ASSERT_TRUE(Executer(CM_AJOUTER_JOURS_FERIES, 0, Dates({Lundi - 3, Lundi + 1})));
  ASSERT_TRUE(Executer(CM_AJOUTER_UN_JOUR_FERIE, 0, Dates({Lundi + 60})));
  ASSERT_TRUE(Executer(CM_AJOUTER_JOURS_FERIES, 0, Dates({Lundi + 360, Lundi + 370})));
  // The preparation has itself modified the parameters and sent broadcasts. Without these two
  // resets the checks below could pass or fail because of it.
  P.SetModifie(false);
  Oublier();

  P.SetPremiereDate(Lundi);
  EXPECT_EQ(P.PremiereDate(), Lundi);
  EXPECT_TRUE(P.DomaineVerrouillage().EstVide());
  EXPECT_TRUE(P.EstModifie());
  // The lock domain's broadcast is nested inside the date's, which comes last.
  EXPECT_EQ(Serveur.DiffusionsRecues,
            (std::vector<TypeDiffusion>{{CM_MODIFIER_DOMAINEVERROUILLAGE, 0, Domaine({}), 2},
                                        {CM_MODIFIER_PREMIEREDATE, 0, Dates({Lundi}), 1}}));
  // Two broadcasts but one finished command: the nested command that empties the lock domain is
  // not counted, only the outermost one.
  EXPECT_EQ(GCommandesTerminees, 1);
  for (const auto& [Date, Ferie] : std::vector<std::pair<double, bool>>{
           {Lundi - 1, false}, {Lundi, true}, {Lundi + 1, true}, {Lundi + 60, true}, {Lundi + 364, true},
           {Lundi + 365, false}})
    EXPECT_EQ(EstJourFerie(Date), Ferie) << Date - Lundi;
  EXPECT_EQ(Serveur.Ordres.size(), 2u);  // the two intervals clipped, written through

  Oublier();
  P.SetPremiereDate(Lundi);
  EXPECT_TRUE(Serveur.DiffusionsRecues.empty());
  EXPECT_TRUE(Serveur.Ordres.empty());
}

// The last bit set is the number of whole weeks elapsed since the first date: 28 days give 28 / 7
// = 4, while 27.9 days still give 3. The result is capped at bit 52, as 60 weeks show. Half a day
// before the first date must set nothing, although -0.5 / 7 truncated towards zero would give 0
// and set bit 0.
TEST_F(TEssaiParametresBase, VerrouillerLesSemainesPassees) {
  struct Cas {
    const char* Nom;
    double Aujourdhui;
    int Derniere;  // bits 0 to Derniere set; -1: none
  };
  const Cas Tous[] = {
      {"premier jour de la semaine 5", Lundi + 28, 4},
      {"dernier jour de la semaine 4", Lundi + 27.9, 3},
      {"semaine 1", Lundi, 0},
      {"avant la premiere date", Lundi - 0.5, -1},
      {"apres 60 semaines", Lundi + 7 * 60, 52},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    TParametresBase P(Lundi);
    TypeDomaineHebdomadaire Avant;
    Avant.Inclure(40);  // a week locked by hand stays locked
    P.SetDomaineVerrouillage(Avant);
    P.VerrouillerSemainesPassees(C.Aujourdhui);
    // The expected domain starts from the one locked by hand, since past weeks are added to it and
    // do not replace it.
    TypeDomaineHebdomadaire Attendu = Avant;
    for (int Bit = 0; Bit <= C.Derniere; ++Bit) Attendu.Inclure(Bit);
    EXPECT_EQ(P.DomaineVerrouillage(), Attendu);
  }
}

// Family 0x01 through the dispatcher: every request writes the header once its data are read; data
// too short, or a date or hour that is no date of the calendar, are refused before anything is written.
TEST_F(TEssaiParametresBase, LesRequetesDeLaFamille01) {
  TParametresEssai Essai(Lundi);
  TParametresBase& P = Essai.Parametres;
  // Laid out like the broadcast image: 4 bytes in the folder's place, Actif = 1, Mode = 2, two
  // filler bytes, then Heure at 8 and NombreHeures = 6 at 16. The first 4 bytes are deliberately
  // not zero, to show that they are not used.
  std::vector<uint8_t> Export = Octets({0xEF, 0xBE, 0xAD, 0xDE, 1, 2, 0, 0});  // a pointer's bytes first
  const std::vector<uint8_t> Heure = Dates({0.5});
  Export.insert(Export.end(), Heure.begin(), Heure.end());
  Export.insert(Export.end(), {6, 0, 0, 0, 0, 0, 0, 0});
  // The same with an hour that is no date.
  std::vector<uint8_t> ExportNaN = Export, Export1e300 = Export;
  // NaN and 1e300 are both needed: 1e300 is a finite number, so a test for finiteness alone would
  // let it through.
  const std::vector<uint8_t> HeureNaN = Dates({NaN}), Heure1e300 = Dates({1e300});
  std::copy(HeureNaN.begin(), HeureNaN.end(), ExportNaN.begin() + 8);
  std::copy(Heure1e300.begin(), Heure1e300.end(), Export1e300.begin() + 8);
  struct Cas {
    const char* Nom;
    uint32_t Code;
    std::vector<uint8_t> Donnees;
    bool Resultat;
    int32_t Entetes;
    size_t Diffusions;
  };
  // The rows act on one object, in order. The date comes before the locking because a domain
  // already locked would add a second, nested broadcast. The modules row sends the value already
  // held: it is answered True and writes the header, but broadcasts nothing. An unknown code also
  // writes the header, yet answers False.
  const Cas Tous[] = {
      {"premiere date", CM_MODIFIER_PREMIEREDATE, Dates({Lundi + 7}), true, 1, 1},  // no week locked yet
      {"date NaN", CM_MODIFIER_PREMIEREDATE, Dates({NaN}), false, 0, 0},
      {"date infinie", CM_MODIFIER_PREMIEREDATE, Dates({std::numeric_limits<double>::infinity()}), false, 0, 0},
      {"date hors du calendrier", CM_MODIFIER_PREMIEREDATE, Dates({-1e6}), false, 0, 0},
      {"date trop courte", CM_MODIFIER_PREMIEREDATE, Octets({0, 0, 0, 0, 0, 0, 0}), false, 0, 0},
      {"verrouillage, bit 0 garde", CM_MODIFIER_DOMAINEVERROUILLAGE, Octets({0x07, 0, 0, 0, 0, 0, 0x80}), true, 1, 1},
      {"cloture", CM_MODIFIER_CLOTUREAUTOMATIQUE, Octets({1}), true, 1, 1},
      {"lien", CM_MODIFIER_LIENSELONAUTRESCLASSES, Octets({1}), true, 1, 1},
      {"modules", CM_MODIFIER_ACTIVATIONMODULESETCURSUS, Octets({0}), true, 1, 0},
      {"export", CM_MODIFIER_PARAMETRESEXPORTAUTOQUIVEL, Export, true, 1, 1},
      {"export, heure NaN", CM_MODIFIER_PARAMETRESEXPORTAUTOQUIVEL, ExportNaN, false, 0, 0},
      {"export, heure de 1e300", CM_MODIFIER_PARAMETRESEXPORTAUTOQUIVEL, Export1e300, false, 0, 0},
      {"export trop court", CM_MODIFIER_PARAMETRESEXPORTAUTOQUIVEL, Octets({0, 0, 0, 0, 1, 2}), false, 0, 0},
      {"code inconnu", 0x80010E00, {}, false, 1, 0},
      {"code d'un parametre general sans traitement", CM_MODIFIER_APPORTMATIEREPARDEFAUT, {}, false, 1, 0},
  };
  TParametresExportAutoQuivel DuServeur;
  DuServeur.Dossier = "/srv/export";
  // The folder is set on the server's side first, so that the final check can tell whether a
  // request replaced it.
  P.SetParametresExportAutoQuivel(DuServeur);
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    Ouvrir();
    EXPECT_EQ(Executer(C.Code, 0, C.Donnees), C.Resultat);
    EXPECT_EQ(GEntetesEcrits, C.Entetes);
    EXPECT_EQ(Serveur.DiffusionsRecues.size(), C.Diffusions);
    EXPECT_FALSE(P.EnCommande());
    FermerFichiersBase(true);
  }
  EXPECT_EQ(P.PremiereDate(), Lundi + 7);
  // The domain is stored as received, including bit 0 and the highest bit of the last byte, which
  // is bit 55.
  EXPECT_EQ(Domaine(P.DomaineVerrouillage()), Octets({0x07, 0, 0, 0, 0, 0, 0x80}));
  EXPECT_TRUE(P.ClotureAutomatique() && P.LienSelonAutresClasses());
  // The folder stays the server's; the rest is the request's; the broadcast carries 0 for the folder.
  EXPECT_EQ(P.ParametresExportAutoQuivel(), (TParametresExportAutoQuivel{"/srv/export", true, 2, 0.5, 6}));
}

// Family 0x02: the working days, bit 0 dropped; a set without a day is refused.
TEST_F(TEssaiParametresBase, LesJoursOuvresParLaFamille02EtLaGrille) {
  TParametresEssai Essai(Lundi);
  TParametresBase& P = Essai.Parametres;
  struct Cas {
    const char* Nom;
    uint32_t Code;
    std::vector<uint8_t> Donnees;
    bool Resultat;
    uint8_t Jours;
    int32_t Entetes;
    size_t Diffusions;
  };
  // Bit 1 is Monday and bit 7 Sunday. Bit 0 is dropped before the comparison and the broadcast:
  // 0x7D becomes 0x7C, so sending 0x7C next changes nothing. Jours is the set held after the row,
  // hence the previous one when the request is refused.
  const Cas Tous[] = {
      {"lundi a dimanche", CM_MODIFIER_JOURSOUVRES, Octets({0xFF}), true, 0xFE, 1, 1},
      {"aucun jour", CM_MODIFIER_JOURSOUVRES, Octets({0x00}), false, 0xFE, 1, 0},
      {"le bit 0 seul", CM_MODIFIER_JOURSOUVRES, Octets({0x01}), false, 0xFE, 1, 0},
      {"mardi a samedi", CM_MODIFIER_JOURSOUVRES, Octets({0x7D}), true, 0x7C, 1, 1},
      {"le meme ensemble", CM_MODIFIER_JOURSOUVRES, Octets({0x7C}), true, 0x7C, 1, 0},
      {"sans donnees", CM_MODIFIER_JOURSOUVRES, {}, false, 0x7C, 0, 0},
      {"code inconnu", CM_MODIFIER_DEMIJOURSLIBRES, Octets({0x02}), false, 0x7C, 1, 0},
  };
  Ouvrir();
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    Oublier();
    EXPECT_EQ(Executer(C.Code, 0, C.Donnees), C.Resultat);
    EXPECT_EQ(P.JoursOuvres(), C.Jours);
    EXPECT_EQ(GEntetesEcrits, C.Entetes);
    ASSERT_EQ(Serveur.DiffusionsRecues.size(), C.Diffusions);
    if (C.Diffusions) {
      EXPECT_EQ(Serveur.DiffusionsRecues[0], (TypeDiffusion{CM_MODIFIER_JOURSOUVRES, 0, Octets({C.Jours}), 1}));
    }
    EXPECT_FALSE(P.JoursOuvresBase().EnCommande());
  }
  EXPECT_TRUE(P.EstModifie());
  P.SetModifie(false);
  // The working days have a modified flag of their own, which clearing the parameters' flag must
  // clear too.
  EXPECT_FALSE(P.JoursOuvresBase().Modifie());

  // The grid follows the set through the parameters' own setter; a set without a day leaves it.
  P.SetJoursOuvres(0b00111110);
  // 0b00111110 has bits 1 to 5 set, Monday to Friday: 5 days, the last at index 4 because the grid
  // counts from 0.
  EXPECT_EQ(NombreJours, 5);
  EXPECT_EQ(DernierJour, 4);
  EXPECT_EQ(NombrePlaces, 5 * NombrePlacesParJour);
  // Unlike the request, the setter accepts an empty set and stores it; only the grid keeps its 5
  // days.
  P.SetJoursOuvres(0);
  EXPECT_EQ(P.JoursOuvres(), 0);
  EXPECT_EQ(NombreJours, 5);
  // The grid's dimensions are globals that outlive the test, so they are put back for the tests
  // that run after it.
  ReinitialiserDimensionsGrille();
}

}  // namespace essai_parametres_base
