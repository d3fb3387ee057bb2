// The courses' family 0x19 through the central dispatcher on the generator's unit base, with the
// placement fake: every request layout (the journal line, the weeks given to `DomaineCourant`, a
// short request refused), the creation, the duplication and the deletion of courses, the rights the
// request forms check, the access grants of a deleted course, and a subject's deletion that takes
// its courses.
#include "model/resources/CommandesCours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "model/placement/Sites.h"
#include "model/resources/Cours.h"
#include "model/resources/DomaineCourant.h"
#include "model/resources/Matieres.h"
#include "model/resources/MemosCours.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CodesCommandes.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/SaisieIndisponibilites.h"
#include "model/tables/TypologiesCours.h"
#include "tests/generateur/CommandesEssai.h"
#include "tests/model/OctetsEssai.h"

namespace essai_commandescours_test {

using essai_generateur::Ensemble;
using essai_tables::LE32;
using essai_tables::Octets;
using essai_tables::operator+;

struct TypeLigneJournal {
  uint32_t Code;
  uint8_t Genre;  // 255: the command alone
  std::vector<uint32_t> Cours;
  bool operator==(const TypeLigneJournal&) const = default;
};

class TJournalCours final : public IJournalModifications {
 public:
  void ArreterJournal() override {}
  void SupprimerJournauxInutiles() override {}
  void ReinitialiserVerificationBase() override {}
  void JournaliserModification(uint8_t Genre, CodeCommandeModification Code,
                               std::span<const uint32_t> Ensemble) override {
    Lignes.push_back({Code, Genre, std::vector<uint32_t>(Ensemble.begin(), Ensemble.end())});
  }
  void JournaliserCommande(CodeCommandeModification Code) override { Lignes.push_back({Code, 255, {}}); }
  std::vector<TypeLigneJournal> Lignes;
};

// A user of code Code whose rights on courses the test sets.
class TDroitsCours final : public TDroitsServeur {
 public:
  bool PeutCreerCours() override { return Creer; }
  bool PeutSupprimerCours() override { return Supprimer; }
  std::string CodeUtilisateurCourant() override { return Code; }
  bool UtilisateurAccesProfil(std::string_view C) override { return C == "SPR"; }
  bool Creer = true, Supprimer = true;
  std::string Code = "ABC";
};

Octets Semaines7(const TypeDomaineHebdomadaire& S) {
  Octets R(7);
  std::memcpy(R.data(), &S, 7);
  return R;
}
// Bytes of Taille with Champ at Decalage.
void Poser(Octets& Donnees, size_t Decalage, const Octets& Champ) {
  if (Donnees.size() < Decalage + Champ.size()) Donnees.resize(Decalage + Champ.size());
  std::copy(Champ.begin(), Champ.end(), Donnees.begin() + static_cast<std::ptrdiff_t>(Decalage));
}

class TEssaiCommandesCours : public essai_generateur::TEssaiCommandes {
 protected:
  void SetUp() override {
    TEssaiCommandes::SetUp();
    FJournalAvant = EnregistrerJournalModifications(&Journal);
    FDroitsAvant = EnregistrerDroitsRequete(&Droits);
    FDomaineAvant = DomaineCourant;
  }
  void TearDown() override {
    DomaineCourant = FDomaineAvant;
    EnregistrerDroitsRequete(FDroitsAvant);
    EnregistrerJournalModifications(FJournalAvant);
    TEssaiCommandes::TearDown();
  }
  bool Lancer(uint32_t Code, uint32_t Valeur, const Octets& Donnees = {}) {
    Journal.Lignes.clear();
    Placement.Appels.clear();
    return Executer(Code, Valeur, Donnees);
  }
  static uint32_t IdentDe(uint32_t Cours) { return static_cast<uint32_t>(IdentCours(Cours)); }
  static bool Existe(uint32_t Cours) {
    TRetourPosition Retour(TableCours);
    return Cours != 0 && XiAllerA(TableCours.Magasin(), Cours);
  }
  static TypeCours Ligne(uint32_t Cours) {
    TRetourPosition Retour(TableCours);
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
    return TableCours.Ligne();
  }
  // The rows of a table naming course record Cours (relations, parent relations, unavailabilities,
  // grants).
  static size_t LignesNommant(uint32_t Cours) {
    size_t N = 0;
    for (const uint32_t R : TableRelationsCours.Tous())
      if (XiAllerA(TableRelationsCours.Magasin(), R) && TableRelationsCours.Ligne().Cours == Cours) ++N;
    for (const uint32_t R : TableRelationsParenteCours.Tous())
      if (XiAllerA(TableRelationsParenteCours.Magasin(), R) &&
          (TableRelationsParenteCours.Ligne().Parent == Cours ||
           TableRelationsParenteCours.Ligne().Fils == Cours))
        ++N;
    for (const uint32_t R : TableIndisponibilitesICR.Tous())
      if (XiAllerA(TableIndisponibilitesICR.Magasin(), R) &&
          TableIndisponibilitesICR.Ligne().Element == Cours)
        ++N;
    for (const uint32_t R : TablePRC.Tous())
      if (XiAllerA(TablePRC.Magasin(), R) && TablePRC.Ligne().Cours == Cours) ++N;
    return N;
  }
  // A simple course placed at place 0 on Placees (fixed weeks), PR001 and S101 over those weeks, a
  // memo, an unavailability of kind 1 and a grant; its record.
  uint32_t CoursComplet(const TypeDomaineHebdomadaire& Placees, uint8_t Etat = EC_Pose) {
    const uint32_t C = NouveauCours();
    ModifierCours(C, [&](TypeCours& L) {
      L.Semaines = L.SemainesPlacees = Placees;
      L.NombreSemaines = TMethodesDomaine::NombreSemaines(Placees);
      L.Etat = Etat;
    });
    EXPECT_NE(Joindre(C, Ressource("PR001"), Placees), 0u);
    EXPECT_NE(Joindre(C, Ressource("S101"), Placees), 0u);
    EXPECT_TRUE(SaisirIndisponibilite(C, CT_ICR, 3, 1, DomaineToutesSemaines, 4));
    EXPECT_TRUE(DefinirAccesLimiteCours(C, ModeAccesUtilisateur, "XYZ"));
    {
      TRetourPosition Retour(TableCours);
      XiAllerA(TableCours.Magasin(), C);
      ModifierMemoCoursCourant("Memo du cours");
      EXPECT_TRUE(TableCours.Modifier(static_cast<uint32_t>(TableCours.Ligne().Ident)));
    }
    return C;
  }

