// Courses read from the older layouts of their file, and the courses and unavailabilities of a base of
// another grid moved into the running grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <tuple>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/Matieres.h"
#include "model/resources/MemosCours.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RegroupementsCours.h"
#include "model/tables/TypologiesCours.h"
#include "runtime/DateHeure.h"
#include "tests/model/AnciennesDispositions.h"
#include "tests/model/CoursEssai.h"
#include "tests/model/OctetsEssai.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_cours_anciens {

using namespace essai_tables;
using namespace anciennes_dispositions;

namespace {

using Semaines = TypeDomaineHebdomadaire;

// What a test compares of a loaded course.
struct TypeVue {
  uint8_t GenreCours, Etat, Flottant, Differences, ModeSemaines, TriSecondaire, ModeAcces;
  Semaines SemainesPlacees, SemainesDemandees, SemainesProposees;
  int32_t Place, Duree, NombreSemaines, PlaceProposee, Cout, Complement, Effectif, CoutProposition;
  uint32_t Matiere, Ponderation, Ponderation2, Typologie, Regroupement, Site, CommandeModification;
  std::string Proprietaire, Memo, ModifiePar;
  double ModifieLe;
  bool operator==(const TypeVue&) const = default;
};
std::string TexteMemo(uint32_t Memo) {
  if (Memo == 0 || !XiAllerA(TableMemosCours.Magasin(), Memo)) return "";
  return Texte(TableMemosCours.Ligne().Texte);
}
TypeVue Vue(const TypeCours& C) {
  return TypeVue{C.GenreCours,      C.Etat,          C.Flottant,       C.Differences,        C.ModeSemaines,
                 C.TriSecondaire,   C.ModeAcces,     C.SemainesPlacees, C.Semaines,          C.SemainesProposees,
                 C.Place,           C.Duree,         C.NombreSemaines, C.PlaceProposee,      C.Cout,
                 C.Complement,      C.Effectif,      C.CoutProposition, C.Matiere,           C.Ponderation,
                 C.Ponderation2,    C.Typologie,     C.Regroupement,   C.Site,               C.CommandeModification,
                 Texte(C.Proprietaire), TexteMemo(C.Memo), Texte(C.ModifiePar), C.ModifieLe};
}
std::ostream& operator<<(std::ostream& Flux, const TypeVue& V) {
  return Flux << "genre " << int(V.GenreCours) << " etat " << int(V.Etat) << " flot " << int(V.Flottant) << " diff "
              << int(V.Differences) << " mode " << int(V.ModeSemaines) << " tri " << int(V.TriSecondaire)
              << " acces " << int(V.ModeAcces) << " sem " << TMethodesDomaine::NombreSemaines(V.SemainesPlacees)
              << "/" << TMethodesDomaine::NombreSemaines(V.SemainesDemandees) << "/"
              << TMethodesDomaine::NombreSemaines(V.SemainesProposees) << " place " << V.Place << " duree "
              << V.Duree << " nbs " << V.NombreSemaines << " prop " << V.PlaceProposee << " cout " << V.Cout
              << " comp " << V.Complement << " eff " << V.Effectif << " coutp " << V.CoutProposition << " mat "
              << V.Matiere << " pond " << V.Ponderation << "/" << V.Ponderation2 << " typo " << V.Typologie
              << " regr " << V.Regroupement << " site " << V.Site << " cmd " << std::hex << V.CommandeModification
              << std::dec << " prop " << V.Proprietaire << " memo " << V.Memo << " par " << V.ModifiePar << " le "
              << V.ModifieLe;
}

TypeVersion Version(uint32_t Majeur, uint32_t Mineur, uint32_t Release) {
  return TypeVersion{"", Majeur, Mineur, Release, 0};
}

class TEssaiCoursAnciens : public TEssaiTablesReference {
 protected:
  void SetUp() override {
    TEssaiTablesReference::SetUp();
    FStocke[0] = NombrePlacesParJourStocke;
    FStocke[1] = NombrePasParHeureStocke;
    FJoursStockes = JoursOuvres->Jours();
    FJoursBase = ParametresBase->JoursOuvres();
  }
  void TearDown() override {
    NombrePlacesParJourStocke = FStocke[0];
    NombrePasParHeureStocke = FStocke[1];
    JoursOuvres->SetJours(FJoursStockes);
    JoursOuvres->SetModifie(false);
    ParametresBase->SetJoursOuvres(FJoursBase);
    ParametresBase->SetModifie(false);
    ReinitialiserDimensionsGrille();
    TEssaiTablesReference::TearDown();
  }

