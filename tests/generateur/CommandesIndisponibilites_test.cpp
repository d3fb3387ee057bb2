// The commands of the unavailabilities (families 0x1D, 0x1E, 0x1F) through the central dispatcher on
// the generator's unit base (6 days of 8 places): the cutting of a request into ranges, the rules that
// bind a room group and its rooms, the set forms and their orders, the parent of a split course, the
// place bits of a course, the copy a new resource takes of its blank resource, and the requests
// refused whole. After every step the rows of each element are apart, merged and name an element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/EtatsPlaces.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/SaisieIndisponibilites.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "tests/generateur/BaseUniteEssai.h"
#include "tests/generateur/CommandesEssai.h"
#include "tests/model/IndisponibilitesEssai.h"
#include "tests/model/OctetsEssai.h"
#include "tests/model/ServeurEssai.h"

namespace {

using essai_generateur::TEssaiBaseUnite;
using essai_generateur::Ensemble;
using essai_tables::LE32;
using essai_tables::Octets;
using essai_tables::operator+;
using Sem = TypeDomaineHebdomadaire;
constexpr uint8_t P0 = GenreIndispoPreference, P1 = GenreIndispoStricte;

Octets OctetsDomaine(const Sem& D) {
  return Octets(std::begin(D.Octets), std::end(D.Octets));
}
// The request of families 0x1D and 0x1E, with a set of identifiers when given.
Octets Demande(uint8_t Genre, const Sem& D, int64_t JourDebut, int64_t JourFin, int64_t PlaceDebut,
               int64_t PlaceFin) {
  return Octets{Genre} + OctetsDomaine(D) + LE32(JourDebut) + LE32(JourFin) + LE32(PlaceDebut) + LE32(PlaceFin);
}
// The 24-byte record of family 0x1F.
Octets Enregistrement(uint32_t Ident, uint8_t CodeTable, uint8_t GenreSuppression, uint32_t Debut, uint32_t Fin,
                      const Sem& D, uint8_t Genre) {
  return LE32(Ident) + Octets{CodeTable, GenreSuppression, 0, 0} + LE32(Debut) + LE32(Fin) + OctetsDomaine(D) +
         Octets{Genre};
}

struct TypeRangee {
  uint8_t Genre;
  uint32_t Debut, Fin;
  Sem Domaine;
  bool operator==(const TypeRangee&) const = default;
};
void PrintTo(const TypeRangee& R, std::ostream* O) {
  *O << "{" << int(R.Genre) << ", " << R.Debut << "-" << R.Fin << "}";
}

// A user who is not the owner of the unit base's rooms.
class TDroitsAutre : public TDroitsServeur {
 public:
  std::string CodeUtilisateurCourant() override { return "ABC"; }
};

class TEssaiCommandesIndisponibilites : public TEssaiBaseUnite {
 protected:
  void SetUp() override {
    TEssaiBaseUnite::SetUp();
    FServeurAvant = EnregistrerServeurDonnees(&Serveur);
    ASSERT_EQ(NombreJours, 6);
    ASSERT_EQ(NombrePlacesParJour, 8);
    Etage = Ressource("ETAGE1");
    S101 = Ressource("S101");
    S102 = Ressource("S102");
    PR001 = Ressource("PR001");
    PR002 = Ressource("PR002");
    ASSERT_TRUE(Etage && S101 && S102 && PR001 && PR002);
    ModifierRessource(Etage, [](TypeRessource& L) { L.NombreSalles = 3; });
  }
  void TearDown() override {
    EXPECT_EQ(ProfondeurCommandes(), 0u);
    EnregistrerServeurDonnees(FServeurAvant);
    TEssaiBaseUnite::TearDown();
  }