  TJournalCours Journal;
  TDroitsCours Droits;

 private:
  IJournalModifications* FJournalAvant = nullptr;
  IDroitsRequete* FDroitsAvant = nullptr;
  TypeDomaineHebdomadaire FDomaineAvant;
};

// Every code's layout: where its weeks of `DomaineCourant`, its set of courses and the row it names
// stand. A whole request is journaled with its course and sets `DomaineCourant`; the same request one
// byte short answers False and journals nothing. The operations' results are theirs (other tests).
TEST_F(TEssaiCommandesCours, DispositionsDesRequetes) {
  const uint32_t C = CoursComplet(TypeDomaineHebdomadaire::Semaines(1, 30));
  const uint32_t Ponderation = static_cast<uint32_t>(
      TablePonderations.IdentDe(ChercherPonderationParDefaut(), offsetof(TypePonderation, Ident)));
  const uint32_t Matiere =
      static_cast<uint32_t>(TableMatieres.IdentDe(Ligne(C).Matiere, offsetof(TypeMatiere, Ident)));
  const uint32_t Prof = IdentRessource("PR001");
  ASSERT_NE(Ponderation, 0u);
  ASSERT_NE(Matiere, 0u);
  constexpr int32_t Aucun = -1;
  struct TypeDisposition {
    uint32_t Code;
    uint32_t Taille;   // the bytes before the set(s), or the whole request without a set
    int32_t Domaine;   // offset of the weeks of `DomaineCourant`
    int32_t Ensemble;  // offset of the set of courses
    int32_t Ligne;     // offset of a referenced row's identifier
    uint32_t Ident;    // that identifier
  };
  const TypeDisposition Dispositions[] = {
      {0x80190201, 11, 4, Aucun, 0, Ponderation}, {0x80190202, 12, 4, 12, 0, Ponderation},
      {0x80190203, 11, 4, Aucun, 0, Ponderation}, {0x80190204, 12, 4, 12, 0, Ponderation},
      {0x80190205, 11, 4, Aucun, 0, 0},           {0x80190206, 12, 4, 12, 0, 0},
      {0x80190207, 1, Aucun, Aucun, Aucun, 0},    {0x80190208, 1, Aucun, 1, Aucun, 0},
      {0x80190209, 5, Aucun, Aucun, Aucun, 0},    {0x8019020A, 5, Aucun, 5, Aucun, 0},
      {0x8019020B, 263, 256, Aucun, Aucun, 0},    {0x8019020C, 263, 256, 263, Aucun, 0},
      {0x8019020D, 11, 4, Aucun, 0, Matiere},     {0x8019020F, 12, 4, 12, 0, Matiere},
      {0x8019020E, 11, 4, Aucun, 0, Matiere},     {0x80190210, 12, 4, 12, 0, Matiere},
      {0x80190211, 13, 6, Aucun, Aucun, 0},       {0x80190212, 16, 6, 16, Aucun, 0},
      {0x80190213, 22, 12, Aucun, Aucun, 0},      {0x80190214, 1, Aucun, Aucun, Aucun, 0},
      {0x80190215, 1, Aucun, 1, Aucun, 0},        {0x80190216, 4, Aucun, Aucun, Aucun, 0},
      {0x80190217, 4, Aucun, 4, Aucun, 0},        {0x80190218, 4, Aucun, Aucun, 0, 0},
      {0x80190219, 0, Aucun, 0, Aucun, 0},        {0x8019021A, 0, Aucun, 0, Aucun, 0},
      {0x8019021B, 2, Aucun, Aucun, Aucun, 0},    {0x8019021C, 2, Aucun, 2, Aucun, 0},
      {0x8019021D, 11, 4, Aucun, Aucun, 0},       {0x8019021E, 12, 4, 12, Aucun, 0},
      {0x80190280, 9, 2, Aucun, Aucun, 0},        {0x80190281, 9, 2, 9, Aucun, 0},
      {0x80190282, 0, Aucun, Aucun, Aucun, 0},    {0x80190283, 0, Aucun, 0, Aucun, 0},
      {0x80190284, 0, Aucun, Aucun, Aucun, 0},    {0x80190285, 0, Aucun, 0, Aucun, 0},
      {0x80190286, 0, Aucun, Aucun, Aucun, 0},    {0x80190287, 0, Aucun, 0, Aucun, 0},
      {0x80190288, 0, Aucun, Aucun, Aucun, 0},    {0x80190289, 0, Aucun, 0, Aucun, 0},
      {0x8019028A, 0, Aucun, Aucun, Aucun, 0},    {0x8019028B, 0, Aucun, 0, Aucun, 0},
      {0x80190400, 0, Aucun, Aucun, Aucun, 0},    {0x80190401, 0, Aucun, 0, Aucun, 0},
      {0x80190402, 12, Aucun, Aucun, Aucun, 0},   {0x80190405, 12, Aucun, Aucun, Aucun, 0},
      {0x80190501, 26, 11, Aucun, 0, Prof},       {0x80190503, 26, 11, Aucun, 0, Prof},
  };
  uint8_t Graine = 1;
  for (const TypeDisposition& P : Dispositions) {
    SCOPED_TRACE(testing::Message() << std::hex << P.Code);
    // Weeks of its own for each request, so that the one read is known to come from its offset.
    const TypeDomaineHebdomadaire D = TypeDomaineHebdomadaire::Semaines(Graine, Graine + 2);
    Graine = static_cast<uint8_t>(Graine % 40 + 1);
    Octets Donnees(P.Taille);
    if (P.Ligne != Aucun) Poser(Donnees, static_cast<size_t>(P.Ligne), LE32(P.Ident));
    if (P.Domaine != Aucun) Poser(Donnees, static_cast<size_t>(P.Domaine), Semaines7(D));
    if (P.Code == 0x80190402) Poser(Donnees, 8, LE32(2));
    const bool Liste = P.Ensemble != Aucun;
    if (Liste) Donnees = Donnees + Ensemble({IdentDe(C)});
    const uint32_t Valeur = Liste ? 0 : IdentDe(C);

    DomaineCourant = DomaineToutesSemaines;
    Octets Court = Donnees;
    if (!Court.empty()) {
      Court.pop_back();
      EXPECT_FALSE(Lancer(P.Code, Valeur, Court));
      EXPECT_TRUE(Journal.Lignes.empty());
      EXPECT_TRUE(Serveur.Ordres.empty());
    }
    Lancer(P.Code, Valeur, Donnees);
    ASSERT_FALSE(Journal.Lignes.empty());
    EXPECT_EQ(Journal.Lignes[0], (TypeLigneJournal{P.Code, JournalCours, {C}}));
    if (P.Domaine != Aucun) {
      EXPECT_EQ(DomaineCourant, D);
    }
    ASSERT_TRUE(Existe(C));
  }
  // The set forms of the weightings, typology, subject and grouping stop, without a journal line,
  // when the row they name is missing; a single form journals first.
  for (const uint32_t Code : {0x80190202u, 0x80190204u, 0x80190206u, 0x8019020Fu, 0x80190210u}) {
    SCOPED_TRACE(testing::Message() << std::hex << Code);
    EXPECT_FALSE(Lancer(Code, 0, LE32(0x7FFFFF) + Octets(8) + Ensemble({IdentDe(C)})));
    EXPECT_TRUE(Journal.Lignes.empty());
  }
  EXPECT_FALSE(Lancer(0x80190219, 0x7FFFFF, Ensemble({IdentDe(C)})));
  EXPECT_TRUE(Journal.Lignes.empty());
  EXPECT_FALSE(Lancer(0x80190201, IdentDe(C), LE32(0x7FFFFF) + Octets(7)));
  EXPECT_EQ(Journal.Lignes, (std::vector<TypeLigneJournal>{{0x80190201, JournalCours, {C}}}));
  // A single form on a course that does not exist journals an empty set and answers False.
  EXPECT_FALSE(Lancer(0x80190216, 0x7FFFFF, LE32(12)));
  EXPECT_EQ(Journal.Lignes, (std::vector<TypeLigneJournal>{{0x80190216, JournalCours, {}}}));
  // Codes with a name and no operation.
  for (const uint32_t Code : {0x80190200u, 0x80190404u, 0x80191000u, 0x80191001u, 0x801903FFu}) {
    SCOPED_TRACE(testing::Message() << std::hex << Code);
    EXPECT_FALSE(Lancer(Code, IdentDe(C), Octets(32)));
    EXPECT_TRUE(Serveur.Ordres.empty());
  }
  EXPECT_TRUE(Lancer(CM_CREER_COURS_PAR_DEFAUT, 0));
}

Octets Creation(uint32_t Matiere, int32_t Duree, int32_t NombreSemaines,
                const TypeDomaineHebdomadaire& Semaines, const TypeDomaineHebdomadaire& Placees,
                uint8_t Flottant) {
  return LE32(Matiere) + LE32(static_cast<uint32_t>(Duree)) + LE32(static_cast<uint32_t>(NombreSemaines)) +
         Semaines7(Semaines) + Semaines7(Placees) + Octets{Flottant};
}

TEST_F(TEssaiCommandesCours, Creation) {
  const uint32_t Matiere = static_cast<uint32_t>(
      TableMatieres.IdentDe(Ligne(TableCours.Tous().front()).Matiere, offsetof(TypeMatiere, Ident)));
  const TypeDomaineHebdomadaire S = TypeDomaineHebdomadaire::Semaines(1, 10);
  const TypeDomaineHebdomadaire P = TypeDomaineHebdomadaire::Semaines(2, 3);
  struct TypeCas {
    const char* Quoi;
    Octets Donnees;
    bool Droit;
    bool Resultat;
  };
  const TypeCas Refus[] = {
      {"a duration of 0", Creation(Matiere, 0, 5, S, P, 0), true, false},
      {"a negative duration", Creation(Matiere, -3, 5, S, P, 0), true, false},
      {"a duration longer than a day", Creation(Matiere, NombrePlacesParJour + 1, 5, S, P, 0), true, false},
      {"no such subject", Creation(0x7FFFFF, 2, 5, S, P, 0), true, false},
      {"without the right to create", Creation(Matiere, 2, 5, S, P, 0), false, false},
  };
  const int32_t Avant = TableCours.NombreLignes();
  for (const TypeCas& Cas : Refus) {
    SCOPED_TRACE(Cas.Quoi);
    Droits.Creer = Cas.Droit;
    EXPECT_EQ(Lancer(CM_CREER_COURS, 0, Cas.Donnees), Cas.Resultat);
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_TRUE(Serveur.Reponses.empty());
    EXPECT_EQ(TableCours.NombreLignes(), Avant);
  }
  Droits.Creer = true;

  // Fixed: the placed weeks of the request, the number of weeks of its weeks.
  ASSERT_TRUE(Lancer(CM_CREER_COURS, 0, Creation(Matiere, 2, 5, S, P, 0)));
  const uint32_t Fixe = ChercherCours(IdentRepondu());
  ASSERT_NE(Fixe, 0u);
  EXPECT_EQ(Ordres(), (std::vector<essai_generateur::TypeOrdreAttendu>{{CT_CRS, essai_generateur::Ins}}));
  EXPECT_EQ(Journal.Lignes, (std::vector<TypeLigneJournal>{{CM_CREER_COURS, JournalCours, {Fixe}}}));
  TypeCours L = Ligne(Fixe);
  EXPECT_EQ(L.Duree, 2);
  EXPECT_EQ(L.Semaines, S);
  EXPECT_EQ(L.SemainesPlacees, P);
  EXPECT_EQ(L.NombreSemaines, 10);
  EXPECT_EQ(L.GenreCours, GC_Simple);
  EXPECT_EQ(L.Etat, EC_APoser);
  // Placed weeks outside its weeks are not kept: no split or placement could keep the row whole.
  ASSERT_TRUE(
      Lancer(CM_CREER_COURS, 0, Creation(Matiere, 2, 5, S, TypeDomaineHebdomadaire::Semaines(8, 20), 0)));
  EXPECT_EQ(Ligne(ChercherCours(IdentRepondu())).SemainesPlacees, TypeDomaineHebdomadaire::Semaines(8, 10));
  // Floating: no placed weeks, whatever the request says, and its number of weeks as given.
  ASSERT_TRUE(Lancer(CM_CREER_COURS, 0, Creation(Matiere, 2, 4, S, P, 1)));
  L = Ligne(ChercherCours(IdentRepondu()));
  EXPECT_TRUE(L.SemainesPlacees.EstVide());
  EXPECT_EQ(L.NombreSemaines, 4);
  EXPECT_EQ(L.Flottant, 1);
}

// The weeks a duplication asks, what a copy is refused on, and what it takes of its model.
TEST_F(TEssaiCommandesCours, Duplication) {
  const uint32_t C = CoursComplet(TypeDomaineHebdomadaire::Semaines(1, 10));
  ASSERT_TRUE(Lancer(CM_DUPLIQUER_COURS, IdentDe(C), Semaines7(TypeDomaineHebdomadaire::Semaines(3, 20))));
  const uint32_t N = ChercherCours(IdentRepondu());
  ASSERT_NE(N, 0u);
  ASSERT_NE(N, C);
  EXPECT_EQ(Journal.Lignes, (std::vector<TypeLigneJournal>{{CM_DUPLIQUER_COURS, JournalCours, {C}}}));
  const TypeCours L = Ligne(N);
  EXPECT_EQ(L.Semaines, TypeDomaineHebdomadaire::Semaines(3, 10));
  EXPECT_EQ(L.NombreSemaines, 8);
  EXPECT_EQ(L.Etat, EC_APoser);
  EXPECT_EQ(L.Place, PlaceNonPlacee);
  EXPECT_EQ(VueChaineCourte(L.Proprietaire), "ABC");
  EXPECT_NE(L.Memo, Ligne(C).Memo);
  {
    TRetourPosition Retour(TableCours);
    XiAllerA(TableCours.Magasin(), N);
    EXPECT_EQ(TexteMemoCoursCourant(), "Memo du cours");
  }
  // Its resources over the weeks copied, its unavailable places; not the grants.
  size_t Relations = 0;
  for (const uint32_t R : TableRelationsCours.Tous())
    if (XiAllerA(TableRelationsCours.Magasin(), R) && TableRelationsCours.Ligne().Cours == N) {
      ++Relations;
      EXPECT_EQ(TableRelationsCours.Ligne().Semaines, TypeDomaineHebdomadaire::Semaines(3, 10));
    }
  EXPECT_EQ(Relations, 2u);
  EXPECT_EQ(LignesNommant(N), 3u);
  // Registered with placement as a course to place, over its weeks.
  ASSERT_FALSE(Placement.Appels.empty());
  EXPECT_EQ(Placement.Appels.back().Nom, "PoserCoursCourant");
  EXPECT_EQ(Placement.Appels.back().Cours, N);
  EXPECT_EQ(Placement.Appels.back().Place, PlaceNonPlacee);

  // Refusals: the course answers True (it exists) and nothing is written.
  const uint32_t SansRessource = NouveauCours();
  const uint32_t Protegee = NouveauCours();
  const uint32_t Salle = Ressource("S102");
  ModifierRessource(Salle, [](TypeRessource& R) {
    R.Protection = 1;
    EcrireChaineCourte(R.Proprietaire, "XYZ");
  });
  ASSERT_NE(Joindre(Protegee, Salle), 0u);
  struct TypeCas {
    const char* Quoi;
    uint32_t Cours;
    TypeDomaineHebdomadaire Semaines;
  };
  const TypeCas Refus[] = {
      {"weeks the course does not have", C, TypeDomaineHebdomadaire::Semaines(30, 40)},
      {"a course without resources", SansRessource, DomaineToutesSemaines},
      {"a course whose only room is refused to the user", Protegee, DomaineToutesSemaines},
  };
  for (const TypeCas& Cas : Refus) {
    SCOPED_TRACE(Cas.Quoi);
    const int32_t Avant = TableCours.NombreLignes();
    EXPECT_TRUE(Lancer(CM_DUPLIQUER_COURS, IdentDe(Cas.Cours), Semaines7(Cas.Semaines)));
    EXPECT_EQ(TableCours.NombreLignes(), Avant);
    EXPECT_TRUE(Serveur.Ordres.empty());
    ASSERT_EQ(Serveur.Reponses.size(), 1u);
    EXPECT_EQ(Serveur.Reponses[0].Statut, 0);
  }
  EXPECT_FALSE(Lancer(CM_DUPLIQUER_COURS, 0x7FFFFF, Semaines7(DomaineToutesSemaines)));

  // A piece duplicated without a model becomes a simple course.
  const uint32_t Parent = CoursComplet(TypeDomaineHebdomadaire::Semaines(1, 10));
  const uint32_t Piece = CoursComplet(TypeDomaineHebdomadaire::Semaines(1, 10));
  ModifierCours(Parent, [](TypeCours& L) { L.GenreCours = GC_Parent; });
  ModifierCours(Piece, [](TypeCours& L) { L.GenreCours = GC_Piece; });
  ASSERT_TRUE(CreerRelationParenteCours(Parent, Piece));
  ASSERT_TRUE(Lancer(CM_DUPLIQUER_COURS, IdentDe(Piece), Semaines7(DomaineToutesSemaines)));
  const uint32_t Copie = ChercherCours(IdentRepondu());
  ASSERT_NE(Copie, 0u);
  EXPECT_EQ(Ligne(Copie).GenreCours, GC_Simple);

  // The set form answers the set of the copies.
  ASSERT_TRUE(Lancer(CM_DUPLIQUER_LISTE_COURS, 0,
                     Semaines7(DomaineToutesSemaines) + Ensemble({IdentDe(C), 0x7FFFFF})));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  ASSERT_EQ(Serveur.Reponses[0].Donnees.size(), 8u);
  const uint32_t CopieListe = ChercherCours(LireLE<uint32_t>(Serveur.Reponses[0].Donnees.data() + 4));
  EXPECT_NE(CopieListe, 0u);
  EXPECT_NE(CopieListe, C);
}

// A split course duplicated: the copy is a parent whose pieces are copies of the pieces, attached to
// it, each over its own weeks.
TEST_F(TEssaiCommandesCours, DuplicationFractionne) {
  const uint32_t Parent = CoursComplet(TypeDomaineHebdomadaire::Semaines(1, 10));
  const uint32_t P1 = CoursComplet(TypeDomaineHebdomadaire::Semaines(1, 5));
  const uint32_t P2 = CoursComplet(TypeDomaineHebdomadaire::Semaines(6, 10));
  ModifierCours(Parent, [](TypeCours& L) { L.GenreCours = GC_Parent; });
  for (const uint32_t P : {P1, P2}) {
    ModifierCours(P, [](TypeCours& L) { L.GenreCours = GC_Piece; });
    ASSERT_TRUE(CreerRelationParenteCours(Parent, P));
  }
  // The pieces differ, so that compaction keeps them apart.
  ModifierCours(P2, [](TypeCours& L) { L.Duree = 2; });
  ASSERT_TRUE(Lancer(CM_DUPLIQUER_COURS, IdentDe(Parent), Semaines7(DomaineToutesSemaines)));
  const uint32_t Copie = ChercherCours(IdentRepondu());
  ASSERT_NE(Copie, 0u);
  ASSERT_NE(Copie, Parent);
  EXPECT_EQ(Ligne(Copie).GenreCours, GC_Parent);
  std::vector<TypeDomaineHebdomadaire> Semaines;
  {
    TRetourPosition Retour(TableCours);
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Copie));
    for (const uint32_t P : PiecesCoursCourant()) {
      EXPECT_NE(P, P1);
      EXPECT_NE(P, P2);
      Semaines.push_back(Ligne(P).Semaines);
      EXPECT_EQ(Ligne(P).GenreCours, GC_Piece);
    }
  }
  EXPECT_EQ(Semaines, (std::vector<TypeDomaineHebdomadaire>{TypeDomaineHebdomadaire::Semaines(1, 5),
                                                            TypeDomaineHebdomadaire::Semaines(6, 10)}));
  // The model is left as it was.
  TRetourPosition Retour(TableCours);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Parent));
  EXPECT_EQ(PiecesCoursCourant(), (std::vector<uint32_t>{P1, P2}));
}