  // The tables made and read again, write-through off as while a base is read: the courses and
  // both unavailability tables registered as a base of Version registers them (the current layouts
  // without one), the other tables as they are.
  void LireBase(const TypeVersion* Ancienne) {
    LibererToutesTables();
    CompteursTables.fill(0);
    Oublier();
    CreerToutesTables();
    BaseAConvertir = Ancienne != nullptr;
    if (Ancienne) VersionBaseCourante = *Ancienne;
    Reinscrire();
    EcritureImmediate = false;
    LireTablesInscrites();
    EcritureImmediate = true;
    BaseAConvertir = false;
    VersionBaseCourante = TypeVersion{};
    ASSERT_FALSE(ChargementInterrompu);
  }
  static void Reinscrire() {
    const int32_t Total = NombreTablesInscrites;
    for (auto [Unite, Inscrire] : {std::pair<TTableUniteBase*, void (*)()>{&TableCours, InscrireCours},
                                   {&TableIndisponibilitesRessources, InscrireIndisponibilitesRessources},
                                   {&TableIndisponibilitesICR, InscrireIndisponibilitesCours}}) {
      NombreTablesInscrites = Unite->Numero() - 1;
      Inscrire();
    }
    NombreTablesInscrites = Total;
  }
  // A base of the stored grid (PlacesParJour places a day of PasParHeure steps, working days
  // JoursStockes) read into the running grid of HeuresParJour hours of PasCourant steps on the
  // working days JoursCourants.
  void DefinirConversion(int32_t PlacesParJour, int32_t PasParHeure, uint8_t JoursStockes, int32_t HeuresParJour,
                         int32_t PasCourant, uint8_t JoursCourants) {
    ParametresBase->SetJoursOuvres(JoursCourants);
    ASSERT_TRUE(DefinirDimensionsGrille(std::popcount(static_cast<uint8_t>(JoursCourants & 0xFE)), HeuresParJour,
                                        PasCourant));
    JoursOuvres->SetJours(JoursStockes);
    NombrePlacesParJourStocke = PlacesParJour;
    NombrePasParHeureStocke = PasParHeure;
  }
  void LireConversion() {
    ConversionEnCours = true;
    LireBase(nullptr);
    ConversionEnCours = false;
  }
  static TypeCours Ligne(uint32_t Enregistrement) {
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), Enregistrement));
    return TableCours.Ligne();
  }

 private:
  int32_t FStocke[2] = {};
  uint8_t FJoursStockes = 0, FJoursBase = 0;
};

}  // namespace