  bool Executer(uint32_t Code, uint32_t Valeur, const Octets& Donnees = {}) {
    Serveur.Ordres.clear();
    Serveur.Reponses.clear();
    const bool Resultat = ExecuterCommandeModification(Code, Valeur, static_cast<uint32_t>(Donnees.size()),
                                                       Donnees.empty() ? nullptr : Donnees.data());
    EXPECT_EQ(ProfondeurCommandes(), 0u);
    EXPECT_LE(Serveur.Reponses.size(), 1u);  // only the outermost command answers
    EXPECT_EQ(essai_tables::DefautIndisponibilites(TableIndisponibilitesRessources, TableRessources), "");
    EXPECT_EQ(essai_tables::DefautIndisponibilites(TableIndisponibilitesICR, TableCours), "");
    return Resultat;
  }
  // The one answer's data (empty when there was none).
  Octets Reponse() const { return Serveur.Reponses.empty() ? Octets{} : Serveur.Reponses[0].Donnees; }
  static Octets Comptes(int64_t A, int64_t B, int64_t C) { return LE32(A) + LE32(B) + LE32(C); }

  static uint32_t IdentDeRessource(uint32_t R) { return static_cast<uint32_t>(IdentRessource(R)); }
  // The rows of element Element in Table, by kind and first place.
  static std::vector<TypeRangee> Rangees(TTableUnite<TypeIndisponibilite>& Table, uint32_t Element) {
    std::vector<TypeRangee> R;
    TRetourPosition Retour(Table);
    for (bool Ok = XiAllerAuPremier(Table.Magasin(), 0); Ok; Ok = XiAllerAuSuivant(Table.Magasin(), 0))
      if (Table.Ligne().Element == Element)
        R.push_back({Table.Ligne().Genre, Table.Ligne().PlaceDebut, Table.Ligne().PlaceFin, Table.Ligne().Domaine});
    std::sort(R.begin(), R.end(), [](const TypeRangee& A, const TypeRangee& B) {
      return std::tie(A.Genre, A.Debut) < std::tie(B.Genre, B.Debut);
    });
    return R;
  }
  static std::vector<TypeRangee> DeRessource(uint32_t R) { return Rangees(TableIndisponibilitesRessources, R); }
  static std::vector<TypeRangee> DeCours(uint32_t C) { return Rangees(TableIndisponibilitesICR, C); }

  // The first course of kind GenreCours in record order.
  static uint32_t CoursDeGenre(uint8_t Genre) {
    TRetourPosition Retour(TableCours);
    for (bool Ok = XiAllerAuPremier(TableCours.Magasin(), 0); Ok; Ok = XiAllerAuSuivant(TableCours.Magasin(), 0))
      if (TableCours.Ligne().GenreCours == Genre) return TableCours.NumeroCourant();
    return 0;
  }

  essai_tables::TServeurEssai Serveur;
  uint32_t Etage = 0, S101 = 0, S102 = 0, PR001 = 0, PR002 = 0;
  const Sem Toutes = Sem::Semaines(1, 52);