Octets Suppression(uint8_t Tout, uint8_t Autorises, const TypeDomaineHebdomadaire& D) {
  return Octets{Tout, Autorises} + Semaines7(D);
}

// Whole or weeks only, the states kept, the rows that go with a course.
TEST_F(TEssaiCommandesCours, Suppression) {
  const TypeDomaineHebdomadaire Dix = TypeDomaineHebdomadaire::Semaines(1, 10);
  // Weeks 1 to 5 of a course on 1 to 10: the course stays; placement takes those weeks out.
  const uint32_t C = CoursComplet(Dix);
  ASSERT_TRUE(
      Lancer(CM_SUPPRIMER_COURS, IdentDe(C), Suppression(0, 0, TypeDomaineHebdomadaire::Semaines(1, 5))));
  EXPECT_TRUE(Existe(C));
  ASSERT_EQ(Placement.Appels.size(), 1u);
  EXPECT_EQ(Placement.Appels[0].Nom, "ModifierPeriodeCours");
  EXPECT_EQ(Placement.DernierePeriode.SemainesPlaceesRetirees, TypeDomaineHebdomadaire::Semaines(1, 5));
  EXPECT_TRUE(Placement.DernierePeriode.SemainesRetirees.EstVide());
  EXPECT_EQ(Journal.Lignes, (std::vector<TypeLigneJournal>{{CM_SUPPRIMER_COURS, JournalCours, {C}}}));

  // Its weeks 1 to 10, or everything: the row and every row naming it go.
  struct TypeCas {
    const char* Quoi;
    uint8_t Tout;
    TypeDomaineHebdomadaire Semaines;
  };
  for (const TypeCas& Cas :
       {TypeCas{"weeks 1 to 10", 0, Dix}, TypeCas{"Tout", 1, TypeDomaineHebdomadaire{}}}) {
    SCOPED_TRACE(Cas.Quoi);
    const uint32_t E = CoursComplet(Dix);
    ASSERT_EQ(LignesNommant(E), 4u);
    ASSERT_TRUE(Lancer(CM_SUPPRIMER_COURS, IdentDe(E), Suppression(Cas.Tout, 0, Cas.Semaines)));
    EXPECT_FALSE(Existe(E));
    EXPECT_EQ(LignesNommant(E), 0u);
    ASSERT_FALSE(Placement.Appels.empty());
    EXPECT_EQ(Placement.Appels[0].Nom, "PoserCoursCourant");
    EXPECT_EQ(Placement.Appels[0].Place, PlaceNonPlacee);
    EXPECT_TRUE(Serveur.Reponses.empty());
  }

  // A locked course stays unless its state is allowed; either way the single form answers True.
  struct TypeEtat {
    uint8_t Etat;
    uint8_t Autorises;
    bool Supprime;
  };
  for (const TypeEtat& Cas : {TypeEtat{EC_Impose, 1u << 5, false}, TypeEtat{EC_Impose, 1u << 1, true},
                              TypeEtat{EC_TjsPose, 1u << 1, false}, TypeEtat{EC_TjsPose, 1u << 5, true},
                              TypeEtat{EC_Pose, 0, true}}) {
    SCOPED_TRACE(testing::Message() << int{Cas.Etat} << " / " << int{Cas.Autorises});
    const uint32_t E = CoursComplet(Dix, Cas.Etat);
    EXPECT_TRUE(Lancer(CM_SUPPRIMER_COURS, IdentDe(E), Suppression(1, Cas.Autorises, Dix)));
    EXPECT_EQ(Existe(E), !Cas.Supprime);
  }
  EXPECT_FALSE(Lancer(CM_SUPPRIMER_COURS, 0x7FFFFF, Suppression(1, 0, Dix)));

  // The set form counts what it did not process: a course gone is passed by and counted.
  const uint32_t A = CoursComplet(Dix), B = CoursComplet(Dix, EC_Impose);
  ASSERT_TRUE(Lancer(CM_SUPPRIMER_LISTE_COURS, 0,
                     Suppression(1, 0, Dix) + Octets(7) + Ensemble({IdentDe(A), IdentDe(B), 0x7FFFFF})));
  EXPECT_FALSE(Existe(A));
  EXPECT_TRUE(Existe(B));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(0));
  EXPECT_EQ(Journal.Lignes, (std::vector<TypeLigneJournal>{
                                {CM_SUPPRIMER_LISTE_COURS, JournalCours, {std::min(A, B), std::max(A, B)}}}));
  // Without the right to delete, each course of the set counts 1 and stays.
  Droits.Supprimer = false;
  const uint32_t F = CoursComplet(Dix);
  ASSERT_TRUE(Lancer(CM_SUPPRIMER_LISTE_COURS, 0,
                     Suppression(1, 0, Dix) + Octets(7) + Ensemble({IdentDe(F), IdentDe(B)})));
  EXPECT_TRUE(Existe(F));
  EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(2));
}

