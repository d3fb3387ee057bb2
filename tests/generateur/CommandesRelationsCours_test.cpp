// The resources of the courses, family 0x1A, through the central dispatcher on the generator's unit
// base: per request, the answer, the rows broadcast (nested commands and the refresh of the resources'
// modified weeks included) and the journal lines; the removal across a split course's pieces, the
// duplication that reuses rows, the clipping of a course's rows to its weeks, the comparison of two
// courses and the access rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/DomaineCourant.h"
#include "model/resources/PlacementCours.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CommandesRelationsCours.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "tests/generateur/CommandesEssai.h"
#include "tests/model/OctetsEssai.h"

namespace {

using essai_generateur::D;
using essai_generateur::Ins;
using essai_generateur::Mod;
using essai_generateur::Statut;
using essai_generateur::Sup;
using essai_generateur::TypeOrdreAttendu;
using essai_generateur::TypePas;
using essai_generateur::V;
using essai_tables::LE32;
using essai_tables::Octets;
using essai_tables::operator+;

// One journal line as the journal was asked it: the command, the kind and, per element, the course
// it names at the time of the call (a relation row by its course) and, for a row, its resource.
struct TypeLigneJournalRLC {
  uint32_t Code;
  uint8_t Genre;
  std::vector<std::pair<uint32_t, uint32_t>> Elements;
  bool operator==(const TypeLigneJournalRLC&) const = default;
};

class TJournalRelationsCours final : public IJournalModifications {
 public:
  void ArreterJournal() override {}
  void SupprimerJournauxInutiles() override {}
  void ReinitialiserVerificationBase() override {}
  void JournaliserModification(uint8_t Genre, CodeCommandeModification Code,
                               std::span<const uint32_t> Ensemble) override {
    TypeLigneJournalRLC L{Code, Genre, {}};
    for (const uint32_t N : Ensemble) {
      if (Genre == JournalCours) {
        L.Elements.emplace_back(N, 0);
        continue;
      }
      TRetourPosition Retour(TableRelationsCours);
      if (XiAllerA(TableRelationsCours.Magasin(), N))
        L.Elements.emplace_back(TableRelationsCours.Ligne().Cours, TableRelationsCours.Ligne().Ressource);
      else
        L.Elements.emplace_back(0, 0);
    }
    Lignes.push_back(L);
  }
  void JournaliserCommande(CodeCommandeModification Code) override { Lignes.push_back({Code, 255, {}}); }
  std::vector<TypeLigneJournalRLC> Lignes;
};

// The rights of a user of code Code, who may modify courses or not.
class TDroitsRelationsCours final : public TDroitsServeur {
 public:
  bool PeutModifierCours() override { return Modifier; }
  std::string CodeUtilisateurCourant() override { return Code; }
  bool Modifier = true;
  std::string Code = "SPR";
};

Octets SemainesOctets(const TypeDomaineHebdomadaire& S) {
  return Octets(S.Octets, S.Octets + sizeof S.Octets);
}

// The first N bytes of O: a request cut short.
Octets DebutRequete(const Octets& O, size_t N) {
  return Octets(O.begin(), O.begin() + static_cast<std::ptrdiff_t>(N));
}

class TEssaiRelationsCours : public essai_generateur::TEssaiCommandes {
 protected:
  void SetUp() override {
    TEssaiCommandes::SetUp();
    FJournalAvant = EnregistrerJournalModifications(&Journal);
    FDroitsAvant = EnregistrerDroitsRequete(&Droits);
    FMarquageAvant = MarquageSemainesModifiees;
    MarquageSemainesModifiees = true;
    FDomaineAvant = DomaineCourant;
    // No resource starts with modified weeks, so that each refresh shows as a broadcast.
    for (uint32_t N = 1; N <= static_cast<uint32_t>(TableRessources.NombreLignes()) + 8; ++N)
      if (XiAllerA(TableRessources.Magasin(), N)) ModifierRessource(N, [](TypeRessource& R) { R.DomaineModifie = {}; });
  }
  void TearDown() override {
    DomaineCourant = FDomaineAvant;
    MarquageSemainesModifiees = FMarquageAvant;
    EnregistrerDroitsRequete(FDroitsAvant);
    EnregistrerJournalModifications(FJournalAvant);
    TEssaiCommandes::TearDown();
  }

