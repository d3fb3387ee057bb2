// The placement's independent checker and plain placement, on small bases made by hand over the unit
// base and on random bases: each kind of conflict found where it is and not beside it, and the plain
// placement leaving nothing for the checker to find.
#include "tools/generateur/ControlePlacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/tables/Indisponibilites.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/ParametresBase.h"
#include "tests/generateur/BaseUniteEssai.h"

namespace essai_ControlePlacement {

using generateur::ListerConflits;
using generateur::PlacerCoursNaif;
using generateur::TypeConflit;
using generateur::TypeConflitPlacement;

std::string Decrire(const std::vector<TypeConflitPlacement>& Conflits) {
  std::string Texte;
  for (const TypeConflitPlacement& C : Conflits) Texte += generateur::DecrireConflit(C) + "\n";
  return Texte;
}

// The conflicts of the open base that name course Cours.
std::vector<TypeConflitPlacement> ConflitsDe(uint32_t Cours, uint8_t Genres = generateur::TousConflits) {
  std::vector<TypeConflitPlacement> Conflits = ListerConflits(Genres);
  std::erase_if(Conflits,
                [&](const TypeConflitPlacement& C) { return C.Cours1 != Cours && C.Cours2 != Cours; });
  return Conflits;
}

class TEssaiControle : public essai_generateur::TEssaiBaseUnite {
 protected:
  // A new teacher, and a new course of it placed at Place over every week, Duree places long.
  uint32_t CoursDe(uint32_t Professeur, int32_t Place, int32_t Duree = 1) {
    const uint32_t C = NouveauCours();
    ModifierCours(C, [&](TypeCours& L) { L.Place = Place, L.Duree = Duree; });
    EXPECT_NE(Joindre(C, Professeur), 0u);
    return C;
  }
  static double Jour(int32_t Semaine, int32_t JourGrille) {
    return ParametresBase->PremiereDate() + 7.0 * (Semaine - 1) + JourGrille;
  }
  // Every course of the base off the grid.
  void ToutRetirer() {
    for (const uint32_t N : TableCours.Tous()) ModifierCours(N, [](TypeCours& L) { L.Etat = EC_APoser; });
  }
  // The holidays the cases add, taken away.
  void RetirerFeries() {
    for (const double J : {Jour(12, 1), Jour(13, 2), Jour(3, 0)}) RetirerJourFerie(J);
  }
};

TEST_F(TEssaiControle, LaBaseUniteNAAucunConflit) {
  EXPECT_EQ(Decrire(ListerConflits()), "");
}

// Two courses of one teacher: a conflict exactly where their spans and their weeks (placed weeks
// within the rows' weeks) meet, among placed courses only.
TEST_F(TEssaiControle, UneOccupationEstTrouveeOuLesCoursSeRecouvrent) {
  struct TypeCas {
    const char* Nom;
    int32_t DureeA, PlaceB;
    TypeDomaineHebdomadaire PlaceesB, RelationA;
    uint8_t EtatB;
    std::optional<std::pair<int32_t, int32_t>> Attendu;  // place, week
  };
  const TypeDomaineHebdomadaire Toutes = Semaines(1, 52);
  const TypeCas Cas[] = {
      {"same place", 1, 0, Toutes, Toutes, EC_Pose, std::pair{0, 1}},
      {"second place of a longer course", 2, 1, Toutes, Toutes, EC_TjsPose, std::pair{1, 1}},
      {"next place", 1, 1, Toutes, Toutes, EC_Impose, std::nullopt},
      {"placed on the second semester only", 1, 0, Semaines(27, 52), Toutes, EC_Pose, std::pair{0, 27}},
      {"the row of the other course on other weeks", 1, 0, Semaines(27, 52), Semaines(1, 26), EC_Pose,
       std::nullopt},
      {"the other course to be placed", 1, 0, Toutes, Toutes, EC_APoser, std::nullopt},
  };
  for (const TypeCas& C : Cas) {
    const uint32_t Professeur = NouvelleRessource(GR_Professeur, std::string("P") + std::to_string(&C - Cas));
    const uint32_t A = NouveauCours();
    ModifierCours(A, [&](TypeCours& L) { L.Duree = C.DureeA; });
    ASSERT_NE(Joindre(A, Professeur, C.RelationA), 0u);
    const uint32_t B = CoursDe(Professeur, C.PlaceB);
    ModifierCours(B, [&](TypeCours& L) { L.SemainesPlacees = C.PlaceesB, L.Etat = C.EtatB; });
    const auto Trouves = ConflitsDe(A);
    if (!C.Attendu) {
      EXPECT_EQ(Decrire(Trouves), "") << C.Nom;
    } else {
      const TypeConflitPlacement Attendu{
          TypeConflit::TC_Occupation, std::min(A, B),   std::max(A, B), Professeur,
          C.Attendu->first,           C.Attendu->second};
      EXPECT_EQ(Decrire(Trouves), generateur::DecrireConflit(Attendu) + "\n") << C.Nom;
    }
    // Taken off the grid, the pair is no conflict of the next case.
    ModifierCours(A, [](TypeCours& L) { L.Etat = EC_APoser; });
  }
}

// A room group holds as many courses at once as its place count.
TEST_F(TEssaiControle, UnGroupeDeSallesEstPrisJusquASonNombreDePlaces) {
  const uint32_t Groupe = NouvelleRessource(GR_Salle, "GRP", 2);
  std::vector<uint32_t> Cours;
  for (int32_t N = 1; N <= 3; ++N) {
    Cours.push_back(CoursDe(Groupe, 0));
    const auto Trouves = ListerConflits(generateur::ConflitsOccupation);
    EXPECT_EQ(Trouves.size(), N > 2 ? 52u : 0u) << N << " courses\n" << Decrire(Trouves);
    if (N > 2) {
      EXPECT_EQ(Trouves[0].Ressource, Groupe);
    }
  }
}

// The first fit over grids fills a room group up to its place count at a place, then takes the next.
TEST_F(TEssaiControle, LePlacementSurGrillesRemplitUnGroupeDeSallesJusquASonNombreDePlaces) {
  ToutRetirer();
  const uint32_t Groupe = NouvelleRessource(GR_Salle, "GRP", 2);
  std::vector<uint32_t> Cours;
  for (int32_t N = 1; N <= 3; ++N) {
    Cours.push_back(CoursDe(Groupe, 0));
    ModifierCours(Cours.back(), [](TypeCours& L) { L.Etat = EC_APoser, L.Place = PlaceNonPlacee; });
  }
  generateur::TPlacementPremierLibre Grilles;
  const int32_t Attendues[] = {0, 0, 1};
  for (size_t i = 0; i < Cours.size(); ++i) {
    ASSERT_TRUE(Grilles.Placer(Cours[i])) << i;
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours[i]));
    EXPECT_EQ(TableCours.Ligne().Place, Attendues[i]) << i;
  }
  EXPECT_EQ(Decrire(ListerConflits()), "");
}