 private:
  IServeurDonnees* FServeurAvant = nullptr;
};

// A request lies in one day or covers whole days: one range; otherwise one range per day. The rows
// are written through and broadcast; the one answer is the result byte.
TEST_F(TEssaiCommandesIndisponibilites, UneDemandeSeDecoupeEnPlagesParJour) {
  struct TypeCas {
    const char* Quoi;
    int32_t JourDebut, JourFin, PlaceDebut, PlaceFin;
    std::vector<TypeRangee> Rangees;
  };
  const Sem W = Sem::Semaines(1, 10);
  const TypeCas Cas[] = {
      {"jours entiers 1 a 3", 1, 3, 0, 7, {{P1, 8, 31, W}}},
      {"places 2 a 5 des jours 1 a 3", 1, 3, 2, 5, {{P1, 10, 13, W}, {P1, 18, 21, W}, {P1, 26, 29, W}}},
      {"un jour", 4, 4, 3, 6, {{P1, 35, 38, W}}},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    ASSERT_TRUE(Executer(CM_SUPPRIMER_INDISPONIBILITES_RESSOURCES, 0, Ensemble({IdentDeRessource(PR001)})));
    ASSERT_TRUE(Executer(CM_ENTRER_INDISPONIBILITE_RESSOURCE, IdentDeRessource(PR001),
                         Demande(P1, W, C.JourDebut, C.JourFin, C.PlaceDebut, C.PlaceFin)));
    EXPECT_EQ(DeRessource(PR001), C.Rangees);
    EXPECT_EQ(Serveur.Ordres.size(), C.Rangees.size());
    ASSERT_EQ(Serveur.Reponses.size(), 1u);
    EXPECT_EQ(Serveur.Reponses[0].Code, CM_ENTRER_INDISPONIBILITE_RESSOURCE);
    EXPECT_EQ(Serveur.Reponses[0].Statut, 1);
    EXPECT_EQ(Reponse(), Octets{0});
  }
  // The removal cuts the same way: places 3 and 4 of days 1 to 3 leave two pieces on each day.
  ASSERT_TRUE(Executer(CM_SUPPRIMER_INDISPONIBILITES_RESSOURCES, 0, Ensemble({IdentDeRessource(PR001)})));
  ASSERT_TRUE(Executer(CM_ENTRER_INDISPONIBILITE_RESSOURCE, IdentDeRessource(PR001), Demande(P1, W, 1, 3, 0, 7)));
  ASSERT_TRUE(Executer(CM_RETIRER_INDISPONIBILITE_RESSOURCE, IdentDeRessource(PR001), Demande(P1, W, 1, 3, 3, 4)));
  EXPECT_EQ(DeRessource(PR001), (std::vector<TypeRangee>{
                                    {P1, 8, 10, W}, {P1, 13, 18, W}, {P1, 21, 26, W}, {P1, 29, 31, W}}));
  EXPECT_EQ(Reponse(), Octets{0});
  EXPECT_FALSE(Executer(CM_ENTRER_INDISPONIBILITE_RESSOURCE, 999999, Demande(P1, W, 1, 3, 0, 7))) << "unknown";
}

// A room of a room group is strictly unavailable only where and when its group is (result 1 when the
// group held back part of the request), in one range or day by day; its preferences are free.
TEST_F(TEssaiCommandesIndisponibilites, UneSalleDUnGroupeEstBorneeParSonGroupe) {
  const Sem W = Sem::Semaines(1, 10), Large = Sem::Semaines(1, 20);
  // The group: day 0 places 2 to 5 and day 1 places 2 to 5, weeks 1 to 10.
  ASSERT_TRUE(Executer(CM_ENTRER_INDISPONIBILITE_RESSOURCE, IdentDeRessource(Etage), Demande(P1, W, 0, 1, 2, 5)));
  ASSERT_EQ(DeRessource(Etage), (std::vector<TypeRangee>{{P1, 2, 5, W}, {P1, 10, 13, W}}));
  struct TypeCas {
    const char* Quoi;
    Octets Requete;
    uint8_t Resultat;
    std::vector<TypeRangee> Rangees;
  };
  const TypeCas Cas[] = {
      {"dedans", Demande(P1, Sem::Semaines(2, 5), 0, 0, 3, 4), 0, {{P1, 3, 4, Sem::Semaines(2, 5)}}},
      {"jour entier, plus de semaines", Demande(P1, Large, 0, 0, 0, 7), 1, {{P1, 2, 5, W}}},
      {"hors du groupe", Demande(P1, W, 2, 2, 0, 7), 1, {}},
      {"deux jours couverts", Demande(P1, W, 0, 1, 2, 5), 0, {{P1, 2, 5, W}, {P1, 10, 13, W}}},
      {"trois jours dont un libre", Demande(P1, W, 0, 2, 2, 5), 1, {{P1, 2, 5, W}, {P1, 10, 13, W}}},
      {"deux jours, places debordantes", Demande(P1, W, 0, 1, 1, 3), 1, {{P1, 2, 3, W}, {P1, 10, 11, W}}},
      {"preference libre", Demande(P0, Large, 2, 2, 0, 7), 0, {{P0, 16, 23, Large}}},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    ASSERT_TRUE(Executer(CM_SUPPRIMER_INDISPONIBILITES_RESSOURCES, 0, Ensemble({IdentDeRessource(S101)})));
    EXPECT_TRUE(Executer(CM_ENTRER_INDISPONIBILITE_RESSOURCE, IdentDeRessource(S101), C.Requete));
    EXPECT_EQ(Reponse(), Octets{C.Resultat});
    EXPECT_EQ(DeRessource(S101), C.Rangees);
  }
}

// A strict removal from a room group keeps, place by place, the weeks in which one of its rooms is
// strictly unavailable (result 1); without such rooms it removes all (result 0).
TEST_F(TEssaiCommandesIndisponibilites, UnGroupeGardeLesSemainesDeSesSalles) {
  const Sem W = Sem::Semaines(1, 10);
  ASSERT_TRUE(Executer(CM_ENTRER_INDISPONIBILITE_RESSOURCE, IdentDeRessource(Etage), Demande(P1, Toutes, 0, 0, 0, 7)));
  ASSERT_TRUE(Executer(CM_ENTRER_INDISPONIBILITE_RESSOURCE, IdentDeRessource(S101), Demande(P1, W, 0, 0, 2, 3)));
  ASSERT_TRUE(Executer(CM_ENTRER_INDISPONIBILITE_RESSOURCE, IdentDeRessource(S102),
                       Demande(P1, Sem::Semaines(5, 20), 0, 0, 3, 4)));
  ASSERT_EQ(Reponse(), Octets{0});

  EXPECT_TRUE(Executer(CM_RETIRER_INDISPONIBILITE_RESSOURCE, IdentDeRessource(Etage), Demande(P1, Toutes, 0, 0, 0, 7)));
  EXPECT_EQ(Reponse(), Octets{1});
  EXPECT_EQ(DeRessource(Etage), (std::vector<TypeRangee>{{P1, 2, 2, W},
                                                        {P1, 3, 3, Sem::Semaines(1, 20)},
                                                        {P1, 4, 4, Sem::Semaines(5, 20)}}));
  // The rooms keep theirs; once they are gone, the group's go too.
  EXPECT_EQ(DeRessource(S101).size(), 1u);
  ASSERT_TRUE(Executer(CM_SUPPRIMER_INDISPONIBILITES_RESSOURCES, 0,
                       Ensemble({IdentDeRessource(S101), IdentDeRessource(S102)})));
  EXPECT_TRUE(Executer(CM_RETIRER_INDISPONIBILITE_RESSOURCE, IdentDeRessource(Etage), Demande(P1, Toutes, 0, 0, 0, 7)));
  EXPECT_EQ(Reponse(), Octets{0});
  EXPECT_TRUE(DeRessource(Etage).empty());
}

// The set forms answer the counts of results 0, 1 and 2: the groups are entered before their rooms
// and removed after them, the other kinds keep the set's order; a room the user may not work on
// counts as 2 and is left alone. Unknown identifiers are dropped.
TEST_F(TEssaiCommandesIndisponibilites, LesFormesEnsemblistesComptentEtOrdonnent) {
  const Sem W = Sem::Semaines(1, 10);
  // The room is given first: entered first, it would be bounded by a group still free.
  EXPECT_TRUE(Executer(CM_ENTRER_INDISPONIBILITES_RESSOURCES, 0,
                       Demande(P1, W, 0, 0, 0, 7) +
                           Ensemble({IdentDeRessource(S101), IdentDeRessource(PR001), 999999, IdentDeRessource(Etage)})));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Code, CM_ENTRER_INDISPONIBILITES_RESSOURCES);
  EXPECT_EQ(Reponse(), Comptes(3, 0, 0));
  EXPECT_EQ(DeRessource(S101), (std::vector<TypeRangee>{{P1, 0, 7, W}}));
  EXPECT_EQ(DeRessource(Etage), (std::vector<TypeRangee>{{P1, 0, 7, W}}));