  // A new simple course placed over weeks A to B (floating among them with Flottant); its record.
  uint32_t CoursSur(int A, int B, bool Flottant = false, uint8_t Genre = GC_Simple) {
    const uint32_t C = NouveauCours();
    ModifierCours(C, [&](TypeCours& L) {
      L.Semaines = L.SemainesPlacees = Semaines(A, B);
      L.Flottant = Flottant ? 1 : 0;
      L.GenreCours = Genre;
    });
    return C;
  }
  static uint32_t IdentDuCours(uint32_t C) { return static_cast<uint32_t>(IdentCours(C)); }
  // The identifier of the row of rank N joining resource record R to course record C (0 when none).
  static uint32_t IdentRelation(uint32_t C, uint32_t R, uint32_t N = 1) {
    TRetourPosition Retour(TableRelationsCours);
    return TrouverNiemeRelationCours(C, R, N) ? TableRelationsCours.Ligne().Ident : 0;
  }
  // The weeks of that row (empty when none).
  static TypeDomaineHebdomadaire SemainesRelation(uint32_t C, uint32_t R, uint32_t N = 1) {
    TRetourPosition Retour(TableRelationsCours);
    return TrouverNiemeRelationCours(C, R, N) ? TableRelationsCours.Ligne().Semaines : TypeDomaineHebdomadaire{};
  }
  // The resources of course record C in walk order (kind, resource, creation), with their identifiers.
  static std::vector<std::pair<uint32_t, uint32_t>> RessourcesEtIdents(uint32_t C) {
    std::vector<std::pair<uint32_t, uint32_t>> R;
    TRetourPosition Retour(TableRelationsCours);
    TableRelationsCours.Ligne() = TypeRelationCours{};
    TableRelationsCours.Ligne().Cours = C;
    for (const uint32_t N : TableRelationsCours.Collecter(IndexCoursRelationCours,
                                                           [C](const TypeRelationCours& L) { return L.Cours == C; })) {
      XiAllerA(TableRelationsCours.Magasin(), N);
      R.emplace_back(TableRelationsCours.Ligne().Ressource, TableRelationsCours.Ligne().Ident);
    }
    return R;
  }
  static Octets CoursRessourceSemaines(uint32_t C, uint32_t R, const TypeDomaineHebdomadaire& S) {
    return LE32(IdentDuCours(C)) + LE32(static_cast<int64_t>(::IdentRessource(R))) + SemainesOctets(S);
  }
  static TypeDomaineHebdomadaire DomaineModifie(uint32_t R) {
    TRetourPosition Retour(TableRessources);
    return XiAllerA(TableRessources.Magasin(), R) ? TableRessources.Ligne().DomaineModifie : TypeDomaineHebdomadaire{};
  }
  static uint8_t Differences(uint32_t C) {
    TRetourPosition Retour(TableCours);
    return XiAllerA(TableCours.Magasin(), C) ? TableCours.Ligne().Differences : 255;
  }

  TJournalRelationsCours Journal;
  TDroitsRelationsCours Droits;

 private:
  IJournalModifications* FJournalAvant = nullptr;
  IDroitsRequete* FDroitsAvant = nullptr;
  TypeBooleen FMarquageAvant = true;
  TypeDomaineHebdomadaire FDomaineAvant;
};

}  // namespace