// The end of the day, the imperative unavailabilities of the course and of its resources (a part's
// being its class's), the holidays: each found on its course, and only there.
TEST_F(TEssaiControle, ChaqueGenreDeConflitEstTrouveSurSonCours) {
  const uint32_t Professeur = NouvelleRessource(GR_Professeur, "PX");
  const uint32_t Partie = Ressource("6e A G1"), Classe = Ressource("6e A");
  ASSERT_NE(Partie, 0u);
  ASSERT_NE(Classe, 0u);
  const int32_t Dernier = NombrePlacesParJour - 1;
  ToutRetirer();
  struct TypeCas {
    const char* Nom;
    int32_t Place, Duree;
    std::function<void(uint32_t Cours)> Preparer;
    std::optional<TypeConflitPlacement> Attendu;  // Cours1 filled by the test
  };
  const TypeCas Cas[] = {
      {"past the end of the day", Dernier, 2, [](uint32_t) {},
       TypeConflitPlacement{TypeConflit::TC_FinDeJour, 0, 0, 0, Dernier, 0}},
      {"up to the end of the day", Dernier - 1, 2, [](uint32_t) {}, std::nullopt},
      {"the teacher's unavailability", 2, 1,
       [&](uint32_t) {
         SaisirIndisponibilite(Professeur, CT_IRS, 2, GenreIndispoStricte, Semaines(5, 6), 3);
       },
       TypeConflitPlacement{TypeConflit::TC_Indisponibilite, 0, 0, Professeur, 2, 5}},
      {"a weighted unavailability", 2, 1,
       [&](uint32_t) {
         SaisirIndisponibilite(Professeur, CT_IRS, 2, GenreIndispoPreference, Semaines(5, 6), 3);
       },
       std::nullopt},
      {"the course's own unavailability", 4, 2,
       [&](uint32_t C) { SaisirIndisponibilite(C, CT_ICR, 5, GenreIndispoStricte, Semaines(9, 9), 5); },
       TypeConflitPlacement{TypeConflit::TC_Indisponibilite, 0, 0, 0, 4, 9}},
      {"an unavailability of the class of a part", 3, 1,
       [&](uint32_t C) {
         Joindre(C, Partie);
         SaisirIndisponibilite(Classe, CT_IRS, 3, GenreIndispoStricte, Semaines(40, 52), 3);
       },
       TypeConflitPlacement{TypeConflit::TC_Indisponibilite, 0, 0, Partie, 3, 40}},
      {"a holiday", NombrePlacesParJour + 1, 1, [&](uint32_t) { AjouterJourFerie(Jour(12, 1)); },
       TypeConflitPlacement{TypeConflit::TC_JourFerie, 0, 0, 0, NombrePlacesParJour + 1, 12}},
      {"a holiday of another day", NombrePlacesParJour + 1, 1,
       [&](uint32_t) { AjouterJourFerie(Jour(13, 2)); }, std::nullopt},
  };
  for (const TypeCas& C : Cas) {
    const uint32_t Cours = CoursDe(Professeur, C.Place, C.Duree);
    C.Preparer(Cours);
    std::vector<TypeConflitPlacement> Trouves = ConflitsDe(Cours);
    if (!C.Attendu) {
      EXPECT_EQ(Decrire(Trouves), "") << C.Nom;
    } else {
      TypeConflitPlacement Attendu = *C.Attendu;
      Attendu.Cours1 = Cours;
      EXPECT_EQ(Decrire(Trouves), generateur::DecrireConflit(Attendu) + "\n") << C.Nom;
      EXPECT_EQ(Decrire(ConflitsDe(Cours, generateur::ConflitsOccupation)), "")
          << C.Nom << ": occupations only";
    }
    // Taken off the grid with what it needed, so that the next case starts clean.
    ModifierCours(Cours, [](TypeCours& L) { L.Etat = EC_APoser; });
    SupprimerIndisponibilitesElement(Professeur, CT_IRS);
    SupprimerIndisponibilitesElement(Classe, CT_IRS);
    RetirerFeries();
  }
}