// The single and the whole-table forms check the right to delete courses as the set form does:
// refused, nothing is pushed, journaled or written.
TEST_F(TEssaiCommandesCours, SuppressionSansDroit) {
  const uint32_t C = CoursComplet(TypeDomaineHebdomadaire::Semaines(1, 10));
  const int32_t Avant = TableCours.NombreLignes();
  Droits.Supprimer = false;
  EXPECT_FALSE(Lancer(CM_SUPPRIMER_COURS, IdentDe(C), Suppression(1, 0xFF, DomaineToutesSemaines)));
  EXPECT_TRUE(Journal.Lignes.empty());
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_FALSE(Lancer(CM_SUPPRIMER_TOUS_COURS, 0));
  EXPECT_TRUE(Journal.Lignes.empty());
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_EQ(TableCours.NombreLignes(), Avant);
  // With the right, the whole table goes, the locked and soft-locked courses too.
  Droits.Supprimer = true;
  CoursComplet(TypeDomaineHebdomadaire::Semaines(1, 10), EC_Impose);
  CoursComplet(TypeDomaineHebdomadaire::Semaines(1, 10), EC_TjsPose);
  ASSERT_TRUE(Lancer(CM_SUPPRIMER_TOUS_COURS, 0));
  EXPECT_EQ(TableCours.NombreLignes(), 0);
  EXPECT_EQ(TableRelationsCours.NombreLignes(), 0);
  EXPECT_EQ(TablePRC.NombreLignes(), 0);
  EXPECT_EQ(Journal.Lignes, (std::vector<TypeLigneJournal>{{CM_SUPPRIMER_TOUS_COURS, 255, {}}}));
}

