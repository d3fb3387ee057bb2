// Resources read from the older layouts of their file, as a base of an older version gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "model/placement/Sites.h"
#include "model/resources/Calendriers.h"
#include "model/resources/Ressources.h"
#include "model/tables/Civilites.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/StatutsProfesseurs.h"
#include "tests/model/AnciennesDispositions.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_ressources_anciennes {

using namespace essai_tables;
using namespace anciennes_dispositions;

namespace {

// What a test compares of a loaded resource.
struct TypeVue {
  // The texts are std::string copies, so a view stays valid once the tables are freed and can be
  // compared with one taken from a later load.
  std::string Nom, Prenom, Code, MotDePasse, Email, Proprietaire;
  uint32_t Numero;
  int32_t EffectifSaisi, EffectifCalcule, MaxHeuresJour, MaxHeuresHebdo;
  uint8_t HorsEnseignement, LiensSelonEleves, Protection, ModeCalculHS;
  uint32_t Civilite, Statut, Calendrier, Cursus, Site;
  // Views are filled by position, here and in the expected values of the tests, so a field added
  // or moved must follow the same order in all of them.
  int32_t NombreSalles, QuotiteService, QuotiteT1, QuotiteT1MaxHebdo, QuotiteT1MaxCycle, QuotiteT2, QuotiteT3,
      NombreMois, QuotiteMensuelle;
  // Memberwise equality: one differing field fails a comparison.
  bool operator==(const TypeVue&) const = default;
};
// Fills the view in the declared order of its fields. Neighbours of the same type, such as the
// quotas, would swap without a compile error.
TypeVue Vue(const TypeRessource& R) {
  return TypeVue{Texte(R.Nom),           Texte(R.Prenom),      Texte(R.Code),          Texte(R.MotDePasse),
                 Texte(R.Email),         Texte(R.Proprietaire), R.Numero,             R.EffectifSaisi,
                 R.EffectifCalcule,      R.MaxHeuresJour,      R.MaxHeuresHebdo,       R.HorsEnseignement,
                 R.LiensSelonEleves,     R.Protection,         R.ModeCalculHS,         R.Civilite,
                 R.Statut,               R.Calendrier,         R.Cursus,               R.Site,
                 R.NombreSalles,         R.QuotiteService,     R.QuotiteT1,            R.QuotiteT1MaxHebdo,
                 R.QuotiteT1MaxCycle,    R.QuotiteT2,          R.QuotiteT3,            R.NombreMois,
                 R.QuotiteMensuelle};
}
// GoogleTest prints a failed comparison through this operator. The uint8_t flags are cast to int
// because a stream would write them as characters.
std::ostream& operator<<(std::ostream& Flux, const TypeVue& V) {
  return Flux << V.Nom << "/" << V.Prenom << "/" << V.Code << " mdp " << V.MotDePasse << " mail " << V.Email
              << " prop " << V.Proprietaire << " num " << V.Numero << " eff " << V.EffectifSaisi << "/"
              << V.EffectifCalcule << " max " << V.MaxHeuresJour << "/" << V.MaxHeuresHebdo << " hors "
              << int(V.HorsEnseignement) << " liens " << int(V.LiensSelonEleves) << " prot " << int(V.Protection)
              << " hs " << int(V.ModeCalculHS) << " civ " << V.Civilite << " st " << V.Statut << " cal "
              << V.Calendrier << " cur " << V.Cursus << " site " << V.Site << " salles " << V.NombreSalles
              << " q " << V.QuotiteService << "/" << V.QuotiteT1 << "/" << V.QuotiteT1MaxHebdo << "/"
              << V.QuotiteT1MaxCycle << "/" << V.QuotiteT2 << "/" << V.QuotiteT3 << "/" << V.NombreMois << "/"
              << V.QuotiteMensuelle;
}

// Fixture that replays the loading of an older base: a test writes a table file in an old layout,
// LireBaseAncienne loads it under a chosen version, and the small readers below fetch rows by
// record number.
class TEssaiRessourcesAnciennes : public TEssaiTablesReference {
 protected:
  void TearDown() override {
    // GestionParEleves is a global that a test case may switch on; it is reset here so that the
    // next test starts without it, even after a failure.
    GestionParEleves = false;
    TEssaiTablesReference::TearDown();
  }
  // The tables made and read as a base of version Version is read: the resources through the
  // layout the version selects, the other tables (not converted here) through their current one;
  // write-through off, as while a base is read.
  void LireBaseAncienne(const TypeVersion& Version) {
    LibererToutesTables();
    // The counters restart at zero, so the numbers that the load itself gives follow file order
    // from 1.
    CompteursTables.fill(0);
    Oublier();
    CreerToutesTables();
    // The flag and the version must be set before Reinscrire, since the resources' layout is
    // chosen at registration, not when the rows are read.
    BaseAConvertir = true;
    VersionBaseCourante = Version;
    Reinscrire();
    EcritureImmediate = false;
    LireTablesInscrites();
    EcritureImmediate = true;
    // The globals are put back before the assertion, because a failing ASSERT leaves the function
    // at once and would let them leak into what runs next.
    BaseAConvertir = false;
    ASSERT_FALSE(ChargementInterrompu);
  }
  // The resources' registration made again in its own number.
  static void Reinscrire() {
    // A registration takes the number after the current count. Were the resources table number 5
    // of 20, the count would drop to 4, the registration would take 5 again, and the count would
    // return to 20, leaving the other tables in place.
    const int32_t Total = NombreTablesInscrites;
    NombreTablesInscrites = TableRessources.Numero() - 1;
    InscrireRessources();
    NombreTablesInscrites = Total;
  }
  // Moves the table's cursor to the record and returns a copy of the row, which later moves do not
  // change. EXPECT is used because ASSERT cannot stand in a function that returns a value.
  static TypeRessource Ligne(uint32_t Enregistrement) {
    EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), Enregistrement));
    return TableRessources.Ligne();
  }
  // The status record's figures.
  static TypeStatutProfesseur Statut(uint32_t Enregistrement) {
    EXPECT_TRUE(XiAllerA(TableStatutsProfesseurs.Magasin(), Enregistrement));
    return TableStatutsProfesseurs.Ligne();
  }
  // The rounding works on the current status row, so the cursor is placed on the wanted status
  // first.
  static int32_t Arrondi(uint32_t StatutEnregistrement, int32_t Valeur) {
    EXPECT_TRUE(XiAllerA(TableStatutsProfesseurs.Magasin(), StatutEnregistrement));
    return static_cast<int32_t>(ArrondirSelonStatutProfesseur(Valeur));
  }
};

