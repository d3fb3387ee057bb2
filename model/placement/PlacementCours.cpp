#include "model/placement/PlacementCours.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "containers/MethodesMathematique.h"
#include "model/placement/Contraintes.h"
#include "model/resources/CommandesCoursChamps.h"
#include "model/resources/Cours.h"
#include "model/resources/DomaineCourant.h"
#include "model/resources/FractionnementCours.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/ComposantesGroupe.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/OptionsPlacement.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/ValeursPlaces.h"
#include "runtime/Memoire.h"
#include "runtime/Unites.h"

bool VerificationCoursActive = true;
uint32_t CalendrierParDefaut = 0;
bool ValeursHebdomadairesParSemaines = true;
bool EssaiEvictionSansControle = false;

namespace {

using Domaine = TypeDomaineHebdomadaire;
using Maths = TMethodesMathematique;

// The course and the grid of the last computation: a grid tells of conflicts only for its course.
struct TypeDernierCalcul {
  const TValPlaces* Grille = nullptr;
  uint32_t Cours = 0;
  int32_t Ident = 0;
};
TypeDernierCalcul GDernierCalcul;

bool GrilleCalculeePour(uint32_t Cours) {
  if (Cours == 0 || !ValPlaces || GDernierCalcul.Grille != ValPlaces.get() || GDernierCalcul.Cours != Cours)
    return false;
  TRetourPosition Retour(TableCours);
  return XiAllerA(TableCours.Magasin(), Cours) && TableCours.Ligne().Ident == GDernierCalcul.Ident;
}

// A course of Duree places can start at Place: inside the grid, and ending within its day.
bool PlaceConvient(int32_t Place, int32_t Duree) {
  if (NombrePlacesParJour <= 0 || !ValPlaces || Place < 0 || Place >= NombrePlaces ||
      Place >= ValPlaces->NombrePlaces())
    return false;
  return Place % NombrePlacesParJour + std::max(Duree, 1) <= NombrePlacesParJour;
}

// A sorted set freed with its holder.
struct TEnsemble {
  TypeEnsembleTrie E;
  TEnsemble() { EnsembleInitialiser(E); }
  ~TEnsemble() { EnsembleLiberer(E); }
  TEnsemble(const TEnsemble&) = delete;
  TEnsemble& operator=(const TEnsemble&) = delete;
};

// The placement option byte cleared for the holder's life, its value kept for the caller.
class TOptionSuspendue {
 public:
  TOptionSuspendue() : FAvant(OptionPlacementCours) { OptionPlacementCours = false; }
  ~TOptionSuspendue() { OptionPlacementCours = FAvant; }
  TOptionSuspendue(const TOptionSuspendue&) = delete;
  TOptionSuspendue& operator=(const TOptionSuspendue&) = delete;
  bool Avant() const { return FAvant; }