// Each request form on one course placed over weeks 1 to 10: a resource joins over the weeks asked
// within the placed ones, once but for a room group; a presence outside the placed weeks deletes the
// row; the weeks of 0400 are narrowed to `DomaineCourant`; 0500 removes the first row of the pair;
// each new row marks its resource's modified weeks. Refusals and short requests change nothing; the
// journal names each row before it changes and the new row after its creation.
TEST_F(TEssaiRelationsCours, ChaqueFormeDeLaFamille) {
  const uint32_t C = CoursSur(1, 10);
  const uint32_t P1 = Ressource("PR001"), P2 = Ressource("PR002");
  const uint32_t Labos = NouvelleRessource(GR_Salle, "LABOS", 2);
  ASSERT_NE(C, 0u);
  ASSERT_NE(Labos, 0u);
  ModifierRessource(Labos, [](TypeRessource& R) { R.DomaineModifie = {}; });
  const uint32_t Ajout = CM_AJOUTER_RESSOURCE_AU_COURS, Presence = CM_MODIFIER_PRESENCE_RESSOURCE_COURS;
  const auto Creee = [](uint32_t Cours, uint32_t R, uint32_t N) {
    return [=] { return Statut(1) + LE32(IdentRelation(Cours, R, N)); };
  };
  const auto Refusee = [] { return Statut(0) + LE32(0); };
  uint32_t LigneP1 = 0;
  Derouler({
      {"PR001 sur 8 à 20 : 8 à 10", Ajout, V(0), [&] { return CoursRessourceSemaines(C, P1, Semaines(8, 20)); },
       true, {{CT_RLC, Ins}, {CT_RES, Mod}}, Creee(C, P1, 1)},
      {"PR001 une seconde fois", Ajout, V(0), [&] { return CoursRessourceSemaines(C, P1, Semaines(1, 2)); },
       false, {}, Refusee},
      {"PR002 sur 20 à 30 : aucune semaine", Ajout, V(0),
       [&] { return CoursRessourceSemaines(C, P2, Semaines(20, 30)); }, false, {}, Refusee},
      {"LABOS", Ajout, V(0), [&] { return CoursRessourceSemaines(C, Labos, Semaines(1, 10)); }, true,
       {{CT_RLC, Ins}, {CT_RES, Mod}}, Creee(C, Labos, 1)},
      {"LABOS une seconde fois", Ajout, V(0), [&] { return CoursRessourceSemaines(C, Labos, Semaines(3, 4)); },
       true, {{CT_RLC, Ins}}, Creee(C, Labos, 2)},
      {"requête courte", Ajout, V(0), [&] { return DebutRequete(CoursRessourceSemaines(C, P2, Semaines(1, 2)), 14); },
       false, {}},
  });
  EXPECT_EQ(SemainesRelation(C, P1), Semaines(8, 10));
  EXPECT_EQ(SemainesRelation(C, Labos, 2), Semaines(3, 4));
  EXPECT_EQ(DomaineModifie(P1), Semaines(8, 10));
  LigneP1 = IdentRelation(C, P1);

  Derouler({
      {"présence 5 à 6", Presence, [&] { return LigneP1; }, D(SemainesOctets(Semaines(5, 6))), true,
       {{CT_RLC, Mod}}, [&] { return Statut(1) + LE32(LigneP1); }},
      {"présence d'une ligne inconnue", Presence, V(999999), D(SemainesOctets(Semaines(5, 6))), false, {}},
      {"présence hors des semaines placées", Presence, [&] { return LigneP1; },
       D(SemainesOctets(Semaines(20, 30))), true, {{CT_RLC, Sup}}, [] { return Statut(1) + LE32(0); }},
  });
  EXPECT_EQ(IdentRelation(C, P1), 0u);

  DomaineCourant = Semaines(1, 52);
  const Octets Domaine34 = SemainesOctets(Semaines(3, 4)), Domaine6 = SemainesOctets(Semaines(6, 6));
  Derouler({
      {"0400 PR002 dans le domaine 3 à 4", CM_AJOUTER_SEMAINES_RESSOURCE_AU_COURS, V(0),
       [&] { return CoursRessourceSemaines(C, P2, Semaines(1, 52)) + Domaine34; }, true,
       {{CT_RLC, Ins}, {CT_RES, Mod}}},
      {"0400 PR002 dans le domaine 6", CM_AJOUTER_SEMAINES_RESSOURCE_AU_COURS, V(0),
       [&] { return CoursRessourceSemaines(C, P2, Semaines(1, 52)) + Domaine6; }, true, {{CT_RLC, Mod}}},
      {"0400 LABOS : une ligne de plus", CM_AJOUTER_SEMAINES_RESSOURCE_AU_COURS, V(0),
       [&] { return CoursRessourceSemaines(C, Labos, Semaines(1, 52)) + Domaine6; }, true,
       {{CT_RLC, Ins}, {CT_RES, Mod}}},  // the refresh marks week 6 of PR002
      {"0400 courte", CM_AJOUTER_SEMAINES_RESSOURCE_AU_COURS, V(0),
       [&] { return CoursRessourceSemaines(C, P2, Semaines(1, 52)) + DebutRequete(Domaine6, 6); }, false, {}},
      {"0500 LABOS : la première ligne", CM_RETIRER_RESSOURCE_COURS, V(0),
       [&] { return CoursRessourceSemaines(C, Labos, {}) + Domaine6; }, false, {{CT_RLC, Sup}}},
      {"code inconnu", 0x801A0600, V(0), D(), false, {}},
      {"0000", CM_CREER_RELATIONS_COURS_PAR_DEFAUT, V(0), D(), true, {}},
  });
  EXPECT_EQ(DomaineCourant, Semaines(6, 6));
  EXPECT_EQ(SemainesRelation(C, P2), Semaines(3, 4) | Semaines(6, 6));
  EXPECT_EQ(SemainesRelation(C, Labos, 1), Semaines(3, 4));
  EXPECT_EQ(SemainesRelation(C, Labos, 2), Semaines(6, 6));

  Derouler({
      {"0302 le cours", CM_RETIRER_RESSOURCES_DU_COURS, [&] { return IdentDuCours(C); }, D(Octets{0}), true,
       {{CT_RLC, Sup}, {CT_RLC, Sup}, {CT_RLC, Sup}}},
      {"0302 un cours inconnu", CM_RETIRER_RESSOURCES_DU_COURS, V(999999), D(Octets{0}), false, {}},
  });
  EXPECT_TRUE(RessourcesEtIdents(C).empty());

  using L = TypeLigneJournalRLC;
  const uint8_t R = JournalRelationsCours, K = JournalCours;
  EXPECT_EQ(Journal.Lignes, (std::vector<L>{
                                {Ajout, R, {{C, P1}}},
                                {Ajout, R, {}},
                                {Ajout, R, {}},
                                {Ajout, R, {{C, Labos}}},
                                {Ajout, R, {{C, Labos}}},
                                {Presence, R, {{C, P1}}},
                                {Presence, R, {}},
                                {Presence, R, {{C, P1}}},
                                {CM_AJOUTER_SEMAINES_RESSOURCE_AU_COURS, K, {{C, 0}}},
                                {CM_AJOUTER_SEMAINES_RESSOURCE_AU_COURS, K, {{C, 0}}},
                                {CM_AJOUTER_SEMAINES_RESSOURCE_AU_COURS, K, {{C, 0}}},
                                {CM_RETIRER_RESSOURCE_COURS, K, {{C, 0}}},
                                {CM_RETIRER_RESSOURCES_DU_COURS, K, {{C, 0}}},
                                {CM_RETIRER_RESSOURCES_DU_COURS, K, {}},
                            }));
}