TypeVersion Version(uint32_t Majeur, uint32_t Mineur, uint32_t Release) {
  return TypeVersion{"", Majeur, Mineur, Release, 0};
}

}  // namespace

// A teacher, a class, a room and a part written in each older layout come back with the fields the
// layout holds and the values the rules give for those it lacks.
TEST_F(TEssaiRessourcesAnciennes, ChaqueDispositionDonneLesFichesAttendues) {
  Charger();
  // The rows the references name, from the current files.
  ASSERT_TRUE(XiAllerA(TableCivilites.Magasin(), 1));
  // Files refer to rows by identifier while loaded resources hold record numbers: this identifier
  // is written in the teacher's row, and the expected view has record 1.
  const int32_t IdentCivilite = TableCivilites.Ligne().Ident;
  ASSERT_TRUE(TrouverStatutProfesseurParDefaut());
  const uint32_t StatutDefaut = TableStatutsProfesseurs.NumeroCourant();
  // Another status, of another ratio, for the layouts that name one.
  uint32_t Autre = 0;
  double RapportAutre = 0;
  // The walk ends when XiAllerA fails past the last record. The first status that is not the
  // default and has a positive ratio is kept.
  for (uint32_t E = 1; XiAllerA(TableStatutsProfesseurs.Magasin(), E); ++E) {
    if (E != StatutDefaut && RapportStatutProfesseur() > 0 && Autre == 0) {
      Autre = E;
      RapportAutre = RapportStatutProfesseur();
    }
  }
  // Without a second status, a reference read from the file could not be told from the fallback to
  // the default.
  ASSERT_NE(Autre, 0u);
  const int32_t IdentAutre = Statut(Autre).Ident;
  ASSERT_TRUE(XiAllerA(TableCalendriers.Magasin(), 1));
  const int32_t IdentCalendrier = TableCalendriers.Ligne().Ident;
  const uint32_t SiteSalles = InstanceSites().SiteParDefaut(GR_Salle);

  struct TypeCas {
    int n;
    TypeVersion Version;
    bool ParEleves = false;
  };
  // Layout 3 comes twice because releases 47 and 48 treat a room's protection differently, and
  // layout 17 twice to load it with and without GestionParEleves.
  std::vector<TypeCas> Cas = {{1, Version(2, 0, 14)}, {2, Version(2, 0, 15)}, {3, Version(2, 0, 48)},
                              {3, Version(2, 0, 47)}, {4, Version(2, 0, 86)}, {5, Version(2, 0, 87)},
                              {6, Version(2, 0, 91)}, {7, Version(2, 0, 92)}, {8, Version(2, 0, 100)},
                              {9, Version(2, 0, 104)}, {10, Version(2, 0, 110)}, {11, Version(2, 5, 0)},
                              {12, Version(3, 0, 0)}, {13, Version(3, 0, 3)}, {14, Version(3, 1, 0)},
                              {15, Version(3, 1, 6)}, {16, Version(3, 1, 14)}, {17, Version(3, 9, 9)},
                              {17, Version(4, 0, 0), true}, {18, Version(4, 0, 3)}, {19, Version(4, 0, 6)},
                              {20, Version(4, 0, 9)}};
  for (const TypeCas& C : Cas) {
    const int n = C.n;
    SCOPED_TRACE("disposition " + std::to_string(n) + " base " + std::to_string(C.Version.Mineur) + "." +
                 std::to_string(C.Version.Release));
    const bool SansPrenom = n <= 13;  // one name; a teacher's is split
    TypeRessourceAncienne P;
    P.Genre = GR_Professeur;
    P.Nom = SansPrenom ? "DUPONT Jean-Marc" : "DUPONT";
    P.Prenom = SansPrenom ? "" : "Jean-Marc";
    P.Code = "DJ";
    P.MotDePasse = "secret";
    P.Email = "dj@lycee.fr";
    P.Proprietaire = "ABC";
    P.Numero = 101;
    // ChampA depends on the kind: the service quota of a teacher, the calendar's identifier for a
    // class, the number of rooms for a room.
    P.ChampA = 648000;
    P.Civilite = IdentCivilite;
    // The status is stored as a ratio in hundredths in layout 4, in ten-thousandths from 5 to 10,
    // and as an identifier from 11. A ratio of 1.25 would be written 125, then 12500.
    P.Statut = n == 4 ? static_cast<int32_t>(std::lround(RapportAutre * 100))
               : n <= 10 ? static_cast<int32_t>(std::lround(RapportAutre * 10000))
                         : IdentAutre;
    // The figures all differ, so a column read at another's offset shows in the comparison.
    P.T1 = 432000, P.MaxHebdo = 11, P.MaxCycle = 12, P.T2 = 13, P.T3 = 14, P.NombreMois = 10, P.Mensuelle = 15;
    P.ModeCalculHS = 1;
    TypeRessourceAncienne K;
    K.Genre = GR_Classe;
    K.Nom = "6A";
    K.Prenom = "Zoe";
    K.Proprietaire = "ABC";
    K.Numero = 102;
    K.ChampA = IdentCalendrier;
    // Three different counts show which one the load took: 31 is expected only from layout 17 with
    // GestionParEleves on, 30 otherwise, and 28 as the computed count from layout 17.
    K.EffectifSaisi = 30, K.EffectifSaisiParEleves = 31, K.EffectifCalcule = 28;
    K.MaxHeuresJour = 6, K.MaxHeuresHebdo = 30;
    K.LiensSelonEleves = 0;  // 1 when the layout lacks it
    TypeRessourceAncienne S;
    S.Genre = GR_Salle;
    S.Nom = "S1";
    S.Proprietaire = "ABC";
    S.Numero = 103;
    S.ChampA = 2;
    S.ApresA = 1;
    TypeRessourceAncienne T;
    T.Genre = GR_Partie;
    T.Nom = "G1";
    T.Numero = 104;
    T.HorsEnseignement = 1;
    // The order of the rows fixes the records read below: teacher 1, class 2, room 3, part 4.
    // Layout n is at index n - 1.
    EcrireTable(".RES", OffsetsRessources[n - 1].Taille,
                {LigneRessourceAncienne(n, P), LigneRessourceAncienne(n, K), LigneRessourceAncienne(n, S),
                 LigneRessourceAncienne(n, T)});
    // Set before the load, which chooses between the two entered counts as it converts the class.
    GestionParEleves = C.ParEleves;
    LireBaseAncienne(C.Version);
    // Checks that the version really selected layout n, by the row size the registration kept.
    EXPECT_EQ(DescripteurTable(TableRessources.Numero())->TailleLigne, OffsetsRessources[n - 1].Taille);

    // Numbers: from the counter in file order before layout 16, as stored from it.
    const auto Numero = [n](uint32_t Stocke, uint32_t Rang) { return n <= 15 ? Rang : Stocke; };
    // This owner rule serves the teacher and the class; the room's owner follows its protection
    // instead.
    const std::string ProprietaireTous = n >= 16 ? "ABC" : "";
    const std::string PrenomAutres = n >= 14 ? "Zoe" : "";

    // Layouts 1 to 3 fall back to the default status. The search takes ten-thousandths, so layout
    // 4's value is multiplied by 100: a stored 125 is looked up as 12500.
    const uint32_t StatutAttendu = n <= 3    ? StatutDefaut
                                   : n == 4  ? ChercherStatutProfesseurProche(100.0 * P.Statut)
                                   : n <= 10 ? ChercherStatutProfesseurProche(P.Statut)
                                             : Autre;
    // A copy, so the maxima stay those of the expected status when Arrondi moves the cursor.
    const TypeStatutProfesseur St = Statut(StatutAttendu);
    const bool Chiffres = n >= 12;  // the maxima and T2 are stored
    // Up to layout 5 there is no separate T1 and the whole service quota stands for it: 648000,
    // against the stored 432000 afterwards.
    const int32_t T1 = n <= 5 ? P.ChampA : P.T1;
    // What a layout lacks is derived. In layout 4 the password is the split name, the maxima come
    // from the status, T2 is 648000 rounded by that status, T3 is 0 and the year has 12 months
    // with no monthly quota.
    TypeVue Professeur{"DUPONT", "Jean-Marc", "DJ", SansPrenom ? "DUPONT" : "secret", SansPrenom ? "" : "dj@lycee.fr",
                       ProprietaireTous, Numero(101, 1), 0, 0, 0, 0, 0, 0, 0, uint8_t(n >= 9 ? 1 : 0), 1,
                       StatutAttendu, 0, 0, 0, 0, P.ChampA, T1, Chiffres ? P.MaxHebdo : St.MaxT1Semaine,
                       Chiffres ? P.MaxCycle : St.MaxT1Cycle, Chiffres ? P.T2 : Arrondi(StatutAttendu, T1),
                       n <= 5 ? 0 : P.T3, n <= 8 ? 12 : P.NombreMois, n <= 8 ? 0 : P.Mensuelle};
    EXPECT_EQ(Vue(Ligne(1)), Professeur);

    const int32_t Saisi = n == 17 && C.ParEleves ? 31 : 30;
    // The daily maximum appears from layout 3 and the weekly one from 12. LiensSelonEleves is 1
    // until layout 19 stores the 0 written above.
    TypeVue Classe{"6A", PrenomAutres, "", "", "", ProprietaireTous, Numero(102, 2), Saisi, n >= 17 ? 28 : 0,
                   n >= 3 ? 6 : 0, n >= 12 ? 30 : 0, 0, uint8_t(n >= 19 ? 0 : 1), 0, 0, 0, 0, 1, 0, 0, 0, 0,
                   0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Vue(Ligne(2)), Classe);

    // The release is compared only up to layout 5, as later versions start again from low
    // releases: 2.5.0 is protected although 0 is below 48. Of the cases here, 2.0.47 is the one
    // this test excludes.
    const bool Protection = n >= 3 && !(n <= 5 && C.Version.Release < 48);
    TypeVue Salle{"S1", "", "", "", "", Protection ? "ABC" : "", Numero(103, 3), 0, 0, 0, 0, 0, 0,
                  uint8_t(Protection ? 1 : 0), 0, 0, 0, 0, 0, SiteSalles, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Vue(Ligne(3)), Salle);

    EXPECT_EQ(Ligne(4).HorsEnseignement, n >= 2 ? 1 : 0);
    EXPECT_EQ(Ligne(4).LiensSelonEleves, n >= 19 ? 0 : 1);
    // The counter stands past every number given or read.
    EXPECT_GE(CompteursTables[CompteurRessources], n <= 15 ? 4u + NombreGenresRessources : 104u);
  }
}