 private:
  bool FAvant;
};

// Compaction of the current course as a placement ends it: the option byte cleared meanwhile and
// handed to the compaction.
void CompacterApresPlacement() {
  TOptionSuspendue Option;
  CompacterCoursCourant(false, Option.Avant());
}

// ---- Eviction -------------------------------------------------------------------------------------

// The courses evicted since `PrendreCoursEvinces` last took them.
std::vector<uint32_t> GEvinces;

struct TypeEvince {
  uint32_t Cours;
  Domaine Semaines;
};

// The search of the courses in the way, over the resources of the course being placed.
struct TypeRecherche {
  uint32_t Cours;
  int32_t Place, Duree;
  Domaine X;  // the weeks blocked at the place
  Domaine Y;  // X and the weeks of the resource being walked
  Domaine Verrou;
  std::vector<TypeEvince> Liste;
  bool Bloque = false;
  uint32_t Famille = 0;  // a split parent being placed: its pieces are not in its way
};

// A course of a resource, the relations table on its row: in the way, unmovable, or not concerned.
bool ExaminerCours(void* Argument) {
  auto& R = *static_cast<TypeRecherche*>(Argument);
  const uint32_t O = TableCours.NumeroCourant();
  const TypeCours& L = TableCours.Ligne();
  if (O == R.Cours || L.GenreCours == GC_Parent || !EstEtatPlace(L.Etat)) return false;
  if (L.Place + std::max(L.Duree, 1) <= R.Place || L.Place >= R.Place + R.Duree) return false;
  if (R.Famille != 0 && L.GenreCours == GC_Piece && CoursParent() == R.Famille) return false;
  const Domaine Concernees = R.Y & TableRelationsCours.Ligne().Semaines & L.SemainesPlacees;
  if (!Concernees.Rencontre(DomaineToutesSemaines)) return false;
  if (Concernees.Rencontre(R.Verrou) || (L.Etat == EC_Impose && !PlacementInteractif)) {
    R.Bloque = true;
    return true;
  }
  const Domaine W = L.ModeSemaines == 0 ? L.SemainesPlacees - R.Verrou : Concernees;
  for (TypeEvince& E : R.Liste)
    if (E.Cours == O) {
      E.Semaines = E.Semaines | W;
      return false;
    }
  R.Liste.push_back({O, W});
  return false;
}

bool ExaminerComposante(void* Argument) {
  return ParcourirCoursDeRessource(ExaminerCours, Argument, true, false, false,
                                   static_cast<TypeRecherche*>(Argument)->Y);
}

// A row of the course being placed, its resource current.
bool ExaminerRessource(void* Argument) {
  auto& R = *static_cast<TypeRecherche*>(Argument);
  R.Y = R.X & TableRelationsCours.Ligne().Semaines;
  if (R.Y.EstVide()) return false;
  return ParcourirComposantesGroupe(true, 0, ExaminerComposante, Argument);
}

int32_t Poser(uint8_t Reserve1, uint8_t NouvelEtat, uint8_t Reserve3, int32_t Place, Domaine S,
              bool IgnorerJoursFeries, TResultPoserCoursCourant* Resultat, bool SansVerification,
              const bool* ConflitImpose);

// Unplaces the courses found in the way over their weeks; each course left current joins Evinces and,
// for an interactive placement, takes the marks changed and evicted.
void Evincer(const std::vector<TypeEvince>& Liste, uint32_t Cours, bool IgnorerJoursFeries,
             TypeEnsembleTrie& Evinces) {
  for (const TypeEvince& E : Liste) {
    if (!XiAllerA(TableCours.Magasin(), E.Cours)) continue;
    const TypeCours& L = TableCours.Ligne();
    if (!EstEtatPlace(L.Etat) || !L.SemainesPlacees.Rencontre(E.Semaines)) continue;
    Poser(0, EC_APoser, 1, PlaceNonPlacee, E.Semaines, IgnorerJoursFeries, nullptr, false, nullptr);
    const uint32_t Reste = TableCours.NumeroCourant();
    if (Reste == 0) continue;
    EnsembleAjouter(Reste, Evinces);
    if (Reste != Cours) GEvinces.push_back(Reste);
    if (PlacementInteractif && Reste != Cours) {
      TypeCours& M = TableCours.Ligne();
      const uint8_t Marques = M.Indicateurs | IndicateurCoursModifie | IndicateurCoursDeplace;
      if (Marques != M.Indicateurs) {
        M.Indicateurs = Marques;
        TableCours.Modifier(static_cast<uint32_t>(M.Ident));
      }
    }
  }
}

// ---- Not placeable --------------------------------------------------------------------------------

// Placements of a parent's pieces under way: the family is set right once, after all of them.
int GPiecesDeParent = 0;

// Not placeable is said of a whole split course: when the family of the current course mixes pieces in
// that state with others, those pieces wait to be placed instead. The table stays where it was.
void AccorderPiecesNonPlacables() {
  const uint32_t Depart = TableCours.NumeroCourant();
  if (Depart == 0 || TableCours.Ligne().GenreCours == GC_Simple) return;
  const uint32_t Parent = CoursParent();
  std::vector<uint32_t> NonPlacables;
  bool Autres = false;
  if (Parent != 0 && XiAllerA(TableCours.Magasin(), Parent) && TableCours.Ligne().GenreCours == GC_Parent)
    for (const uint32_t K : PiecesCoursCourant())
      if (XiAllerA(TableCours.Magasin(), K)) {
        if (TableCours.Ligne().Etat == EC_NonPlacable)
          NonPlacables.push_back(K);
        else
          Autres = true;
      }
  if (Autres)
    for (const uint32_t K : NonPlacables)
      if (XiAllerA(TableCours.Magasin(), K)) {
        TypeCours& L = TableCours.Ligne();
        L.Etat = EC_APoser;
        TableCours.Modifier(static_cast<uint32_t>(L.Ident));
      }
  XiAllerA(TableCours.Magasin(), Depart);
  if (Autres && !NonPlacables.empty()) RecalculerEtatParent();
}

// ---- A split parent -------------------------------------------------------------------------------

int32_t PoserPieces(int Cas, uint8_t Reserve1, uint8_t NouvelEtat, uint8_t Reserve3, int32_t Place,
                    const Domaine& S, bool IgnorerJoursFeries, TResultPoserCoursCourant* Resultat,
                    bool SansVerification);

// Whether the pieces of split parent Parent can stand at Place on the weeks S, decided before any of
// them is taken off its place: every piece fits the grid there, and the weeks the parent's fresh
// values show taken at Place (its own pieces left out) are either free, or were already shown taken
// (Bloquees, none for an unchecked placing, which evicts nothing) and held by courses the placing may
// evict. The courses table is left on the parent.
bool PiecesPlacables(uint32_t Parent, int32_t Place, const Domaine& S, const Domaine& Bloquees,
                     bool IgnorerJoursFeries) {
  for (const uint32_t K : PiecesCoursCourant())
    if (XiAllerA(TableCours.Magasin(), K) && TableCours.Ligne().Semaines.Rencontre(S) &&
        !PlaceConvient(Place, TableCours.Ligne().Duree)) {
      XiAllerA(TableCours.Magasin(), Parent);
      return false;
    }
  XiAllerA(TableCours.Magasin(), Parent);
  TPlacementCoursCourant::CalculerValeursPlacesCoursCourant(false, true, true, IgnorerJoursFeries,
                                                            DomaineCourant | S);
  XiAllerA(TableCours.Magasin(), Parent);
  if (!ValPlaces || Place >= ValPlaces->NombrePlaces()) return false;
  const Domaine X = S & ValPlaces->DomaineOccupe(Place);
  if (X.EstVide()) return true;
  if (!Bloquees.Rencontre(X)) return false;
  TypeRecherche R{Parent, Place, std::max(TableCours.Ligne().Duree, 1), X, {}, SemainesVerrouillees(), {}, false,
                  Parent};
  ParcourirRessourcesDuCours(ExaminerRessource, &R, true, false, X);
  XiAllerA(TableCours.Magasin(), Parent);
  return !R.Bloque;
}

// Places or unplaces the current split parent through its pieces (Cas 1 to 3, S its weeks asked).
int32_t PoserParent(int Cas, uint8_t Reserve1, uint8_t NouvelEtat, uint8_t Reserve3, int32_t Place,
                    const Domaine& S, bool IgnorerJoursFeries, TResultPoserCoursCourant* Resultat,
                    bool SansVerification) {
  ++GPiecesDeParent;
  int32_t Fait = 0;
  try {
    Fait = PoserPieces(Cas, Reserve1, NouvelEtat, Reserve3, Place, S, IgnorerJoursFeries, Resultat,
                       SansVerification);
  } catch (...) {
    --GPiecesDeParent;
    throw;
  }
  --GPiecesDeParent;
  if (GPiecesDeParent == 0) AccorderPiecesNonPlacables();
  return Fait;
}

int32_t PoserPieces(int Cas, uint8_t Reserve1, uint8_t NouvelEtat, uint8_t Reserve3, int32_t Place,
                    const Domaine& S, bool IgnorerJoursFeries, TResultPoserCoursCourant* Resultat,
                    bool SansVerification) {
  const uint32_t Parent = TableCours.NumeroCourant();
  const TypeCours C = TableCours.Ligne();
  const bool Placer = Cas != 2;
  const Domaine Liberees = C.Semaines & DomaineCourant;
  // Decided first: the pieces to take off their place, and whether any piece will be there to place.
  std::vector<TypeEvince> ARetirer;
  bool UnePiece = false;
  for (const uint32_t K : PiecesCoursCourant()) {
    if (!XiAllerA(TableCours.Magasin(), K)) continue;
    const TypeCours& P = TableCours.Ligne();
    const bool Mobile =
        P.Etat == EC_Pose || P.Etat == EC_TjsPose || (P.Etat == EC_Impose && PlacementInteractif);
    if (Mobile && P.SemainesPlacees.Rencontre(Liberees)) {
      ARetirer.push_back({K, P.Semaines & Liberees});
      UnePiece = UnePiece || P.Semaines.Rencontre(S);
    } else if (!EstEtatPlace(P.Etat)) {
      UnePiece = UnePiece || P.Semaines.Rencontre(S);
    }
  }
  XiAllerA(TableCours.Magasin(), Parent);
  if (!UnePiece) return 0;
  // The pieces are told of a conflict from the parent's grid, the one computed for what they place.
  const bool GrilleParent = Placer && !SansVerification && GrilleCalculeePour(Parent);
  const Domaine Bloquees = GrilleParent ? ValPlaces->DomaineOccupe(Place) : Domaine{};
  if (Placer && !PiecesPlacables(Parent, Place, S, Bloquees, IgnorerJoursFeries)) return 0;

  int32_t Fait = 0;
  {
    TTraitementCours Traitement;  // compacted once, below
    for (const TypeEvince& E : ARetirer)
      if (XiAllerA(TableCours.Magasin(), E.Cours))
        Fait |=
            Poser(0, EC_APoser, 1, PlaceNonPlacee, E.Semaines, IgnorerJoursFeries, nullptr, false, nullptr);
  }
  if (!XiAllerA(TableCours.Magasin(), Parent)) return Fait;
  // A split left as it was needs no compaction: a call that places nothing changes nothing.
  if (Fait != 0) CompacterCoursCourant(false, false);
  if (!XiAllerA(TableCours.Magasin(), Parent)) return Fait;
  if (TableCours.Ligne().GenreCours != GC_Parent) {
    // The split dissolved: the course is simple again and places itself.
    const bool Conflit = Bloquees.Rencontre(S);
    const int32_t Pose = Poser(Reserve1, NouvelEtat, Reserve3, Place, S, IgnorerJoursFeries, Resultat,
                               SansVerification, &Conflit);
    return Placer ? Pose : Pose | Fait;
  }
  std::vector<uint32_t> Libres;
  for (const uint32_t K : PiecesCoursCourant())
    if (XiAllerA(TableCours.Magasin(), K) && !EstEtatPlace(TableCours.Ligne().Etat) &&
        TableCours.Ligne().Semaines.Rencontre(S))
      Libres.push_back(K);
  XiAllerA(TableCours.Magasin(), Parent);
  // A placing answers whether what was asked stands at the place, not whether some piece moved.
  if (Libres.empty()) return Placer ? 0 : Fait;
  if (Libres.size() == 1) {
    XiAllerA(TableCours.Magasin(), Libres.front());
    const bool Conflit = Bloquees.Rencontre(S & TableCours.Ligne().Semaines);
    const int32_t Pose = Poser(Reserve1, NouvelEtat, Reserve3, Place, S, IgnorerJoursFeries, Resultat,
                               SansVerification, &Conflit);
    return Placer ? Pose : Pose | Fait;
  }
  // Several: a floating piece takes its number of the weeks left, a fixed one its own weeks.
  std::vector<TypeEvince> Dons;
  Domaine Restantes = S;
  for (const uint32_t K : Libres) {
    if (!XiAllerA(TableCours.Magasin(), K)) continue;
    const TypeCours& P = TableCours.Ligne();
    if (P.Flottant != 0) {
      if (Restantes.EstVide()) break;
      const Domaine D = TMethodesDomaine::PremieresSemaines(Restantes, P.NombreSemaines);
      Restantes = Restantes - D;
      Dons.push_back({K, D});
    } else {
      Dons.push_back({K, S & P.SemainesPlacees});
    }
  }
  int32_t Posees = 0, Refusees = 0;
  for (const TypeEvince& D : Dons) {
    // A piece merged into a sister meanwhile is gone, or its record holds another course.
    if (!XiAllerA(TableCours.Magasin(), D.Cours) || TableCours.Ligne().GenreCours != GC_Piece ||
        CoursParent() != Parent)
      continue;
    const bool Conflit = Bloquees.Rencontre(D.Semaines & TableCours.Ligne().Semaines);
    const int32_t Pose = Poser(Reserve1, NouvelEtat, Reserve3, Place, D.Semaines, IgnorerJoursFeries, nullptr,
                               false, &Conflit);
    Fait |= Pose;
    (Pose != 0 ? Posees : Refusees) += 1;
  }
  XiAllerA(TableCours.Magasin(), Parent);
  if (Placer) return Posees > 0 && Refusees == 0 ? 1 : 0;
  return Fait;
}

// ---- The placement --------------------------------------------------------------------------------

int32_t Poser(uint8_t Reserve1, uint8_t NouvelEtat, uint8_t Reserve3, int32_t Place, Domaine S,
              bool IgnorerJoursFeries, TResultPoserCoursCourant* Resultat, bool SansVerification,
              const bool* ConflitImpose) {
  if (Resultat) *Resultat = {};
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0 || NouvelEtat >= NombreEtatsCours) return 0;
  uint32_t Cours = TableCours.NumeroCourant();
  TypeCours C = TableCours.Ligne();
  const bool A = EstEtatPlace(NouvelEtat), B = EstEtatPlace(C.Etat);
  int Cas = (A ? 1 : 0) + (B ? 2 : 0);
  if (C.GenreCours == GC_Parent && !A && !B) Cas = 2;
  if (A && !PlaceConvient(Place, C.Duree)) return 0;
  // The weeks asked that the course has, and of those no more than it wants: a fortnightly course
  // asked every week moves whole.
  if (A) {
    S = S & C.Semaines & DomaineToutesSemaines;
    if (TMethodesDomaine::NombreSemaines(S) > C.NombreSemaines)
      S = TMethodesDomaine::PremieresSemaines(S, C.NombreSemaines);
  }
  if (Cas == 0) {
    if (C.Etat == NouvelEtat) return 0;
  } else {
    S = S & (Cas == 2 ? C.SemainesPlacees : C.Semaines) & DomaineToutesSemaines;
    if (S.EstVide()) return 0;
  }
  if (C.GenreCours == GC_Parent)
    return PoserParent(Cas, Reserve1, NouvelEtat, Reserve3, Place, S, IgnorerJoursFeries, Resultat,
                       SansVerification);