// A floating course keeps the weeks asked; a presence with no week removes its row.
TEST_F(TEssaiRelationsCours, UnCoursFlottant) {
  const uint32_t C = CoursSur(1, 10, true), P1 = Ressource("PR001");
  ASSERT_TRUE(Executer(CM_AJOUTER_RESSOURCE_AU_COURS, 0, CoursRessourceSemaines(C, P1, Semaines(20, 30))));
  EXPECT_EQ(SemainesRelation(C, P1), Semaines(20, 30));
  EXPECT_TRUE(Executer(CM_MODIFIER_PRESENCE_RESSOURCE_COURS, IdentRelation(C, P1), SemainesOctets(Semaines(40, 41))));
  EXPECT_EQ(SemainesRelation(C, P1), Semaines(40, 41));
  EXPECT_TRUE(Executer(CM_MODIFIER_PRESENCE_RESSOURCE_COURS, IdentRelation(C, P1), SemainesOctets({})));
  EXPECT_EQ(IdentRelation(C, P1), 0u);
}

// A group joining a course marks its own modified weeks and those of its classes and their parts.
TEST_F(TEssaiRelationsCours, LeRafraichissementForceMarqueLesComposantes) {
  const uint32_t C = CoursSur(1, 10), Latin = Ressource("LATIN");
  ASSERT_TRUE(Executer(CM_AJOUTER_RESSOURCE_AU_COURS, 0, CoursRessourceSemaines(C, Latin, Semaines(2, 4))));
  for (const char* Code : {"LATIN", "6e A", "6e B", "6e A G1", "6e B G2"})
    EXPECT_EQ(DomaineModifie(Ressource(Code)), Semaines(2, 4)) << Code;
  EXPECT_EQ(DomaineModifie(Ressource("PR001")), TypeDomaineHebdomadaire{});
  // The refresh of a set of courses passes by a course not placed.
  const uint32_t NonPlace = CoursSur(1, 10), P3 = Ressource("PR003");
  ModifierCours(NonPlace, [](TypeCours& L) { L.Etat = EC_APoser; });
  ASSERT_NE(Joindre(NonPlace, P3, Semaines(5, 6)), 0u);
  ModifierRessource(P3, [](TypeRessource& R) { R.DomaineModifie = {}; });
  const std::vector<uint32_t> Liste = {NonPlace, C};
  ActualiserRessourcesDesCours(Liste);
  EXPECT_EQ(DomaineModifie(P3), TypeDomaineHebdomadaire{});
  ModifierCours(NonPlace, [](TypeCours& L) { L.Etat = EC_Pose; });
  ActualiserRessourcesDesCours(Liste);
  EXPECT_EQ(DomaineModifie(P3), Semaines(5, 6));
  // Mode 0: only the weeks given that the row holds.
  ModifierRessource(P3, [](TypeRessource& R) { R.DomaineModifie = {}; });
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), NonPlace));
  ActualiserRessourcesDuCoursPlace(0, Semaines(6, 9), false);
  EXPECT_EQ(DomaineModifie(P3), Semaines(6, 6));
  EXPECT_EQ(TableCours.NumeroCourant(), NonPlace);
}