  // The group is given first: removed first, it would keep the room's weeks.
  EXPECT_TRUE(Executer(CM_RETIRER_INDISPONIBILITES_RESSOURCES, 0,
                       Demande(P1, W, 0, 0, 0, 7) + Ensemble({IdentDeRessource(Etage), IdentDeRessource(S101)})));
  EXPECT_EQ(Reponse(), Comptes(2, 0, 0));
  EXPECT_TRUE(DeRessource(Etage).empty());
  EXPECT_TRUE(DeRessource(S101).empty());

  // A protected room of another owner: refused, counted in the third count, unchanged.
  TDroitsAutre Droits;
  IDroitsRequete* const Avant = EnregistrerDroitsRequete(&Droits);
  ModifierRessource(S102, [](TypeRessource& L) { L.Protection = 1; });
  EXPECT_TRUE(Executer(CM_ENTRER_INDISPONIBILITES_RESSOURCES, 0,
                       Demande(P0, W, 0, 0, 0, 7) + Ensemble({IdentDeRessource(S102), IdentDeRessource(PR002)})));
  EXPECT_EQ(Reponse(), Comptes(1, 0, 1));
  EXPECT_TRUE(DeRessource(S102).empty());
  // The single form answers status 0 and nothing changes.
  EXPECT_FALSE(Executer(CM_ENTRER_INDISPONIBILITE_RESSOURCE, IdentDeRessource(S102), Demande(P0, W, 0, 0, 0, 7)));
  EXPECT_TRUE(Serveur.Reponses.empty());
  EXPECT_TRUE(Serveur.Ordres.empty());
  // Family 0x1F does not pass the protection either.
  EXPECT_FALSE(Executer(CM_SAISIR_INDISPONIBILITE, 0, Enregistrement(IdentDeRessource(S102), CT_IRS, 0, 0, 3, W, P0)));
  EXPECT_TRUE(DeRessource(S102).empty());
  EnregistrerDroitsRequete(Avant);
}