  const Domaine Anciennes = C.SemainesPlacees;
  TEnsemble Evinces;
  if (Cas != 0) {
    TTraitementCours Traitement;
    if (A) {
      bool Conflit = false;
      if (!SansVerification)
        Conflit = ConflitImpose ? *ConflitImpose
                                : GrilleCalculeePour(Cours) && ValPlaces->DomaineOccupe(Place).Rencontre(S);
      // The weeks asked are always in the computation, whatever the operation's weeks.
      TPlacementCoursCourant::CalculerValeursPlacesCoursCourant(false, true, false, IgnorerJoursFeries,
                                                                DomaineCourant | S);
      XiAllerA(TableCours.Magasin(), Cours);
      const Domaine X = S & ValPlaces->DomaineOccupe(Place);
      if (!X.EstVide()) {
        if (!Conflit) return 0;
        TypeRecherche R{Cours, Place, std::max(C.Duree, 1), X, {}, SemainesVerrouillees(), {}, false};
        ParcourirRessourcesDuCours(ExaminerRessource, &R, true, false, X);
        XiAllerA(TableCours.Magasin(), Cours);
        if (R.Bloque) {
          if (EssaiEvictionSansControle) Evincer(R.Liste, Cours, IgnorerJoursFeries, Evinces.E);
          return 0;
        }
        Evincer(R.Liste, Cours, IgnorerJoursFeries, Evinces.E);
        if (!XiAllerA(TableCours.Magasin(), Cours)) return 1;
      }
      C = TableCours.Ligne();
    }
    // The weeks taken; a course keeping other weeks elsewhere is split.
    Domaine Pris = S;
    int32_t m = TMethodesDomaine::NombreSemaines(S);
    if (Cas == 3 && C.Flottant != 0) {
      const Domaine T =
          PlacementInteractif ? C.Semaines & DomaineCourant : C.Semaines - SemainesVerrouillees();
      const int n =
          TMethodesDomaine::NombreSemaines(S) - TMethodesDomaine::NombreSemaines(S & C.SemainesPlacees);
      Pris =
          S | (T - C.SemainesPlacees) | TMethodesDomaine::PremieresSemaines(T & (C.SemainesPlacees - S), n);
      m = TMethodesDomaine::NombreSemaines(Pris & C.SemainesPlacees);
    }
    if (m > 0) {
      TypeResultatFractionnement Fraction{};
      if (FractionnerCoursCourantSurDomaine(Pris, m, Fraction) && Fraction[0] != 0) {
        Cours = Fraction[0];
        if (Resultat) *Resultat = {Fraction[0], Fraction[1]};
      }
      XiAllerA(TableCours.Magasin(), Cours);
    }
    TypeCours& L = TableCours.Ligne();
    // A piece split off a floating course keeps fewer weeks than the course (its sister holds the
    // locked ones): it takes the first of the weeks asked that it wants.
    if (A && TMethodesDomaine::NombreSemaines(S) > L.NombreSemaines)
      S = TMethodesDomaine::PremieresSemaines(S, L.NombreSemaines);
    L.SemainesPlacees = Cas == 2 && L.Flottant != 0 ? Domaine{} : S;
  }
  {
    TypeCours& L = TableCours.Ligne();
    L.Etat = NouvelEtat;
    L.Place = A ? Place : PlaceNonPlacee;
    L.CodeEchec = 0;
    TableCours.Modifier(static_cast<uint32_t>(L.Ident));
  }
  if (TableCours.Ligne().GenreCours == GC_Piece && Cas != 3) RecalculerEtatParent();
  // A split may leave a piece not placeable, or make one so, beside pieces that are not.
  if (GPiecesDeParent == 0) AccorderPiecesNonPlacables();
  {
    TypeCours& L = TableCours.Ligne();
    const bool Change =
        L.PlaceReference != L.Place || (EstEtatPlace(L.Etat) && L.SemainesPlacees != Anciennes);
    const uint8_t Marques = Change ? L.Indicateurs | IndicateurCoursModifie
                                   : L.Indicateurs & static_cast<uint8_t>(~IndicateurCoursModifie);
    if (Marques != L.Indicateurs) {
      L.Indicateurs = Marques;
      TableCours.Modifier(static_cast<uint32_t>(L.Ident));
    }
  }
  if (Cas != 0 && TableCours.Ligne().GenreCours == GC_Piece && TableCours.Ligne().Flottant != 0 &&
      TableCours.Ligne().ModeSemaines != 2)
    RecalculerSemainesPieces();
  CompacterApresPlacement();
  EnsembleRetirer(Cours, Evinces.E);
  if (Evinces.E.Nombre > 0) {
    TRetourPosition Retour(TableCours);
    CompacterCours(Evinces.E);
  }
  return 1;
}

}  // namespace