// A course written in each older layout, and in the current one, comes back with the fields the
// layout holds and the values the rules give for the others; a second course whose references name
// no row takes the defaults.
TEST_F(TEssaiCoursAnciens, ChaqueDispositionDonneLeCoursAttendu) {
  Charger();
  Droits.CreerMatieres = true;
  ASSERT_TRUE(CreerMatiere("MA", "Maths"));
  const uint32_t Matiere = TableMatieres.NumeroCourant();
  const int32_t IdentMatiere = TableMatieres.Ligne().Ident;
  ASSERT_TRUE(CreerPonderation(3));
  const uint32_t Pond1 = TablePonderations.NumeroCourant();
  const int32_t IdentPond1 = TablePonderations.Ligne().Ident;
  ASSERT_TRUE(CreerPonderation(5));
  const uint32_t Pond2 = TablePonderations.NumeroCourant();
  const int32_t IdentPond2 = TablePonderations.Ligne().Ident;
  ASSERT_TRUE(CreerTypologieCours("Atelier", 1));
  const uint32_t Typologie = TableTypologiesCours.NumeroCourant();
  const int32_t IdentTypologie = TableTypologiesCours.Ligne().Ident;
  ASSERT_TRUE(CreerRegroupementCours("G1"));
  const uint32_t Regroupement = TableRegroupementsCours.NumeroCourant();
  const int32_t IdentRegroupement = TableRegroupementsCours.Ligne().Ident;
  ASSERT_TRUE(CreerMemo("Memo existant"));
  const uint32_t NumeroMemoExistant = TableMemosCours.Ligne().Numero;
  const uint32_t TypologieDefaut = TypologieCoursParDefaut();
  const std::string Utilisateur = Droits.Code;

  TypeCoursAncien V;
  V.GenreCours = GC_Parent;
  V.Etat = EC_Pose;
  V.SemainesPlacees = S(1, 10);
  V.Semaines = S(1, 20);
  V.Flottant = 1, V.Differences = 6, V.ModeSemaines = 1;
  V.Place = 3, V.Duree = 2, V.NombreSemaines = 10;
  V.Matiere = IdentMatiere, V.Ponderation = IdentPond1, V.Ponderation2 = IdentPond2;
  V.Typologie = IdentTypologie, V.Regroupement = IdentRegroupement;
  V.Cout = 77, V.Complement = 0x12345678, V.ModeAcces = 1, V.Proprietaire = "ABC";
  V.MemoTexte = "Salle informatique", V.MemoNumero = NumeroMemoExistant;
  V.Effectif = 25, V.ModifiePar = "XYZ", V.ModifieLe = 45000.5, V.CommandeModification = 0x80190105;
  TypeCoursAncien Orphelin = V;
  Orphelin.Matiere = 9999, Orphelin.Ponderation = 0, Orphelin.Ponderation2 = 9999, Orphelin.Typologie = 0;
  Orphelin.Regroupement = 9999, Orphelin.MemoTexte = "", Orphelin.MemoNumero = 9999;

  struct TypeCas {
    int n;
    TypeVersion Version;
  };
  const TypeCas Cas[] = {{1, Version(2, 0, 47)},  {2, Version(2, 0, 48)}, {3, Version(2, 0, 119)},
                         {4, Version(3, 0, 0)},   {5, Version(3, 0, 1)},  {6, Version(3, 0, 2)},
                         {7, Version(3, 0, 5)},   {8, Version(3, 0, 6)},  {9, Version(3, 0, 12)},
                         {10, Version(3, 0, 27)}, {11, Version(3, 1, 7)}, {12, Version(4, 0, 99)}};
  for (const TypeCas& C : Cas) {
    const int n = C.n;
    SCOPED_TRACE("disposition " + std::to_string(n));
    EcrireTable(".CRS", OffsetsCours[n - 1].Taille, {LigneCoursAncienne(n, V), LigneCoursAncienne(n, Orphelin)});
    const double Avant = Maintenant();
    LireBase(n <= NombreDispositionsCours ? &C.Version : nullptr);
    const double Apres = Maintenant();
    EXPECT_EQ(DescripteurTable(TableCours.Numero())->TailleLigne, OffsetsCours[n - 1].Taille);
    ASSERT_EQ(TableCours.NombreLignes(), 2);

    const bool Deux = n >= 9;       // two weightings
    const bool Stampe = n == 3 || n >= 7;  // who and when stored
    TypeVue Attendu{uint8_t(n >= 4 ? GC_Parent : GC_Simple),
                    EC_Pose,
                    uint8_t(n == 1 ? 0 : 1),  // 2 and 3: fewer weeks taken than named
                    uint8_t(n <= 4 ? 0 : n <= 9 ? 2 : 6),
                    uint8_t(n >= 4 ? 1 : 0),
                    0,
                    uint8_t(n >= 2 ? 1 : 0),
                    S(1, 10),
                    n == 1 ? S(1, 10) : S(1, 20),
                    Semaines{},
                    3,
                    2,
                    10,
                    0,
                    77,
                    0x12345678,
                    n >= 6 ? 25 : 0,
                    0,
                    Matiere,
                    Deux ? Pond1 : 1,
                    Pond2,
                    Typologie,
                    n >= 8 ? Regroupement : 0,
                    0,
                    n >= 11 ? 0x80190105u : 0x800100FFu,
                    n >= 2 ? "ABC" : "",
                    n <= 3 ? "" : n <= 10 ? "Salle informatique" : "Memo existant",
                    Stampe ? "XYZ" : Utilisateur,
                    45000.5};
    TypeVue Lu = Vue(Ligne(1));
    if (!Stampe) {
      EXPECT_GE(Lu.ModifieLe, Avant);
      EXPECT_LE(Lu.ModifieLe, Apres);
      Attendu.ModifieLe = Lu.ModifieLe;
    }
    EXPECT_EQ(Lu, Attendu);

    const TypeCours O = Ligne(2);
    EXPECT_EQ(O.Matiere, 1u);
    EXPECT_EQ(O.Ponderation, 1u);
    EXPECT_EQ(O.Ponderation2, 1u);
    EXPECT_EQ(O.Typologie, TypologieDefaut);
    EXPECT_EQ(O.Regroupement, 0u);
    EXPECT_EQ(O.Memo, 0u);
  }
}