// A part of a partition takes no unavailability: placement would read its class's and the next load
// would delete the row. Every way in is refused with nothing stored, answered or broadcast, the set
// form counting the part as refused; its class takes one as before.
TEST_F(TEssaiCommandesIndisponibilites, UnePartieNePrendAucuneIndisponibilite) {
  const Sem W = Sem::Semaines(1, 52);
  const uint32_t Partie = Ressource("6e A G1"), Classe = Ressource("6e A");
  ASSERT_TRUE(Partie && Classe);
  const uint32_t IdentPartie = IdentDeRessource(Partie);
  EXPECT_FALSE(Executer(CM_ENTRER_INDISPONIBILITE_RESSOURCE, IdentPartie, Demande(P1, W, 1, 1, 4, 7)));
  EXPECT_TRUE(Serveur.Reponses.empty());
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_TRUE(Executer(CM_ENTRER_INDISPONIBILITES_RESSOURCES, 0,
                       Demande(P1, W, 1, 1, 4, 7) + Ensemble({IdentPartie, IdentDeRessource(Classe)})));
  EXPECT_EQ(Reponse(), Comptes(1, 0, 1));
  EXPECT_FALSE(Executer(CM_SAISIR_INDISPONIBILITE, 0, Enregistrement(IdentPartie, CT_IRS, 0, 12, 15, W, P1)));
  EXPECT_FALSE(Executer(CM_COPIER_INDISPONIBILITES, 0,
                        Octets{CT_IRS, 0, 0, 0} + LE32(IdentDeRessource(Classe)) + LE32(IdentPartie)));
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_TRUE(DeRessource(Partie).empty());
  EXPECT_EQ(DeRessource(Classe), (std::vector<TypeRangee>{{P1, 12, 15, W}}));
}