// Removing, with the pieces, the second row of a room group from a split parent removes the second
// row of that group in every piece and leaves the first ones; the split's difference bytes are
// recomputed and broadcast. Without the pieces only the parent's row goes.
TEST_F(TEssaiRelationsCours, LeRetraitAvecLesPieces) {
  const uint32_t Parent = CoursSur(1, 10, false, GC_Parent);
  const uint32_t Q1 = CoursSur(1, 5, false, GC_Piece), Q2 = CoursSur(6, 10, false, GC_Piece);
  ASSERT_TRUE(CreerRelationParenteCours(Parent, Q1));
  ASSERT_TRUE(CreerRelationParenteCours(Parent, Q2));
  ModifierCours(Q2, [](TypeCours& L) { L.Ponderation2 = L.Ponderation2 + 1; });
  const uint32_t Labos = NouvelleRessource(GR_Salle, "LABOS", 2), P1 = Ressource("PR001");
  // Rank 1 over weeks 1-2 and 6-7, rank 2 over 3-4 and 8-9: each piece keeps its own part of them.
  const TypeDomaineHebdomadaire Rang1 = Semaines(1, 2) | Semaines(6, 7), Rang2 = Semaines(3, 4) | Semaines(8, 9);
  for (const uint32_t Cours : {Parent, Q1, Q2}) {
    ASSERT_NE(Joindre(Cours, Labos, Rang1), 0u);
    ASSERT_NE(Joindre(Cours, Labos, Rang2), 0u);
    ASSERT_NE(Joindre(Cours, P1, Semaines(1, 10)), 0u);
  }
  const TypeDomaineHebdomadaire Premiere[] = {Rang1, Semaines(1, 2), Semaines(6, 7)};
  const uint32_t Seconde = IdentRelation(Parent, Labos, 2);
  const uint32_t SecondeQ1 = IdentRelation(Q1, Labos, 2);
  ASSERT_NE(SecondeQ1, 0u);
  EXPECT_TRUE(Executer(CM_RETIRER_RESSOURCE_DU_COURS, Seconde, Octets{1}));
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{
                          {CT_RLC, Sup}, {CT_RLC, Sup}, {CT_RLC, Sup}, {CT_CRS, Mod}, {CT_CRS, Mod}, {CT_CRS, Mod}}));
  EXPECT_TRUE(Serveur.Reponses.empty());
  int i = 0;
  for (const uint32_t Cours : {Parent, Q1, Q2}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(IdentRelation(Cours, Labos, 2), 0u);
    EXPECT_EQ(SemainesRelation(Cours, Labos, 1), Premiere[i++]);
    EXPECT_NE(IdentRelation(Cours, P1), 0u);
    EXPECT_EQ(Differences(Cours), DifferenceReglages);
  }
  EXPECT_FALSE(Executer(CM_RETIRER_RESSOURCE_DU_COURS, Seconde, Octets{1}));  // gone

  EXPECT_TRUE(Executer(CM_RETIRER_RESSOURCE_DU_COURS, IdentRelation(Parent, P1), Octets{0}));
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{CT_RLC, Sup}}));
  EXPECT_NE(IdentRelation(Q1, P1), 0u);
  EXPECT_NE(IdentRelation(Q2, P1), 0u);
}