void TPlacementCoursCourant::CalculerValeursPlacesCoursCourant(bool Diagnostic, bool Evaluer,
                                                               bool SemainesTellesDemandees,
                                                               bool IgnorerJoursFeriesDemande,
                                                               const Domaine& Semaines) {
  if (!ValPlaces || ValPlaces->Mode() != 2 || !TableCours.Existe() || TableCours.NumeroCourant() == 0) return;
  const uint32_t Cours = TableCours.NumeroCourant();
  const TypeCours C = TableCours.Ligne();
  Domaine W = SemainesTellesDemandees ? Semaines : Semaines & C.Semaines;
  int32_t Ressources = 0;
  GDernierCalcul = {};
  AppliquerContraintes(W, Diagnostic, Evaluer, SemainesTellesDemandees, IgnorerJoursFeriesDemande,
                       Ressources);
  GDernierCalcul = {ValPlaces.get(), Cours, C.Ident};
  if (!Evaluer) return;

  TRetourPosition Retour(TableCours);
  const Domaine Demandees = Semaines & C.Semaines;
  const bool Parent = C.GenreCours == GC_Parent;
  int32_t N = 0;
  std::vector<uint32_t> Pieces;
  if (Parent) {
    Pieces = PiecesCoursCourant();
    N = C.NombreSemaines;
    for (const uint32_t K : Pieces) {
      if (!XiAllerA(TableCours.Magasin(), K)) continue;
      const TypeCours& P = TableCours.Ligne();
      if ((P.Differences & BitDifferencesRessources) != 0 ||
          (P.Etat == EC_Impose && !SemainesTellesDemandees)) {
        N -= P.NombreSemaines;
        if (P.ModeSemaines != 2) W = W - P.SemainesPlacees;
      } else {
        N -= TMethodesDomaine::NombreSemaines(P.SemainesPlacees - W);
      }
    }
    N = std::min(N, TMethodesDomaine::NombreSemaines(Demandees));
  } else if (EstEtatPlace(C.Etat)) {
    N = C.NombreSemaines - TMethodesDomaine::NombreSemaines(C.SemainesPlacees - W);
  } else {
    N = std::min(C.NombreSemaines, TMethodesDomaine::NombreSemaines(Demandees));
  }
  N = std::max(N, 0);

  const Domaine Offertes = (SemainesTellesDemandees ? Demandees : W) & DomaineToutesSemaines;
  const Domaine Preferees = C.GenreCours == GC_Piece ? C.SemainesPlacees & Offertes : Domaine{};
  TEnsemble Privilegiees;
  if (!Parent || EstEtatPlace(C.Etat)) {
    if (C.Place >= 0 && C.Place < ValPlaces->NombrePlaces())
      EnsembleAjouter(static_cast<uint32_t>(C.Place), Privilegiees.E);
  } else {
    for (const uint32_t K : Pieces)
      if (XiAllerA(TableCours.Magasin(), K) && EstEtatPlace(TableCours.Ligne().Etat) &&
          TableCours.Ligne().SemainesPlacees.Rencontre(W) && TableCours.Ligne().Place >= 0 &&
          TableCours.Ligne().Place < ValPlaces->NombrePlaces())
        EnsembleAjouter(static_cast<uint32_t>(TableCours.Ligne().Place), Privilegiees.E);
  }
  const int32_t Duree = std::clamp(C.Duree, 1, std::max(ValPlaces->NombrePlaces(), 1));
  const TypeChoixPlace Choix = ValPlaces->ChoisirPlace(Offertes, N, Privilegiees.E, Duree, Preferees);

  if (!XiAllerA(TableCours.Magasin(), Cours)) return;
  TypeCours& L = TableCours.Ligne();
  L.PlaceProposee = Choix.PlaceChoisie;
  L.SemainesProposees = Choix.DomaineChoisi;
  L.CoutProposition = Choix.ValeurMeilleure;
  if (!Parent) {
    const int32_t Option0 = OptionsPlacement[0];
    int32_t Cout = 0;
    if (Choix.ValeurSuivante == Maths::MoinsInfini) {
      Cout = Maths::MultiplierSature(Option0, Maths::MultiplierSature(-10, 31 * C.Duree + Ressources));
    } else {
      int32_t Ecart = Choix.ValeurSuivante;
      if (Choix.ValeurMeilleure != Maths::MoinsInfini) Maths::AjouterSature(Ecart, -Choix.ValeurMeilleure);
      Cout = Maths::MultiplierSature(Option0, Ecart);
    }
    Maths::AjouterSature(Cout, Maths::MultiplierSature(10, Maths::MultiplierSature(Choix.NombrePossibles,
                                                                                   Choix.NombrePossibles)));
    if (C.NombreSemaines < 52) Maths::AjouterSature(Cout, Maths::MultiplierSature(10, 52 - C.NombreSemaines));
    L.Cout = Cout;
  }
  XiModifier(TableCours.Magasin());
}

int32_t TPlacementCoursCourant::PoserCoursCourant(uint8_t Reserve1, uint8_t NouvelEtat, uint8_t Reserve3,
                                                  int32_t Place, const Domaine& Semaines,
                                                  bool IgnorerJoursFeries, TResultPoserCoursCourant* Resultat,
                                                  bool SansVerification) {
  return Poser(Reserve1, NouvelEtat, Reserve3, Place, Semaines, IgnorerJoursFeries, Resultat,
               SansVerification, nullptr);
}

std::vector<uint32_t> PrendreCoursEvinces() {
  return std::exchange(GEvinces, {});
}

void InitialiserUnitePlacementCoursCourant() {
  TracerModule("Initialisation du module PlacementCoursCourant.");
  VerificationCoursActive = true;
  EffectifClasseParDefaut = 0;
  EffectifSalleParDefaut = 0;
  CalendrierParDefaut = 0;
  ValeursHebdomadairesParSemaines = true;
}

void FinaliserUnitePlacementCoursCourant() {
  TracerModule("Finalisation du module PlacementCoursCourant.");
}