// The courses: an entry on a piece of a split course lands on its parent and is seen from each
// piece; the set forms never count a 1.
TEST_F(TEssaiCommandesIndisponibilites, LesIndisponibilitesDesCoursVontAuParent) {
  const Sem W = Sem::Semaines(1, 10);
  const uint32_t Parent = CoursDeGenre(GC_Parent), Piece = CoursDeGenre(GC_Piece), Simple = CoursDeGenre(GC_Simple);
  ASSERT_TRUE(Parent && Piece && Simple);
  EXPECT_TRUE(Executer(CM_ENTRER_INDISPONIBILITE_COURS, static_cast<uint32_t>(IdentCours(Piece)),
                       Demande(P1, W, 1, 2, 2, 3)));
  EXPECT_EQ(Reponse(), Octets{0});
  EXPECT_EQ(DeCours(Parent), (std::vector<TypeRangee>{{P1, 10, 11, W}, {P1, 18, 19, W}}));
  EXPECT_TRUE(DeCours(Piece).empty());
  EXPECT_EQ(Serveur.Ordres.size(), 2u);

  EXPECT_TRUE(Executer(CM_ENTRER_INDISPONIBILITES_COURS, 0,
                       Demande(P0, W, 3, 3, 0, 7) + Ensemble({static_cast<uint32_t>(IdentCours(Simple)),
                                                              static_cast<uint32_t>(IdentCours(Parent)), 999999})));
  EXPECT_EQ(Reponse(), Comptes(2, 0, 0));
  EXPECT_EQ(DeCours(Simple), (std::vector<TypeRangee>{{P0, 24, 31, W}}));
  EXPECT_TRUE(Executer(CM_RETIRER_INDISPONIBILITES_COURS, 0,
                       Demande(P0, W, 3, 3, 0, 7) + Ensemble({static_cast<uint32_t>(IdentCours(Simple))})));
  EXPECT_EQ(Reponse(), Comptes(1, 0, 0));
  EXPECT_TRUE(DeCours(Simple).empty());
  EXPECT_TRUE(Executer(CM_RETIRER_INDISPONIBILITE_COURS, static_cast<uint32_t>(IdentCours(Parent)),
                       Demande(P1, W, 1, 1, 0, 7)));
  EXPECT_EQ(DeCours(Parent), (std::vector<TypeRangee>{{P0, 24, 31, W}, {P1, 18, 19, W}}));
  EXPECT_FALSE(Executer(CM_RETIRER_INDISPONIBILITE_COURS, 999999, Demande(P1, W, 1, 1, 0, 7)));
}

// Family 0x1F: the maintenance routines on a record naming the element and its table.
TEST_F(TEssaiCommandesIndisponibilites, LaFamilleDesLignesDIndisponibilite) {
  const Sem W = Sem::Semaines(1, 10);
  const uint32_t P1Ident = IdentDeRessource(PR001), P2Ident = IdentDeRessource(PR002);
  const uint32_t Cours = CoursDeGenre(GC_Simple);
  const uint32_t CoursIdent = static_cast<uint32_t>(IdentCours(Cours));
  struct TypeCas {
    const char* Quoi;
    uint32_t Code;
    Octets Requete;
    bool Resultat;
    std::vector<TypeRangee> DePR001, DePR002, DuCours;
  };
  const TypeCas Cas[] = {
      {"saisie", CM_SAISIR_INDISPONIBILITE, Enregistrement(P1Ident, CT_IRS, 0, 10, 20, W, P1), true,
       {{P1, 10, 20, W}}, {}, {}},
      {"preference", CM_SAISIR_INDISPONIBILITE, Enregistrement(P1Ident, CT_IRS, 0, 30, 31, Toutes, P0), true,
       {{P0, 30, 31, Toutes}, {P1, 10, 20, W}}, {}, {}},
      {"cours", CM_SAISIR_INDISPONIBILITE, Enregistrement(CoursIdent, CT_ICR, 0, 0, 47, W, P1), true,
       {{P0, 30, 31, Toutes}, {P1, 10, 20, W}}, {}, {{P1, 0, 47, W}}},
      {"copie", CM_COPIER_INDISPONIBILITES, Octets{CT_IRS, 0, 0, 0} + LE32(P1Ident) + LE32(P2Ident), true,
       {{P0, 30, 31, Toutes}, {P1, 10, 20, W}}, {{P0, 30, 31, Toutes}, {P1, 10, 20, W}}, {{P1, 0, 47, W}}},
      {"copie sur soi", CM_COPIER_INDISPONIBILITES, Octets{CT_IRS, 0, 0, 0} + LE32(P1Ident) + LE32(P1Ident), false,
       {{P0, 30, 31, Toutes}, {P1, 10, 20, W}}, {{P0, 30, 31, Toutes}, {P1, 10, 20, W}}, {{P1, 0, 47, W}}},
      {"retrait", CM_SUPPRIMER_INDISPONIBILITE, Enregistrement(P1Ident, CT_IRS, 0, 12, 15, W, P1), true,
       {{P0, 30, 31, Toutes}, {P1, 10, 11, W}, {P1, 16, 20, W}},
       {{P0, 30, 31, Toutes}, {P1, 10, 20, W}}, {{P1, 0, 47, W}}},
      {"genre", CM_SUPPRIMER_INDISPONIBILITES_DE_GENRE, Enregistrement(P2Ident, CT_IRS, P1, 0, 0, {}, 0), true,
       {{P0, 30, 31, Toutes}, {P1, 10, 11, W}, {P1, 16, 20, W}}, {{P0, 30, 31, Toutes}}, {{P1, 0, 47, W}}},
      {"element", CM_SUPPRIMER_INDISPONIBILITES_ELEMENT, Enregistrement(CoursIdent, CT_ICR, 0, 0, 0, {}, 0), true,
       {{P0, 30, 31, Toutes}, {P1, 10, 11, W}, {P1, 16, 20, W}}, {{P0, 30, 31, Toutes}}, {}},
      {"inconnu", CM_SAISIR_INDISPONIBILITE, Enregistrement(999999, CT_IRS, 0, 0, 1, W, P1), false,
       {{P0, 30, 31, Toutes}, {P1, 10, 11, W}, {P1, 16, 20, W}}, {{P0, 30, 31, Toutes}}, {}},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    EXPECT_EQ(Executer(C.Code, 0, C.Requete), C.Resultat);
    EXPECT_EQ(DeRessource(PR001), C.DePR001);
    EXPECT_EQ(DeRessource(PR002), C.DePR002);
    EXPECT_EQ(DeCours(Cours), C.DuCours);
  }
  // Over a set of resources: every row of each, the set of those found answered.
  EXPECT_TRUE(Executer(CM_SUPPRIMER_INDISPONIBILITES_RESSOURCES, 0, Ensemble({P1Ident, 999999, P2Ident})));
  EXPECT_EQ(Reponse(), Ensemble({P1Ident, P2Ident}));
  EXPECT_EQ(Serveur.Ordres.size(), 4u);
  EXPECT_TRUE(DeRessource(PR001).empty());
  EXPECT_TRUE(DeRessource(PR002).empty());
}