// Duplicating three rows onto a course of five reuses three of its rows, keeping their identifiers,
// and removes two; onto a course of one it reuses it and adds two. Weeks outside those asked, or a
// resource the user may not work on with `SansInaccessibles`, bring no row. The status is False.
TEST_F(TEssaiRelationsCours, LaDuplicationReutiliseLesLignes) {
  const uint32_t Source = CoursSur(1, 10);
  const uint32_t P1 = Ressource("PR001"), P2 = Ressource("PR002"), P3 = Ressource("PR003");
  const uint32_t S101 = Ressource("S101"), S102 = Ressource("S102"), S103 = Ressource("S103");
  const uint32_t ClasseA = Ressource("6e A"), ClasseB = Ressource("6e B");
  for (const uint32_t R : {P1, P2, S101}) ASSERT_NE(Joindre(Source, R, Semaines(1, 10)), 0u);
  const uint32_t Cinq = CoursSur(1, 10), Une = CoursSur(4, 20);
  for (const uint32_t R : {P3, ClasseA, ClasseB, S102, S103}) ASSERT_NE(Joindre(Cinq, R, Semaines(1, 10)), 0u);
  ASSERT_NE(Joindre(Une, S103, Semaines(4, 20)), 0u);
  std::vector<uint32_t> IdentsCinq;
  for (const auto& [R, I] : RessourcesEtIdents(Cinq)) IdentsCinq.push_back(I);

  const auto Dupliquer = [&](uint32_t Vers, const TypeDomaineHebdomadaire& S, uint8_t SansInaccessibles) {
    return Executer(CM_DUPLIQUER_RELATIONS_COURS, 0,
                    LE32(IdentDuCours(Source)) + LE32(IdentDuCours(Vers)) + SemainesOctets(S) + Octets{SansInaccessibles});
  };
  EXPECT_FALSE(Dupliquer(Cinq, Semaines(1, 52), 1));
  const auto Apres = RessourcesEtIdents(Cinq);
  ASSERT_EQ(Apres.size(), 3u);
  EXPECT_EQ((std::set<uint32_t>{Apres[0].first, Apres[1].first, Apres[2].first}), (std::set<uint32_t>{P1, P2, S101}));
  EXPECT_EQ((std::set<uint32_t>{Apres[0].second, Apres[1].second, Apres[2].second}),
            (std::set<uint32_t>{IdentsCinq[0], IdentsCinq[1], IdentsCinq[2]}));
  EXPECT_EQ(Journal.Lignes.back(), (TypeLigneJournalRLC{CM_DUPLIQUER_RELATIONS_COURS, JournalCours, {{Source, 0}}}));

  const uint32_t IdentUne = IdentRelation(Une, S103);
  EXPECT_FALSE(Dupliquer(Une, Semaines(1, 52), 1));
  const auto ApresUne = RessourcesEtIdents(Une);
  ASSERT_EQ(ApresUne.size(), 3u);
  EXPECT_EQ(ApresUne[0], (std::pair<uint32_t, uint32_t>{P1, IdentUne}));
  // Clipped to the destination's placed weeks.
  EXPECT_EQ(SemainesRelation(Une, P1), Semaines(4, 10));
  EXPECT_EQ(SemainesRelation(Une, S101), Semaines(4, 10));

  // Weeks 11 to 20 meet no row of the source: every row of the destination goes.
  EXPECT_FALSE(Dupliquer(Une, Semaines(11, 20), 0));
  EXPECT_TRUE(RessourcesEtIdents(Une).empty());
}

// Copied with write-through off (the export's reshaping), the rows' resources get their modified
// weeks marked once at the end of the copy: the same marks as a refresh after each row added, and
// the refresh routine is put back.
TEST_F(TEssaiRelationsCours, LaDuplicationSansEcritureMarqueLesMemesSemaines) {
  const uint32_t Source = CoursSur(1, 10), Latin = Ressource("LATIN"), P1 = Ressource("PR001");
  const uint32_t S101 = Ressource("S101");
  ASSERT_NE(Joindre(Source, Latin, Semaines(2, 4)), 0u);
  ASSERT_NE(Joindre(Source, P1, Semaines(1, 10)), 0u);
  ASSERT_NE(Joindre(Source, S101, Semaines(6, 8)), 0u);
  const std::vector<uint32_t> Marquees = {Latin, Ressource("6e A"), Ressource("6e A G1"), P1, S101};
  std::vector<std::vector<TypeDomaineHebdomadaire>> Marques;
  for (const bool Ecriture : {true, false}) {
    SCOPED_TRACE(Ecriture);
    for (const uint32_t R : Marquees) ModifierRessource(R, [](TypeRessource& L) { L.DomaineModifie = {}; });
    const uint32_t Vers = CoursSur(3, 9);
    const bool Avant = EcritureImmediate;
    EcritureImmediate = Ecriture;
    DupliquerRelationsCours(Source, Vers, Semaines(1, 52), false);
    EcritureImmediate = Avant;
    EXPECT_EQ(RessourcesEtIdents(Vers).size(), 3u);
    Marques.emplace_back();
    for (const uint32_t R : Marquees) Marques.back().push_back(DomaineModifie(R));
  }
  EXPECT_EQ(Marques[1], Marques[0]);
  EXPECT_EQ(Marques[0][0], Semaines(3, 4));
  EXPECT_EQ(Marques[0][3], Semaines(3, 9));
  const TypeActualiserRessourcesCours Routine = DefinirActualisationRessourcesCours(nullptr);
  DefinirActualisationRessourcesCours(Routine);
  EXPECT_NE(Routine, nullptr);
}