// A deleted course's record number goes to the next course made: its grants go with it, so that the
// new course is not open to the users the old one was.
TEST_F(TEssaiCommandesCours, GrantsDuCoursSupprime) {
  const uint32_t C = CoursComplet(TypeDomaineHebdomadaire::Semaines(1, 10));
  ASSERT_TRUE(DefinirAccesLimiteCours(C, ModeAccesGroupe, "Professeurs"));
  ASSERT_TRUE(Lancer(CM_SUPPRIMER_COURS, IdentDe(C), Suppression(1, 0, DomaineToutesSemaines)));
  const uint32_t N = NouveauCours();
  ASSERT_EQ(N, C);  // the record number is given again
  for (const uint32_t R : TablePRC.Tous())
    if (XiAllerA(TablePRC.Magasin(), R)) {
      EXPECT_NE(TablePRC.Ligne().Cours, N);
    }
}

// A split course: deleting a piece rebuilds the parent from the piece left; deleting the parent takes
// its pieces.
TEST_F(TEssaiCommandesCours, SuppressionFractionne) {
  const uint32_t Parent = CoursComplet(TypeDomaineHebdomadaire::Semaines(1, 10));
  const uint32_t P1 = CoursComplet(TypeDomaineHebdomadaire::Semaines(1, 5));
  const uint32_t P2 = CoursComplet(TypeDomaineHebdomadaire::Semaines(6, 10));
  ModifierCours(Parent, [](TypeCours& L) { L.GenreCours = GC_Parent; });
  for (const uint32_t P : {P1, P2}) {
    ModifierCours(P, [](TypeCours& L) { L.GenreCours = GC_Piece; });
    ASSERT_TRUE(CreerRelationParenteCours(Parent, P));
  }
  ASSERT_TRUE(Lancer(CM_SUPPRIMER_COURS, IdentDe(P1), Suppression(1, 0, DomaineToutesSemaines)));
  EXPECT_FALSE(Existe(P1));
  ASSERT_TRUE(Existe(Parent));
  EXPECT_EQ(Ligne(Parent).SemainesPlacees, TypeDomaineHebdomadaire::Semaines(6, 10));
  ASSERT_TRUE(Lancer(CM_SUPPRIMER_COURS, IdentDe(Parent), Suppression(1, 0, DomaineToutesSemaines)));
  EXPECT_FALSE(Existe(Parent));
  EXPECT_FALSE(Existe(P2));
  EXPECT_EQ(LignesNommant(P2), 0u);
  EXPECT_EQ(LignesNommant(Parent), 0u);
}

// Deleting a subject deletes its courses, the rows naming them with them.
TEST_F(TEssaiCommandesCours, SuppressionMatiere) {
  Droits.Code = "SPR";
  const uint32_t C = CoursComplet(TypeDomaineHebdomadaire::Semaines(1, 10), EC_Impose);
  ASSERT_TRUE(CreerMatiere("Z", "Zeta"));
  const uint32_t M = TableMatieres.NumeroCourant();
  ModifierCours(C, [M](TypeCours& L) { L.Matiere = M; });
  ASSERT_TRUE(Lancer(CM_SUPPRIMER_MATIERE,
                     static_cast<uint32_t>(TableMatieres.IdentDe(M, offsetof(TypeMatiere, Ident)))));
  EXPECT_FALSE(Existe(C));
  EXPECT_EQ(LignesNommant(C), 0u);
  EXPECT_EQ(TableMatieres.IdentDe(M, offsetof(TypeMatiere, Ident)), 0);
}

}  // namespace essai_commandescours_test