// The one name of an older teacher row: capitals, blanks and hyphens are the name, the rest after the
// last blank before it the first name; the password is the new name.
TEST_F(TEssaiRessourcesAnciennes, LeNomDUnAncienProfesseurEstSepare) {
  Charger();
  struct TypeCas {
    const char* Stocke;
    const char* Nom;
    const char* Prenom;
  };
  // In "DE LA TOUR Anne" the first other character is the first n, and the last blank before it
  // precedes "Anne", so the cut falls there. In "Jean DUPONT" it is the e, with no blank before
  // it, so nothing is split. Both blanks of "MARTIN  Paul" disappear.
  const TypeCas Cas[] = {
      {"DUPONT Jean-Marc", "DUPONT", "Jean-Marc"},
      {"DE LA TOUR", "DE LA TOUR", ""},
      {"DE LA TOUR Anne", "DE LA TOUR", "Anne"},
      {"MARTIN  Paul", "MARTIN", "Paul"},
      {"MARTINez", "MARTINez", ""},  // no blank before the first other character
      {"Jean DUPONT", "Jean DUPONT", ""},
      {"", "", ""},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCD", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD", ""},
  };
  std::vector<Octets> Lignes;
  int Code = 0;
  for (const TypeCas& C : Cas) {
    TypeRessourceAncienne P;
    P.Nom = C.Stocke;
    P.Code = "P" + std::to_string(++Code);
    Lignes.push_back(LigneRessourceAncienne(1, P));
  }
  EcrireTable(".RES", OffsetsRessources[0].Taille, Lignes);
  LireBaseAncienne(Version(2, 0, 14));
  uint32_t E = 0;
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Stocke);
    // Records follow the order of the file, so E advances in step with the cases.
    const TypeRessource R = Ligne(++E);
    EXPECT_EQ(Texte(R.Nom), C.Nom);
    EXPECT_EQ(Texte(R.Prenom), C.Prenom);
    EXPECT_EQ(Texte(R.MotDePasse), C.Nom);
  }
}