// The course of a 2.0.47 base: one set of weeks for both, their count, the one weighting second.
TEST_F(TEssaiCoursAnciens, LeCoursDUneBase2047) {
  Charger();
  ASSERT_TRUE(CreerPonderation(4));
  const uint32_t Ponderation = TablePonderations.NumeroCourant();
  TypeCoursAncien V;
  V.Etat = EC_APoser;
  V.SemainesPlacees = S(3, 9);
  V.Ponderation2 = TablePonderations.Ligne().Ident;
  V.Place = 20, V.Duree = 1;
  EcrireTable(".CRS", 64, {LigneCoursAncienne(1, V)});
  const TypeVersion Base = Version(2, 0, 47);
  LireBase(&Base);
  const TypeCours C = Ligne(1);
  EXPECT_EQ(C.Semaines, S(3, 9));
  EXPECT_EQ(C.SemainesPlacees, S(3, 9));
  EXPECT_EQ(C.NombreSemaines, 7);
  EXPECT_EQ(C.Ponderation, 1u);
  EXPECT_EQ(C.Ponderation2, Ponderation);
  EXPECT_EQ(C.Effectif, 0);
  EXPECT_EQ(Texte(C.ModifiePar), Droits.Code);
  EXPECT_EQ(C.CommandeModification, CommandeModificationConvertie);
}

// A reference that names no row marks the base being read as modified only for bases from 3.0.27.
TEST_F(TEssaiCoursAnciens, UneReferenceRemplaceeMarqueLaBaseDepuis3027) {
  Charger();
  for (const auto& [Base, Marque] : {std::pair{Version(3, 0, 26), false}, {Version(3, 0, 27), true}}) {
    SCOPED_TRACE(std::to_string(Base.Release));
    const int n = Base.Release < 27 ? 9 : 10;
    int32_t Marques[2] = {};
    for (int Orphelin : {0, 1}) {
      TypeCoursAncien V;
      V.Matiere = Orphelin ? 9999 : 0;
      EcrireTable(".CRS", OffsetsCours[n - 1].Taille, {LigneCoursAncienne(n, V)});
      LireBase(&Base);
      Marques[Orphelin] = Fiche.Marques;
    }
    EXPECT_EQ(Marques[1] > Marques[0], Marque);
  }
}

// A converted table written back in the current layout, with the memos made of the old texts, is read
// again with the same records.
TEST_F(TEssaiCoursAnciens, UneTableConvertieSeRelitALIdentique) {
  Charger();
  for (const auto& [n, Base] : {std::pair{1, Version(2, 0, 40)}, {4, Version(3, 0, 0)}, {8, Version(3, 0, 11)},
                                {11, Version(4, 0, 0)}}) {
    SCOPED_TRACE(n);
    TypeCoursAncien V;
    V.Etat = EC_Pose, V.SemainesPlacees = S(1, 5), V.Semaines = S(1, 8), V.NombreSemaines = 5;
    V.Place = 4, V.Duree = 3, V.MemoTexte = "Texte " + std::to_string(n), V.Differences = 6;
    TypeCoursAncien W = V;
    W.Etat = EC_APoser, W.Place = 20, W.MemoTexte = "";
    EcrireTable(".CRS", OffsetsCours[n - 1].Taille, {LigneCoursAncienne(n, V), LigneCoursAncienne(n, W)});
    LireBase(&Base);
    std::vector<TypeVue> Lues;
    for (uint32_t E : TableCours.Tous()) Lues.push_back(Vue(Ligne(E)));
    Reinscrire();
    ASSERT_TRUE(RecreerFichierTable(TableMemosCours.Numero(), false));
    ASSERT_TRUE(RecreerFichierTable(TableCours.Numero(), false));
    EXPECT_EQ(std::filesystem::file_size(Fichier(".CRS")) % TailleLigneCours, 0u);
    LireBase(nullptr);
    std::vector<TypeVue> Relues;
    for (uint32_t E : TableCours.Tous()) Relues.push_back(Vue(Ligne(E)));
    EXPECT_EQ(Relues, Lues);
  }
}