// The rows of a course whose placed weeks shrink are clipped to them, or deleted when they keep none.
TEST_F(TEssaiRelationsCours, LesLignesSAjustentAuxSemainesDuCours) {
  const uint32_t C = CoursSur(1, 10), P1 = Ressource("PR001"), P2 = Ressource("PR002"), P3 = Ressource("PR003");
  ASSERT_NE(Joindre(C, P1, Semaines(1, 10)), 0u);
  ASSERT_NE(Joindre(C, P2, Semaines(8, 10)), 0u);
  ASSERT_NE(Joindre(C, P3, Semaines(2, 3)), 0u);
  ModifierCours(C, [](TypeCours& L) { L.SemainesPlacees = L.Semaines = Semaines(1, 5); });
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  Serveur.Ordres.clear();
  AjusterRelationsAuxSemainesDuCours();
  EXPECT_EQ(TableCours.NumeroCourant(), C);
  EXPECT_EQ(SemainesRelation(C, P1), Semaines(1, 5));
  EXPECT_EQ(IdentRelation(C, P2), 0u);
  EXPECT_EQ(SemainesRelation(C, P3), Semaines(2, 3));
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{CT_RLC, Mod}, {CT_RLC, Sup}}));
}

// Every form needs the right to modify courses and a course the user may work on: a refused request
// answers False, sends nothing and writes no journal line. Removing every row needs the right only.
TEST_F(TEssaiRelationsCours, LAccesAuxCoursProteges) {
  const uint32_t Protege = CoursSur(1, 10), Libre = CoursSur(1, 10), P1 = Ressource("PR001");
  ASSERT_NE(Joindre(Protege, P1, Semaines(1, 10)), 0u);
  ASSERT_NE(Joindre(Libre, P1, Semaines(1, 10)), 0u);
  ModifierCours(Protege, [](TypeCours& L) {
    L.ModeAcces = 1;
    EcrireChaineCourte(L.Proprietaire, "PRO");
  });
  Droits.Code = "USR";
  const uint32_t Ligne = IdentRelation(Protege, P1);
  struct TypeCasAcces {
    const char* Quoi;
    uint32_t Code, Valeur;
    Octets Donnees;
  };
  const TypeCasAcces Cas[] = {
      {"0100", CM_AJOUTER_RESSOURCE_AU_COURS, 0, CoursRessourceSemaines(Protege, Ressource("PR002"), Semaines(1, 2))},
      {"0102", CM_DUPLIQUER_RELATIONS_COURS, 0,
       LE32(IdentDuCours(Libre)) + LE32(IdentDuCours(Protege)) + SemainesOctets(Semaines(1, 52)) + Octets{0}},
      {"0200", CM_MODIFIER_PRESENCE_RESSOURCE_COURS, Ligne, SemainesOctets(Semaines(1, 2))},
      {"0300", CM_RETIRER_RESSOURCE_DU_COURS, Ligne, Octets{0}},
      {"0302", CM_RETIRER_RESSOURCES_DU_COURS, IdentDuCours(Protege), Octets{0}},
      {"0400", CM_AJOUTER_SEMAINES_RESSOURCE_AU_COURS, 0,
       CoursRessourceSemaines(Protege, P1, Semaines(1, 52)) + SemainesOctets(Semaines(1, 52))},
      {"0500", CM_RETIRER_RESSOURCE_COURS, 0,
       CoursRessourceSemaines(Protege, P1, {}) + SemainesOctets(Semaines(1, 52))},
  };
  for (const TypeCasAcces& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    EXPECT_FALSE(Executer(K.Code, K.Valeur, K.Donnees));
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_TRUE(Serveur.Reponses.empty());
    EXPECT_EQ(SemainesRelation(Protege, P1), Semaines(1, 10));
    EXPECT_EQ(RessourcesEtIdents(Protege).size(), 1u);
  }
  EXPECT_TRUE(Journal.Lignes.empty());
  // The user's own course is open to him.
  EXPECT_TRUE(Executer(CM_MODIFIER_PRESENCE_RESSOURCE_COURS, IdentRelation(Libre, P1), SemainesOctets(Semaines(1, 2))));

  Droits.Modifier = false;
  EXPECT_FALSE(Executer(CM_RETIRER_TOUTES_RELATIONS_COURS, 0));
  EXPECT_FALSE(Executer(CM_MODIFIER_PRESENCE_RESSOURCE_COURS, IdentRelation(Libre, P1), SemainesOctets(Semaines(1, 3))));
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_EQ(Journal.Lignes.size(), 1u);
  Droits.Modifier = true;
  const int32_t Lignes = TableRelationsCours.NombreLignes();
  ASSERT_GT(Lignes, 2);
  EXPECT_TRUE(Executer(CM_RETIRER_TOUTES_RELATIONS_COURS, 0));
  EXPECT_EQ(TableRelationsCours.NombreLignes(), 0);
  EXPECT_EQ(Serveur.Ordres.size(), static_cast<size_t>(Lignes));
  EXPECT_EQ(Journal.Lignes.back(), (TypeLigneJournalRLC{CM_RETIRER_TOUTES_RELATIONS_COURS, 255, {}}));
}