// A request the grid cannot hold, or too short, answers status 0 and changes nothing.
TEST_F(TEssaiCommandesIndisponibilites, LesDemandesMalFormeesSontRefusees) {
  const Sem W = Sem::Semaines(1, 10);
  const uint32_t R = IdentDeRessource(PR001);
  struct TypeCas {
    const char* Quoi;
    uint32_t Code;
    Octets Requete;
  };
  const Octets Bonne = Demande(P1, W, 0, 0, 0, 7);
  const TypeCas Cas[] = {
      {"genre 2", CM_ENTRER_INDISPONIBILITE_RESSOURCE, Demande(2, W, 0, 0, 0, 7)},
      {"jour au-dela", CM_ENTRER_INDISPONIBILITE_RESSOURCE, Demande(P1, W, 0, 6, 0, 7)},
      {"deux milliards de jours", CM_ENTRER_INDISPONIBILITE_RESSOURCE, Demande(P1, W, 0, 2000000000, 1, 2)},
      {"jours a l'envers", CM_RETIRER_INDISPONIBILITE_RESSOURCE, Demande(P1, W, 3, 2, 0, 7)},
      {"jour negatif", CM_ENTRER_INDISPONIBILITE_COURS, Demande(P1, W, -1, 2, 0, 7)},
      {"place au-dela", CM_ENTRER_INDISPONIBILITES_RESSOURCES, Demande(P1, W, 0, 0, 0, 8) + Ensemble({R})},
      {"places a l'envers", CM_RETIRER_INDISPONIBILITES_COURS, Demande(P1, W, 0, 0, 5, 4) + Ensemble({1})},
      {"courte", CM_ENTRER_INDISPONIBILITE_RESSOURCE, Octets(Bonne.begin(), Bonne.end() - 1)},
      {"ensemble trop long", CM_ENTRER_INDISPONIBILITES_RESSOURCES, Bonne + LE32(2) + LE32(R)},
      {"table 29", CM_SAISIR_INDISPONIBILITE, Enregistrement(R, 29, 0, 0, 1, W, P1)},
      {"place apres la grille", CM_SAISIR_INDISPONIBILITE, Enregistrement(R, CT_IRS, 0, 40, 48, W, P1)},
      {"plage a l'envers", CM_SUPPRIMER_INDISPONIBILITE, Enregistrement(R, CT_IRS, 0, 5, 4, W, P1)},
      {"genre 3", CM_SAISIR_INDISPONIBILITE, Enregistrement(R, CT_IRS, 0, 0, 1, W, 3)},
      {"genre de suppression 2", CM_SUPPRIMER_INDISPONIBILITES_DE_GENRE, Enregistrement(R, CT_IRS, 2, 0, 0, W, 0)},
      {"copie table 29", CM_COPIER_INDISPONIBILITES, Octets{29, 0, 0, 0} + LE32(R) + LE32(R)},
      {"enregistrement court", CM_SUPPRIMER_INDISPONIBILITES_ELEMENT, LE32(R) + Octets{CT_IRS}},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    EXPECT_FALSE(Executer(C.Code, R, C.Requete));
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_TRUE(Serveur.Reponses.empty());
  }
  EXPECT_TRUE(DeRessource(PR001).empty());
}