// A course of a base of another grid: its duration in running steps, its place on the same weekday
// and time when that day still works and the course fits, kept as the proposal; the course is left
// unplaced, failed when it could not be moved or was not placed.
TEST_F(TEssaiCoursAnciens, LesCoursSontRemisALEchelleDeLaGrille) {
  Charger();
  constexpr uint8_t LunMar = 0b110, LunMarMer = 0b1110, LunMer = 0b1010;
  struct TypeCas {
    const char* Nom;
    int32_t PlacesStockees, PasStockes;
    uint8_t JoursStockes;
    int32_t Heures, Pas;
    uint8_t Jours;
    uint8_t Etat;
    uint16_t Place, Duree;
    int32_t DureeAttendue;
    uint8_t EtatAttendu;
    int32_t Proposee;  // -1: the running grid's unplaced place
  };
  const TypeCas Cas[] = {
      {"1 a 2 pas, 8 a 16 places", 8, 1, LunMar, 8, 2, LunMar, EC_Pose, 11, 1, 2, EC_Pose, 22},
      {"1 a 2 pas, 8 a 14 places", 8, 1, LunMar, 7, 2, LunMar, EC_Pose, 7, 1, 2, EC_Echec, -1},
      {"a poser", 8, 1, LunMar, 8, 2, LunMar, EC_APoser, 11, 1, 2, EC_Echec, -1},
      {"hors placement", 8, 1, LunMar, 8, 2, LunMar, EC_NonPlacable, 11, 1, 2, EC_Echec, -1},
      {"ancienne place non placee", 8, 1, LunMar, 8, 2, LunMar, EC_Impose, 16, 1, 2, EC_Echec, -1},
      {"apres la semaine stockee", 8, 1, LunMar, 8, 2, LunMar, EC_Pose, 17, 1, 2, EC_Echec, -1},
      {"mercredi reste ouvre", 8, 1, LunMarMer, 8, 1, LunMer, EC_Impose, 21, 2, 2, EC_Impose, 13},
      {"mardi n'est plus ouvre", 8, 1, LunMarMer, 8, 1, LunMer, EC_TjsPose, 9, 2, 2, EC_Echec, -1},
      {"duree nulle", 8, 1, LunMar, 8, 2, LunMar, EC_Pose, 0, 0, 1, EC_Pose, 0},
      {"2 a 1 pas", 16, 2, LunMar, 8, 1, LunMar, EC_Pose, 21, 4, 2, EC_Pose, 10},
      {"plus longue que le jour", 16, 2, LunMar, 8, 1, LunMar, EC_Pose, 0, 40, 8, EC_Pose, 0},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Nom);
    DefinirConversion(C.PlacesStockees, C.PasStockes, C.JoursStockes, C.Heures, C.Pas, C.Jours);
    TypeCoursAncien V;
    V.Etat = C.Etat, V.Place = C.Place, V.Duree = C.Duree, V.SemainesPlacees = S(2, 6), V.Semaines = S(1, 9);
    V.Cout = 5;
    EcrireTable(".CRS", TailleLigneCours, {LigneCoursAncienne(NombreDispositionsCours + 1, V)});
    LireConversion();
    const TypeCours L = Ligne(1);
    EXPECT_EQ(L.Duree, C.DureeAttendue);
    EXPECT_EQ(L.Etat, C.EtatAttendu);
    EXPECT_EQ(L.PlaceProposee, C.Proposee < 0 ? NombrePlaces : C.Proposee);
    EXPECT_EQ(L.Place, PlaceNonPlacee);
    EXPECT_EQ(PlaceNonPlacee, NombrePlaces);
    EXPECT_EQ(L.SemainesProposees, S(2, 6));
    EXPECT_EQ(L.CoutProposition, 0);
  }
  // The same grid: the course stays where it is.
  DefinirConversion(16, 2, LunMar, 8, 2, LunMar);
  TypeCoursAncien V;
  V.Etat = EC_Pose, V.Place = 21, V.Duree = 3;
  EcrireTable(".CRS", TailleLigneCours, {LigneCoursAncienne(NombreDispositionsCours + 1, V)});
  LireConversion();
  EXPECT_EQ(Ligne(1).Place, 21);
  EXPECT_EQ(Ligne(1).Etat, EC_Pose);
}