// The comparison of two pieces: the first difference in the tests' order gives the byte; the placement
// counts only under the full mask; the resources, last, only for a floating second course.
TEST_F(TEssaiRelationsCours, LaComparaisonDeDeuxCours) {
  const uint32_t A = CoursSur(1, 5, false, GC_Piece), P1 = Ressource("PR001"), P2 = Ressource("PR002");
  struct TypeCasComparaison {
    const char* Quoi;
    void (*Changer)(TypeCours&);
    uint8_t EtatA, EtatB;
    uint16_t Masque;
    uint8_t Attendu;
  };
  const uint16_t Tout = MasqueComparaisonComplete;
  const TypeCasComparaison Cas[] = {
      {"semblables, semaines disjointes", [](TypeCours&) {}, EC_Pose, EC_Pose, Tout, 0},
      {"la matière", [](TypeCours& L) { L.Matiere = L.Matiere + 1; }, EC_APoser, EC_APoser, Tout, 6},
      {"la typologie", [](TypeCours& L) { L.Typologie = L.Typologie + 1; }, EC_APoser, EC_APoser, Tout, 2},
      {"la matière passe avant la typologie",
       [](TypeCours& L) {
         L.Typologie = L.Typologie + 1;
         L.Matiere = L.Matiere + 1;
       },
       EC_APoser, EC_APoser, Tout, 6},
      {"la place", [](TypeCours& L) { L.Place = 3; }, EC_Pose, EC_Pose, Tout, 1},
      {"la place, hors du masque des différences", [](TypeCours& L) { L.Place = 3; }, EC_Pose, EC_Pose,
       MasqueDifferencesStockees, 0},
      {"la place d'un second cours non placé", [](TypeCours& L) { L.Place = 3; }, EC_Pose, EC_APoser, Tout, 1},
      {"deux cours non placés", [](TypeCours& L) { L.Place = 3; }, EC_Echec, EC_APoser, Tout, 0},
      {"imposé et posé", [](TypeCours&) {}, EC_Impose, EC_Pose, Tout, 0},
      {"flottant", [](TypeCours& L) { L.Flottant = 1; }, EC_APoser, EC_APoser, Tout, 2},
  };
  for (const TypeCasComparaison& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t B = CoursSur(6, 10, false, GC_Piece);
    ModifierCours(A, [&](TypeCours& L) { L.Etat = K.EtatA; });
    ModifierCours(B, [&](TypeCours& L) { L.Etat = K.EtatB; });
    ModifierCours(B, K.Changer);
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), A));
    EXPECT_EQ(ComparerCours(A, B, K.Masque), K.Attendu);
    EXPECT_EQ(TableCours.NumeroCourant(), A);
  }

  // The resources: by resource, rank and weeks, for a floating B.
  const uint32_t FA = CoursSur(1, 10, true, GC_Piece), FB = CoursSur(1, 10, true, GC_Piece);
  ASSERT_NE(Joindre(FA, P1, Semaines(1, 5)), 0u);
  ASSERT_NE(Joindre(FB, P1, Semaines(1, 5)), 0u);
  EXPECT_EQ(ComparerCours(FA, FB, MasqueDifferencesStockees), 0);
  ASSERT_NE(Joindre(FB, P2, Semaines(1, 5)), 0u);
  EXPECT_EQ(ComparerCours(FA, FB, MasqueDifferencesStockees), 6);
  ASSERT_NE(Joindre(FA, P2, Semaines(1, 4)), 0u);
  EXPECT_EQ(ComparerCours(FA, FB, MasqueDifferencesStockees), 6);
  EXPECT_EQ(ComparerCours(FA, FB, MasqueDifferencesStockees & ~CompareRessources), 0);
}