// A converted table written back in the current layout is read again with the same records.
TEST_F(TEssaiRessourcesAnciennes, UneTableConvertieSeRelitALIdentique) {
  Charger();
  // Layouts 1 and 13 hold a single name and have their numbers given by the load; layout 17 holds
  // both names and stores its numbers, here 50 and 51.
  for (int n : {1, 13, 17}) {
    SCOPED_TRACE(n);
    TypeRessourceAncienne P;
    P.Nom = n <= 13 ? "DUPONT Jean-Marc" : "DUPONT";
    P.Prenom = "Jean-Marc";
    P.ChampA = 648000;
    P.T1 = 432000;
    P.Numero = 50;
    TypeRessourceAncienne S;
    S.Genre = GR_Salle;
    S.Nom = "S1";
    S.ChampA = 3;
    S.ApresA = 1;
    S.Numero = 51;
    S.Proprietaire = "ABC";
    EcrireTable(".RES", OffsetsRessources[n - 1].Taille, {LigneRessourceAncienne(n, P), LigneRessourceAncienne(n, S)});
    LireBaseAncienne(n == 1 ? Version(2, 0, 14) : n == 13 ? Version(3, 0, 3) : Version(3, 9, 0));
    // Taken before the file is rewritten, as the reference for the second load.
    std::vector<TypeVue> Lues;
    for (uint32_t E : TableRessources.Tous()) Lues.push_back(Vue(Ligne(E)));
    // The save writes the current layout.
    Reinscrire();
    // Rewrites the whole table with the row size just registered; under the old registration the
    // file would keep the older layout.
    ASSERT_TRUE(RecreerFichierTable(TableRessources.Numero(), false));
    const auto Taille = std::filesystem::file_size(Fichier(".RES"));
    EXPECT_EQ(Taille % TailleLigneRessource, 0u);
    // A fresh load with BaseAConvertir off, so the file is read in the current layout without
    // conversion. With the counters at zero, the numbers must come from the file.
    LibererToutesTables();
    CompteursTables.fill(0);
    Oublier();
    CreerToutesTables();
    LireTablesInscrites();
    std::vector<TypeVue> Relues;
    for (uint32_t E : TableRessources.Tous()) Relues.push_back(Vue(Ligne(E)));
    // Both lists are sorted by number, so the comparison does not depend on the order in which
    // each load walks the table.
    std::sort(Lues.begin(), Lues.end(), [](const TypeVue& A, const TypeVue& B) { return A.Numero < B.Numero; });
    std::sort(Relues.begin(), Relues.end(), [](const TypeVue& A, const TypeVue& B) { return A.Numero < B.Numero; });
    EXPECT_EQ(Relues, Lues);
  }
}

}  // namespace essai_ressources_anciennes