// The plain placement takes the first start place where nothing of the base is in the way on enough
// weeks, and leaves nothing for the checker.
TEST_F(TEssaiControle, LePlacementNaifPrendLaPremierePlaceLibre) {
  const int32_t J = NombrePlacesParJour;
  struct TypeCas {
    const char* Nom;
    int32_t Duree, NombreSemaines;
    std::function<void(uint32_t Professeur, uint32_t Cours)> Preparer;
    int32_t Place;  // -1: nowhere
    TypeDomaineHebdomadaire Placees;
  };
  const TypeCas Cas[] = {
      {"a free grid", 3, 52, [](uint32_t, uint32_t) {}, 0, Semaines(1, 52)},
      {"the teacher unavailable at the first places", 1, 52,
       [](uint32_t P, uint32_t) {
         SaisirIndisponibilite(P, CT_IRS, 0, GenreIndispoStricte, Semaines(1, 52), 1);
       },
       2, Semaines(1, 52)},
      {"a longer course before that unavailability", 2, 52,
       [](uint32_t P, uint32_t) {
         SaisirIndisponibilite(P, CT_IRS, 1, GenreIndispoStricte, Semaines(8, 8), 1);
       },
       2, Semaines(1, 52)},
      {"its own unavailability", 1, 52,
       [](uint32_t, uint32_t C) {
         SaisirIndisponibilite(C, CT_ICR, 0, GenreIndispoStricte, Semaines(30, 30), 0);
       },
       1, Semaines(1, 52)},
      {"a holiday on the first day", 1, 52, [&](uint32_t, uint32_t) { AjouterJourFerie(Jour(3, 0)); }, J,
       Semaines(1, 52)},
      {"another course of the teacher", 1, 52,
       [&](uint32_t P, uint32_t) { ModifierCours(CoursDe(P, 0), [](TypeCours& L) { L.Duree = 2; }); }, 2,
       Semaines(1, 52)},
      {"the first weeks a floating course finds free", 1, 10,
       [](uint32_t P, uint32_t) {
         SaisirIndisponibilite(P, CT_IRS, 0, GenreIndispoStricte, Semaines(1, 40), 0);
       },
       0, Semaines(41, 50)},
      {"too few weeks free for a floating course", 1, 20,
       [](uint32_t P, uint32_t) {
         SaisirIndisponibilite(P, CT_IRS, 0, GenreIndispoStricte, Semaines(1, 40), 0);
       },
       1, Semaines(1, 20)},
      {"no place on enough weeks", 1, 52,
       [](uint32_t P, uint32_t) {
         SaisirIndisponibilite(P, CT_IRS, 0, GenreIndispoStricte, Semaines(7, 7),
                               static_cast<uint32_t>(NombrePlaces - 1));
       },
       -1, Semaines(1, 52)},
  };
  for (const TypeCas& C : Cas) {
    ToutRetirer();
    RetirerFeries();
    const uint32_t Professeur = NouvelleRessource(GR_Professeur, std::string("N") + std::to_string(&C - Cas));
    const uint32_t Cours = CoursDe(Professeur, 0, C.Duree);
    ModifierCours(Cours, [&](TypeCours& L) {
      L.Etat = EC_APoser, L.Place = PlaceNonPlacee, L.NombreSemaines = C.NombreSemaines;
      L.Flottant = C.NombreSemaines < 52;
    });
    C.Preparer(Professeur, Cours);
    EXPECT_EQ(PlacerCoursNaif(Cours), C.Place >= 0) << C.Nom;
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
    const TypeCours L = TableCours.Ligne();
    if (C.Place < 0) {
      EXPECT_EQ(L.Etat, EC_APoser) << C.Nom;
      EXPECT_EQ(L.Place, PlaceNonPlacee) << C.Nom;
      continue;
    }
    EXPECT_EQ(L.Etat, EC_Pose) << C.Nom;
    EXPECT_EQ(L.Place, C.Place) << C.Nom;
    EXPECT_TRUE(L.SemainesPlacees == C.Placees) << C.Nom;
    EXPECT_EQ(Decrire(ListerConflits()), "") << C.Nom;
  }
}