// A stored range of places in the running grid: the same times of the same weekdays, a start on a day
// gone moving forward and an end on a day gone moving back within the range; a range no working day
// of the base holds cannot be converted.
TEST_F(TEssaiCoursAnciens, LesPlagesDesIndisponibilitesSontConverties) {
  constexpr uint8_t LunMar = 0b110, LunMarMer = 0b1110, LunMer = 0b1010;
  struct TypeCas {
    const char* Nom;
    int32_t PlacesStockees, PasStockes;
    uint8_t JoursStockes;
    int32_t Heures, Pas;
    uint8_t Jours;
    uint32_t Debut, Fin;
    bool Converti;
    uint32_t DebutAttendu, FinAttendu;
  };
  const TypeCas Cas[] = {
      {"1 a 2 pas", 8, 1, LunMar, 8, 2, LunMar, 11, 12, true, 22, 25},
      {"jour entier", 8, 1, LunMar, 8, 2, LunMar, 0, 7, true, 0, 15},
      {"semaine entiere", 8, 1, LunMar, 8, 2, LunMar, 0, 15, true, 0, 31},
      {"meme grille, premiere place", 8, 1, LunMar, 8, 1, LunMar, 8, 8, true, 8, 8},
      {"2 a 1 pas", 16, 2, LunMar, 8, 1, LunMar, 2, 3, true, 1, 1},
      {"2 a 1 pas, premiere heure", 16, 2, LunMar, 8, 1, LunMar, 0, 1, true, 0, 0},
      {"debut sur un jour perdu", 8, 1, LunMarMer, 8, 1, LunMer, 8, 20, true, 8, 12},
      {"fin sur un jour perdu", 8, 1, LunMarMer, 8, 1, LunMer, 0, 12, true, 0, 7},
      {"seulement un jour perdu", 8, 1, LunMarMer, 8, 1, LunMer, 8, 10, false, 8, 10},
      {"apres la fin du jour", 10, 1, LunMar, 8, 1, LunMar, 9, 9, false, 9, 9},
      {"apres la semaine stockee", 8, 1, LunMar, 8, 2, LunMar, 16, 17, false, 16, 17},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Nom);
    DefinirConversion(C.PlacesStockees, C.PasStockes, C.JoursStockes, C.Heures, C.Pas, C.Jours);
    uint32_t Debut = C.Debut, Fin = C.Fin;
    EXPECT_EQ(ConvertirPlagePlaces(Debut, Fin), C.Converti);
    EXPECT_EQ(Debut, C.DebutAttendu);
    EXPECT_EQ(Fin, C.FinAttendu);
  }
}

// While a base of another grid is read, the unavailabilities of resources and of courses come in the
// running grid; a row whose range cannot be converted is refused, its range traced.
TEST_F(TEssaiCoursAnciens, LesIndisponibilitesSontLuesDansLaGrilleCourante) {
  Charger();
  ASSERT_TRUE(CreerRessource(GR_Professeur, "", "DURAND", true, 0, ""));
  const int32_t Professeur = TableRessources.Ligne().Ident;
  ASSERT_NE(CreerCoursEssai(S(1, 5)), 0u);
  const int32_t Cours = TableCours.Ligne().Ident;
  const auto LigneIndispo = [](int32_t Element, uint32_t Debut, uint32_t Fin) {
    return LE32(Element) + Octets{GenreIndispoStricte, 0, 0, 0} + LE32(Debut) + LE32(Fin) +
           Octets{0x06, 0, 0, 0, 0, 0, 0, 0};
  };
  EcrireTable(".IRS", TailleLigneIndisponibilite, {LigneIndispo(Professeur, 11, 12), LigneIndispo(Professeur, 16, 17)});
  EcrireTable(".ICR", TailleLigneIndisponibilite, {LigneIndispo(Cours, 16, 17), LigneIndispo(Cours, 0, 7)});
  DefinirConversion(8, 1, 0b110, 8, 2, 0b110);
  LireConversion();
  for (const auto& [Table, Debut, Fin, Refuse] :
       {std::tuple{&TableIndisponibilitesRessources, 22u, 25u, 2u}, {&TableIndisponibilitesICR, 0u, 15u, 1u}}) {
    SCOPED_TRACE(Table->CodeTable());
    ASSERT_EQ(Table->NombreLignes(), 1);
    ASSERT_TRUE(XiAllerAuPremier(Table->Magasin(), 0));
    EXPECT_EQ(Table->Ligne().PlaceDebut, Debut);
    EXPECT_EQ(Table->Ligne().PlaceFin, Fin);
    EXPECT_NE(Table->Ligne().Element, 0u);
    EXPECT_EQ(SlotsRefuses(Table->CodeTable()), (std::vector<uint32_t>{Refuse}));
  }
  EXPECT_TRUE(TraceContient("la plage 16-17"));
}

}  // namespace essai_cours_anciens