// A course's rows as place bits and back: bits 3 to 5 and 9 make two rows; the bits read back as
// they were; other weeks of the kind stay.
TEST_F(TEssaiCommandesIndisponibilites, LesPlacesDUnCoursEnBits) {
  const uint32_t Cours = CoursDeGenre(GC_Simple);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  const Sem W = Sem::Semaines(1, 10);
  ASSERT_TRUE(SaisirIndisponibilite(Cours, CT_ICR, 20, P1, Sem::Semaines(20, 30), 22));
  std::vector<uint32_t> Bits(static_cast<size_t>(NombreMotsPlaces));
  Bits[0] = 0b1000111000;
  ASSERT_TRUE(SaisirIndisponibilitesCoursDepuisPlaces(Bits, P1, W));
  EXPECT_EQ(DeCours(Cours),
            (std::vector<TypeRangee>{{P1, 3, 5, W}, {P1, 9, 9, W}, {P1, 20, 22, Sem::Semaines(20, 30)}}));
  std::vector<uint32_t> Lus(static_cast<size_t>(NombreMotsPlaces), 0xFFFFFFFFu);
  PlacesIndisponiblesCoursCourant(Lus, P1);
  EXPECT_EQ(Lus[0], 0b1000111000u | 0b111u << 20);
  // All weeks: the kind's rows are replaced whole.
  ASSERT_TRUE(SaisirIndisponibilitesCoursDepuisPlaces(Bits, P1, DomaineToutesSemaines));
  EXPECT_EQ(DeCours(Cours), (std::vector<TypeRangee>{{P1, 3, 5, DomaineToutesSemaines}, {P1, 9, 9, DomaineToutesSemaines}}));
  PlacesIndisponiblesCoursCourant(Lus, P0);
  EXPECT_EQ(Lus[0], 0u);
  EXPECT_EQ(TableCours.NumeroCourant(), Cours);
}

// A new resource takes a copy of the rows of its kind's blank resource, both kinds.
TEST_F(TEssaiCommandesIndisponibilites, UneNouvelleRessourceCopieSaRessourceVierge) {
  uint32_t Vierge = 0;
  {
    TRetourPosition Retour(TableRessources);
    ASSERT_TRUE(PositionnerPremiereRessourceDeGenre(GR_Professeur));
    Vierge = TableRessources.NumeroCourant();
  }
  const Sem W = Sem::Semaines(1, 10);
  ASSERT_TRUE(SaisirIndisponibilite(Vierge, CT_IRS, 0, P1, W, 7));
  ASSERT_TRUE(SaisirIndisponibilite(Vierge, CT_IRS, 40, P0, Toutes, 47));
  const uint32_t Nouveau = NouvelleRessource(GR_Professeur, "PR099");
  ASSERT_NE(Nouveau, 0u);
  EXPECT_EQ(DeRessource(Nouveau), DeRessource(Vierge));
  EXPECT_EQ(DeRessource(Nouveau).size(), 2u);
  // Another kind's blank resource has none to give.
  EXPECT_TRUE(DeRessource(NouvelleRessource(GR_Salle, "S199")).empty());
}

}  // namespace