// Over random bases: the generator's first fit leaves no conflict; taken off the grid, every course
// placed again by the plain placement leaves none either, most of them placed.
class TEssaiControleAleatoire : public TEssaiControle {
 protected:
  generateur::TypeTailleBase TailleBase() const override { return generateur::TypeTailleBase::TB_Aleatoire; }
};

TEST_F(TEssaiControleAleatoire, RienNEstEnConflitApresLePremierPlacementNiApresLePlacementNaif) {
  EXPECT_EQ(Decrire(ListerConflits()), "") << "the first fit";
  std::vector<uint32_t> Cours;
  for (const uint32_t N : TableCours.Tous()) {
    ModifierCours(N, [](TypeCours& L) { L.Etat = EC_APoser, L.Place = PlaceNonPlacee; });
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), N));
    if (TableCours.Ligne().GenreCours != GC_Parent) Cours.push_back(N);
  }
  int32_t Places = 0;
  for (const uint32_t N : Cours) Places += PlacerCoursNaif(N);
  EXPECT_GT(Places, static_cast<int32_t>(Cours.size()) / 2);
  EXPECT_EQ(Decrire(ListerConflits()), "") << "the plain placement";
}

// The first fit over grids read once places every course where the plain placement, which reads the
// base again at every attempt, puts it: same place, same weeks, course after course of a random base.
TEST_F(TEssaiControleAleatoire, LePlacementSurGrillesSuitLePlacementNaif) {
  struct TypePose {
    bool Pose;
    int32_t Place;
    TypeDomaineHebdomadaire Semaines;
  };
  // Every other course left where the generator put it: the grids start from a busy base.
  std::vector<uint32_t> Cours;
  for (const uint32_t N : TableCours.Tous()) {
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), N));
    if (TableCours.Ligne().GenreCours != GC_Parent && N % 2 == 0) Cours.push_back(N);
  }
  const auto Retirer = [&] {
    for (const uint32_t N : Cours) ModifierCours(N, [](TypeCours& L) { L.Etat = EC_APoser, L.Place = PlaceNonPlacee; });
  };
  const auto Pose = [](uint32_t N, bool Reponse) {
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), N));
    const TypeCours& L = TableCours.Ligne();
    return TypePose{Reponse, L.Place, L.SemainesPlacees};
  };
  Retirer();
  std::vector<TypePose> Naif;
  for (const uint32_t N : Cours) Naif.push_back(Pose(N, PlacerCoursNaif(N)));
  Retirer();
  generateur::TPlacementPremierLibre Grilles;
  int32_t Places = 0;
  for (size_t i = 0; i < Cours.size(); ++i) {
    const TypePose P = Pose(Cours[i], Grilles.Placer(Cours[i]));
    Places += P.Pose;
    EXPECT_EQ(P.Pose, Naif[i].Pose) << "course " << Cours[i];
    EXPECT_EQ(P.Place, Naif[i].Place) << "course " << Cours[i];
    EXPECT_TRUE(P.Semaines == Naif[i].Semaines) << "course " << Cours[i];
  }
  EXPECT_GT(Places, static_cast<int32_t>(Cours.size()) / 2);
  for (size_t i = 0; i < Cours.size(); ++i)
    if (Naif[i].Pose) {
      EXPECT_FALSE(Grilles.Placer(Cours[i])) << "a placed course";
      break;
    }
  EXPECT_EQ(Decrire(ListerConflits()), "");
}

}  // namespace essai_ControlePlacement
