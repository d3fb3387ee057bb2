#include "model/placement/Contraintes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "model/placement/ContraintesSites.h"
#include "model/placement/Diagnostics.h"
#include "model/resources/Cours.h"
#include "model/resources/Matieres.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ComposantesGroupe.h"
#include "model/tables/DemiPension.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/OptionsPlacement.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsMatieres.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/Xi.h"

TypeListeContraintes ContraintesCours;
TypeListeContraintes ContraintesRessource;
TypeListeContraintes ContraintesCoursRessource;
std::vector<TContrainte*> ContraintesOccupation;

uint32_t CoursEnPlacement = 0;
int32_t DureeEnPlacement = 0;
uint32_t MatiereEnPlacement = 0;
bool CoursPereEnPlacement = false;
bool SemainesTelles = false;
bool AvecEvaluation = false;
bool IgnorerJoursFeries = false;
uint32_t RessourceEnCours = 0;
uint32_t RelationEnCours = 0;
TypeDomaineHebdomadaire SemainesRessource;
std::vector<uint32_t> RelationsCoursPlaces;
std::vector<uint32_t> RelationsCoursNonPlaces;
int32_t NombreRessourcesParcourues = 0;
TEvalRess* EvaluateurEnCours = nullptr;
TypeMesureContraintes* MesureContraintes = nullptr;

namespace {

// Adds the time of its life to one sum of `MesureContraintes`, when a measure is asked for.
class TChronometre {
 public:
  explicit TChronometre(double TypeMesureContraintes::*Somme)
      : FMesure(MesureContraintes && MesureContraintes->Horloge ? MesureContraintes : nullptr),
        FSomme(Somme),
        FDebut(FMesure ? FMesure->Horloge() : 0) {}
  ~TChronometre() {
    if (FMesure) FMesure->*FSomme += FMesure->Horloge() - FDebut;
  }
  TChronometre(const TChronometre&) = delete;
  TChronometre& operator=(const TChronometre&) = delete;

 private:
  TypeMesureContraintes* FMesure;
  double TypeMesureContraintes::*FSomme;
  double FDebut;
};

bool GEnCours = false;
// Whether the current resource adds its costs (a teacher, a class or a part of the first family).
bool GRessourceEvaluee = false;
uint8_t GGenreRessource = 0;
int32_t GNombreSalles = 1;  // the current resource's rooms: 2 or more for a room group
bool GroupeDeSalles() { return GGenreRessource == GR_Salle && GNombreSalles >= 2; }
bool RessourceClasseOuPartie() { return GGenreRessource == GR_Classe || EstPartie(GGenreRessource); }
// The maxima of the course's subject and of the current resource, in places (0: none).
int32_t GMaxJourMatiere = 0, GMaxHebdoMatiere = 0, GMaxJourRessource = 0, GMaxHebdoRessource = 0;
// The minimum spacing of the current resource, set by its applicability test.
int32_t GEspacement = 0;

// Option k times n, saturated to the 16-bit range rather than wrapped.
int16_t ProduitOption(int32_t Option, int64_t n) {
  const int64_t P = static_cast<int64_t>(Option) * n;
  return static_cast<int16_t>(std::clamp<int64_t>(P, -32767, 32767));
}

// ---- Unavailabilities ------------------------------------------------------------------------------

struct TypeArgIndispo {
  TValPlaces* Grille;
  const TypeDomaineHebdomadaire* Semaines;
  const TTableUnite<TypeIndisponibilite>* Table;
  bool DeRessource;  // a resource's row (reasons 8 and 10, option 6), else the course's (7 and 9, option 7)
};

// The start places whose course of `DureeEnPlacement` places meets the row's places F to L, struck
// (imperative row) or weighted by the overlap. A row reversed or past the grid is cut to it or skipped.
bool AppliquerIndisponibilite(void* Argument) {
  const TypeArgIndispo& A = *static_cast<const TypeArgIndispo*>(Argument);
  const TypeIndisponibilite& L = A.Table->Ligne();
  const int64_t N = A.Grille->NombrePlaces();
  const int64_t F = L.PlaceDebut;
  const int64_t Fin = std::min<int64_t>(L.PlaceFin, N - 1);
  if (F > Fin || NombrePlacesParJour <= 0) return false;
  const TypeDomaineHebdomadaire U = L.Domaine & *A.Semaines;
  if (U.EstVide()) return false;
  const int64_t D = DureeEnPlacement;
  const int64_t Debut = F - std::min<int64_t>(D - 1, F % NombrePlacesParJour);
  const bool Imperatif = L.Genre != GenreIndispoPreference;
  TypeSignalementPlaces Origine;
  if (A.DeRessource) {
    Origine = {RelationEnCours, RessourceEnCours, true,
               Imperatif ? RaisonContrainteIndispoRessource : RaisonContraintePreferenceRessource};
  } else {
    Origine = {0, 0, false, Imperatif ? RaisonContrainteIndispoCours : RaisonContraintePreferenceCours};
  }
  const int32_t Option = OptionsPlacement[A.DeRessource ? 6 : 7];
  for (int64_t i = std::max<int64_t>(Debut, 0); i <= Fin; ++i) {
    const auto Place = static_cast<int32_t>(i);
    if (Imperatif) {
      A.Grille->Occuper(Place, U, Origine);
    } else {
      const int64_t n = std::max<int64_t>(std::min(i + D - 1, Fin) - std::max(F, i) + 1, 1);
      A.Grille->AjouterValeur(Place, U, ProduitOption(Option, n), Origine);
      if (IDiagnosticsPlaces* Diag = DiagnosticsPlacesActifs()) Diag->Signaler(Place, U, Origine);
    }
  }
  if (A.DeRessource && Imperatif && GRessourceEvaluee && EvaluateurEnCours) EvaluateurEnCours->EvaluerSemaines(U);
  return false;
}

bool ToujoursCours(uint32_t) { return true; }
bool Toujours() { return true; }

void AppliquerIndisponibilitesCours(TValPlaces& Grille, const TypeDomaineHebdomadaire& Semaines) {
  TypeArgIndispo A{&Grille, &Semaines, &TableIndisponibilitesICR, false};
  ParcourirIndisponibilitesCoursCourant(AppliquerIndisponibilite, &A, GenreIndispoStricte, Semaines, false);
  ParcourirIndisponibilitesCoursCourant(AppliquerIndisponibilite, &A, GenreIndispoPreference, Semaines, false);
}

bool NoterPremiereClasse(void* Argument) {
  *static_cast<uint32_t*>(Argument) = TableRessources.NumeroCourant();
  return true;
}

void AppliquerIndisponibilitesRessource(TValPlaces& Grille, const TypeDomaineHebdomadaire& Semaines) {
  // A part's unavailabilities are its class's.
  uint32_t Proprietaire = RessourceEnCours;
  TRetourPosition Retour(TableRessources);
  if (EstPartie(GGenreRessource)) {
    Proprietaire = 0;
    ParcourirRessourcesParentes(GR_Classe, NoterPremiereClasse, &Proprietaire);
    if (Proprietaire == 0) return;
  }
  if (!XiAllerA(TableRessources.Magasin(), Proprietaire)) return;
  TypeArgIndispo A{&Grille, &Semaines, &TableIndisponibilitesRessources, true};
  ParcourirIndisponibilitesRessourceCourante(AppliquerIndisponibilite, &A, GenreIndispoStricte, Semaines, false);
  ParcourirIndisponibilitesRessourceCourante(AppliquerIndisponibilite, &A, GenreIndispoPreference, Semaines, false);
}

// ---- Public holidays -------------------------------------------------------------------------------

bool SansJoursFeriesIgnores(uint32_t) { return !IgnorerJoursFeries; }

void AppliquerJoursFeries(TValPlaces& Grille, const TypeDomaineHebdomadaire& Semaines) {
  if (ParametresBase == nullptr || NombrePlacesParJour <= 0) return;
  const double Origine = std::floor(ParametresBase->PremiereDate());
  const TypeSignalementPlaces Signal{0, 0, false, RaisonContrainteJourFerie};
  TRetourPosition Retour(TableJoursFeries);
  void* T = TableJoursFeries.Magasin();
  for (bool Trouve = XiAllerAuPremier(T, 0); Trouve; Trouve = XiAllerAuSuivant(T, 0)) {
    const TypeJourFerie& J = TableJoursFeries.Ligne();
    if (!std::isfinite(J.Debut) || !std::isfinite(J.Fin)) continue;
    // Only the days of the year's 52 weeks count: the loop is bounded whatever the row says.
    const double Premier = std::max(std::floor(J.Debut) - Origine, 0.0);
    const double Dernier = std::min(std::floor(J.Fin) - Origine, 52.0 * 7 - 1);
    for (auto Jour = static_cast<int64_t>(Premier); Jour <= static_cast<int64_t>(Dernier); ++Jour) {
      const auto Semaine = static_cast<int>(Jour / 7 + 1);
      const auto JourGrille = static_cast<int32_t>(Jour % 7);
      if (JourGrille >= NombreJours || !Semaines.Contient(Semaine)) continue;
      TypeDomaineHebdomadaire S;
      S.Inclure(Semaine);
      const int32_t Debut = JourGrille * NombrePlacesParJour;
      for (int32_t p = Debut; p < Debut + NombrePlacesParJour && p < Grille.NombrePlaces(); ++p)
        Grille.Occuper(p, S, Signal);
    }
  }
}

// ---- Occupation ------------------------------------------------------------------------------------

// The other course on which the courses table stands: its place and duration, false when they leave
// its day or the grid (a damaged row is passed by).
bool AutreCours(int32_t& P, int32_t& d) {
  const TypeCours& O = TableCours.Ligne();
  P = O.Place;
  d = O.Duree;
  return NombrePlacesParJour > 0 && P >= 0 && d >= 1 && P < NombrePlaces &&
         P % NombrePlacesParJour + d <= NombrePlacesParJour;
}

uint8_t CapaciteOccupation() {
  return GroupeDeSalles() ? static_cast<uint8_t>(std::min(GNombreSalles + 1, 255)) : uint8_t{1};
}

struct TypeArgSallesCours {
  TValPlaces* Grille;
  TypeDomaineHebdomadaire Epuisees;
};

// A room relation of the course being placed (relations table on it) of the current room group, or of a
// room the group is related to, takes one of the group's rooms on its weeks: the course's own rows of
// the group count too, else a group of N rooms (capacity N + 1) would take an (N + 1)th course.
bool ConsommerSalleDuCours(void* Argument) {
  auto& A = *static_cast<TypeArgSallesCours*>(Argument);
  const TypeRelationCours& Rel = TableRelationsCours.Ligne();
  if (Rel.Ressource != RessourceEnCours && !RelationExiste(RessourceEnCours, Rel.Ressource)) return false;
  TypeDomaineHebdomadaire B;
  A.Grille->RetirerValeur(0, Rel.Semaines & SemainesRessource, 1, B);
  A.Epuisees = A.Epuisees | B;
  return false;
}

void RemplirOccupation(TValPlaces& Grille) {
  if (!GroupeDeSalles()) return;
  TypeArgSallesCours A{&Grille, {}};
  {
    TRetourPosition Cours(TableCours), Ressources(TableRessources), Relations(TableRelationsCours);
    if (!XiAllerA(TableCours.Magasin(), CoursEnPlacement)) return;
    ParcourirRessourcesDuCours(ConsommerSalleDuCours, &A, true, false, SemainesRessource);
  }
  Grille.DupliquerPremierePlace();
  if (IDiagnosticsPlaces* Diag = DiagnosticsPlacesActifs(); Diag && !A.Epuisees.EstVide())
    for (int32_t p = 0; p < Grille.NombrePlaces(); ++p)
      Diag->Signaler(p, A.Epuisees, {RelationEnCours, RessourceEnCours, true, RaisonContrainteGroupeSalles});
}

uint8_t RaisonOccupation() {
  if (!DiagnosticsActifs) return 0;
  if (GroupeDeSalles()) return RaisonContrainteOccupation;
  const uint8_t Etat = TableCours.Ligne().Etat;
  if (Etat == EC_Impose) return RaisonContrainteImpose;
  if (Etat == EC_TjsPose) return RaisonContrainteTjsPose;
  if (CoursCourantInaccessible()) return RaisonContrainteInaccessible;
  return RaisonContrainteOccupation;
}

// Each place of the other course takes one of the capacity; where a week runs out, the starts whose
// course would cover the place are struck. Par etat: the starts struck once by this call only.
void Occuper(TValPlaces& Grille, const TypeDomaineHebdomadaire& Semaines, uint8_t Raison, bool ParEtat) {
  int32_t P = 0, d = 0;
  if (!AutreCours(P, d)) return;
  const TypeSignalementPlaces Origine{RelationEnCours, RessourceEnCours, true, Raison};
  IDiagnosticsPlaces* Diag = GroupeDeSalles() && !ParEtat ? DiagnosticsPlacesActifs() : nullptr;
  int32_t Suivant = 0;
  for (int32_t m = P; m < P + d; ++m) {
    TypeDomaineHebdomadaire B;
    Grille.RetirerValeur(m, Semaines, 1, B);
    if (B.EstVide()) continue;
    int32_t Debut = m - std::min(DureeEnPlacement - 1, m % NombrePlacesParJour);
    if (ParEtat) Debut = std::max(Debut, Suivant);
    for (int32_t j = Debut; j <= m; ++j) {
      ValPlaces->Occuper(j, B, Origine);
      if (Diag) Diag->Signaler(j, B, {RelationEnCours, RessourceEnCours, true, RaisonContrainteGroupeSalles});
    }
    Suivant = m + 1;
  }
}

void AppliquerOccupation(TValPlaces& Grille, const TypeDomaineHebdomadaire& Semaines) {
  Occuper(Grille, Semaines, RaisonOccupation(), false);
}
bool DiagnosticGroupeDeSalles() { return DiagnosticsActifs && GroupeDeSalles(); }
bool EtatImpose(uint32_t) { return TableCours.Ligne().Etat == EC_Impose; }
bool EtatTjsPose(uint32_t) { return TableCours.Ligne().Etat == EC_TjsPose; }
bool Inaccessible(uint32_t) { return CoursCourantInaccessible(); }
void OccupationImpose(TValPlaces& G, const TypeDomaineHebdomadaire& S) { Occuper(G, S, RaisonContrainteImpose, true); }
void OccupationInaccessible(TValPlaces& G, const TypeDomaineHebdomadaire& S) {
  Occuper(G, S, RaisonContrainteInaccessible, true);
}
void OccupationTjsPose(TValPlaces& G, const TypeDomaineHebdomadaire& S) { Occuper(G, S, RaisonContrainteTjsPose, true); }

// ---- Parallel parts --------------------------------------------------------------------------------

struct TypeArgParallele {
  TValPlaces* Grille;
  const TypeDomaineHebdomadaire* Semaines;
};

// A placed course of a part of the same partition, of the course's duration, draws the course to its
// place. The bonus is not a defect: reason 0, which the diagnostics do not record.
bool AlignerSurCours(void* Argument) {
  const auto& A = *static_cast<const TypeArgParallele*>(Argument);
  const TypeCours& O = TableCours.Ligne();
  if (TableCours.NumeroCourant() == CoursEnPlacement || O.GenreCours == GC_Parent || O.Duree != DureeEnPlacement ||
      O.Place < 0 || O.Place >= std::min(NombrePlaces, A.Grille->NombrePlaces()))
    return false;
  A.Grille->AjouterValeur(O.Place, *A.Semaines, 500, {RelationEnCours, RessourceEnCours, true, RaisonContrainteAlignement});
  return false;
}

bool AlignerSurPartie(void* Argument) {
  const auto& A = *static_cast<const TypeArgParallele*>(Argument);
  ParcourirCoursDeRessource(AlignerSurCours, Argument, false, false, false, *A.Semaines);
  return false;
}

bool PartiePremiereFamille() { return GGenreRessource == GR_Partie; }

void AppliquerPartiesParalleles(TValPlaces& Grille, const TypeDomaineHebdomadaire& Semaines) {
  TRetourPosition Cours(TableCours), Ressources(TableRessources), Relations(TableRelationsCours),
      Partitions(TablePartitions);
  if (!TrouverPartitionDeRessource(RessourceEnCours)) return;
  TypeArgParallele A{&Grille, &Semaines};
  ParcourirPartiesPartition(AlignerSurPartie, &A);
}

// ---- Half-board ------------------------------------------------------------------------------------

// The service window [P1, P2) of the day, cut to the day; false when it is empty.
bool FenetreDemiPension(int32_t& P1, int32_t& P2) {
  P1 = std::max(DebutDemiPension, 0);
  P2 = std::min(FinDemiPension, NombrePlacesParJour);
  return P1 < P2;
}

bool DemiPensionApplicable() {
  int32_t P1 = 0, P2 = 0;
  if (!ActivationDemiPension || !FenetreDemiPension(P1, P2) || GGenreRessource >= 8 ||
      (GenresRessourcesDemiPension >> GGenreRessource & 1) == 0)
    return false;
  const int64_t Besoin = static_cast<int64_t>(DureeServiceDemiPension) + DureeEnPlacement;
  return P2 >= Besoin || NombrePlacesParJour - P1 >= Besoin;
}

// Another course of the resource inside the service window: its places [Debut, Fin) of its day.
struct TypeCoursFenetre {
  int32_t Debut, Fin;
  uint64_t Semaines;
};

// Whether, for a course at start i of D places and the other courses Autres (those that do not overlap
// it fill their places), the window [P1, P2) keeps S free places in a row.
bool ServicePossible(int32_t i, int32_t D, int32_t P1, int32_t P2, int32_t S, const TypeCoursFenetre* Autres,
                     size_t NombreAutres) {
  int32_t Suite = 0;
  for (int32_t x = P1; x < P2; ++x) {
    bool Libre = x < i || x >= i + D;
    for (size_t k = 0; Libre && k < NombreAutres; ++k) {
      const TypeCoursFenetre& O = Autres[k];
      Libre = !(O.Debut <= x && x < O.Fin) || (O.Debut < i + D && i < O.Fin);
    }
    Suite = Libre ? Suite + 1 : 0;
    if (Suite >= S) return true;
  }
  return S <= 0;
}

void AppliquerDemiPension(TValPlaces& Grille, const TypeDomaineHebdomadaire& Semaines) {
  int32_t P1 = 0, P2 = 0;
  if (!FenetreDemiPension(P1, P2)) return;
  const int32_t NPJ = NombrePlacesParJour, D = DureeEnPlacement;
  const int32_t S = std::min(DureeServiceDemiPension, NPJ + 1);
  const uint64_t Toutes = Semaines.Bits();
  // The placed courses of the resource met in the window, by day.
  std::vector<std::vector<TypeCoursFenetre>> ParJour(static_cast<size_t>(std::max(NombreJours, 1)));
  {
    TRetourPosition Cours(TableCours), Relations(TableRelationsCours);
    for (const uint32_t NumRel : RelationsCoursPlaces) {
      if (!XiAllerA(TableRelationsCours.Magasin(), NumRel)) continue;
      const TypeRelationCours& Rel = TableRelationsCours.Ligne();
      if (!XiAllerA(TableCours.Magasin(), Rel.Cours)) continue;
      int32_t P = 0, d = 0;
      if (!AutreCours(P, d)) continue;
      const int32_t Jour = P / NPJ, Debut = P % NPJ, Fin = Debut + d;
      const uint64_t W = (TableCours.Ligne().SemainesPlacees & Rel.Semaines).Bits() & Toutes;
      if (W != 0 && Jour < NombreJours && Debut < P2 && Fin > P1) ParJour[static_cast<size_t>(Jour)].push_back({Debut, Fin, W});
    }
  }
  const int32_t Premier = std::max(P1 - D + 1, 0);
  std::vector<uint64_t> Frappees(static_cast<size_t>(P2));
  std::vector<TypeCoursFenetre> Actifs;
  const TypeSignalementPlaces Origine{RelationEnCours, RessourceEnCours, true, RaisonContrainteDemiPension};
  for (int32_t Jour = 0; Jour < NombreJours; ++Jour) {
    const std::vector<TypeCoursFenetre>& Autres = ParJour[static_cast<size_t>(Jour)];
    std::fill(Frappees.begin(), Frappees.end(), 0);
    // The weeks without any course of the window share one answer; the others are taken one by one.
    uint64_t AvecCours = 0;
    for (const TypeCoursFenetre& O : Autres) AvecCours |= O.Semaines;
    const uint64_t SansCours = Toutes & ~AvecCours;
    if (SansCours != 0)
      for (int32_t i = Premier; i < P2; ++i)
        if (!ServicePossible(i, D, P1, P2, S, nullptr, 0)) Frappees[static_cast<size_t>(i)] |= SansCours;
    // The weeks that hold the same courses of the window share one answer.
    for (uint64_t Reste = AvecCours; Reste != 0;) {
      const uint64_t w = Reste & (~Reste + 1);
      Actifs.clear();
      uint64_t Memes = Reste;
      for (const TypeCoursFenetre& O : Autres) {
        if (O.Semaines & w) {
          Actifs.push_back(O);
          Memes &= O.Semaines;
        } else {
          Memes &= ~O.Semaines;
        }
      }
      Reste &= ~Memes;
      for (int32_t i = Premier; i < P2; ++i)
        if (!ServicePossible(i, D, P1, P2, S, Actifs.data(), Actifs.size())) Frappees[static_cast<size_t>(i)] |= Memes;
    }
    for (int32_t i = Premier; i < P2; ++i) {
      const int32_t Place = Jour * NPJ + i;
      if (Frappees[static_cast<size_t>(i)] != 0 && Place < Grille.NombrePlaces())
        Grille.Occuper(Place, TypeDomaineHebdomadaire::DepuisBits(Frappees[static_cast<size_t>(i)]), Origine);
    }
  }
}

// ---- Minimum spacing -------------------------------------------------------------------------------

bool EspacementApplicable() {
  GEspacement = GGenreRessource == GR_Professeur ? EspacementMinimumProfesseur
                : RessourceClasseOuPartie()               ? EspacementMinimumClasse
                                                 : 0;
  return GEspacement > 0;
}

// The starts that would leave fewer than E free places between the course and the other one, on its day.
void AppliquerEspacement(TValPlaces& Grille, const TypeDomaineHebdomadaire& Semaines) {
  int32_t P = 0, d = 0;
  if (!AutreCours(P, d)) return;
  const int64_t E = GEspacement, D = DureeEnPlacement, NPJ = NombrePlacesParJour, p = P % NPJ;
  const TypeSignalementPlaces Origine{RelationEnCours, RessourceEnCours, true, RaisonContrainteEspacement};
  if (p > 0)
    for (int64_t j = P - std::min(E + D - 1, p); j <= P - D; ++j) Grille.Occuper(static_cast<int32_t>(j), Semaines, Origine);
  if (p + d < NPJ)
    for (int64_t j = P + d; j < P + d + std::min(E, NPJ - p - d); ++j)
      Grille.Occuper(static_cast<int32_t>(j), Semaines, Origine);
}

// ---- Maxima and related subjects -------------------------------------------------------------------

// A maximum of M places leaves a start of D places only while the courses already on its day (or in
// its week) use at most M - D places, those it would overlap left out: the capacity M - D + 1 (1 when
// D reaches M). Rather than taking from a counter of a temporary grid at every place of the day or
// week for each other course, each course adds its places to the total of its day (or of the week)
// and notes the starts it leaves out; `TerminerComptes` then strikes, place by place, the weeks whose
// count reaches the capacity. The counts are 32-bit: a capacity above a byte is counted exactly. A maximum no day (or
// week) can pass strikes nothing and is skipped.
int32_t GCapacite = 1;

struct TypeExclusion {
  int32_t Debut, Fin;  // the starts [Debut, Fin) of the day that overlap the course
  int32_t Quantite;
  uint64_t Semaines;
};
struct TypeComptes {
  bool ParJour = true;
  uint8_t Raison = 0;
  std::vector<std::array<int32_t, NombreSemainesValeurs>> Totaux;  // per day, or one for the week
  std::vector<std::vector<TypeExclusion>> Exclusions;              // per day
};
TypeComptes GComptes;  // kept from one use to the next

// Empties the counts for one constraint of one resource.
void PreparerComptes(bool ParJour, uint8_t Raison) {
  const auto Jours = static_cast<size_t>(std::max(NombreJours, 1));
  GComptes.ParJour = ParJour;
  GComptes.Raison = Raison;
  GComptes.Totaux.resize(ParJour ? Jours : 1);
  for (auto& T : GComptes.Totaux) T.fill(0);
  GComptes.Exclusions.resize(Jours);
  for (auto& E : GComptes.Exclusions) E.clear();
}

bool PreparerMaximum(int32_t M, int32_t Etendue, bool ParJour, uint8_t Raison) {
  if (M <= 0 || M >= Etendue) return false;
  GCapacite = DureeEnPlacement < M ? M - DureeEnPlacement + 1 : 1;
  PreparerComptes(ParJour, Raison);
  return true;
}

// The other course on which the courses table stands, at P for d places, counts Quantite on the
// weeks Semaines.
void Compter(const TypeDomaineHebdomadaire& Semaines, int32_t P, int32_t d, int32_t Quantite) {
  const int32_t Jour = P / NombrePlacesParJour;
  if (Jour >= NombreJours) return;
  const uint64_t W = Semaines.Bits();
  std::array<int32_t, NombreSemainesValeurs>& T = GComptes.Totaux[GComptes.ParJour ? static_cast<size_t>(Jour) : 0];
  for (uint64_t Reste = W; Reste != 0; Reste &= Reste - 1) T[static_cast<size_t>(std::countr_zero(Reste) - 1)] += Quantite;
  GComptes.Exclusions[static_cast<size_t>(Jour)].push_back(
      {P - std::min(DureeEnPlacement - 1, P % NombrePlacesParJour), P + d, Quantite, W});
}

// Each start whose count reaches the capacity in a week is struck for that week, reported with the
// constraint's reason. The counts stand for the temporary grid: the strikes go to `ValPlaces` at once.
void TerminerComptes(TValPlaces& Grille) {
  const TypeSignalementPlaces Origine{RelationEnCours, RessourceEnCours, true, GComptes.Raison};
  const uint64_t Semaines = SemainesRessource.Bits();
  const int32_t Places = std::min(NombreJours * NombrePlacesParJour, Grille.NombrePlaces());
  // A day (or week) whose total stays below the capacity in every week strikes nothing: the starts
  // only count less.
  std::array<bool, 8> Atteint{};
  for (size_t u = 0; u < GComptes.Totaux.size() && u < Atteint.size(); ++u)
    Atteint[u] = *std::max_element(GComptes.Totaux[u].begin(), GComptes.Totaux[u].end()) >= GCapacite;
  std::array<int32_t, NombreSemainesValeurs> Compte{};
  for (int32_t i = 0; i < Places; ++i) {
    const auto Jour = static_cast<size_t>(i / NombrePlacesParJour);
    if (!Atteint[GComptes.ParJour ? Jour : 0]) {
      if (!GComptes.ParJour) break;
      i = (static_cast<int32_t>(Jour) + 1) * NombrePlacesParJour - 1;
      continue;
    }
    Compte = GComptes.Totaux[GComptes.ParJour ? Jour : 0];
    for (const TypeExclusion& E : GComptes.Exclusions[Jour])
      if (E.Debut <= i && i < E.Fin)
        for (uint64_t Reste = E.Semaines; Reste != 0; Reste &= Reste - 1)
          Compte[static_cast<size_t>(std::countr_zero(Reste) - 1)] -= E.Quantite;
    uint64_t Bloquees = 0;
    for (uint64_t Reste = Semaines; Reste != 0; Reste &= Reste - 1)
      if (Compte[static_cast<size_t>(std::countr_zero(Reste) - 1)] >= GCapacite) Bloquees |= Reste & (~Reste + 1);
    if (Bloquees == 0) continue;
    Grille.Occuper(i, TypeDomaineHebdomadaire::DepuisBits(Bloquees), Origine);
  }
}

bool MemeMatiere(uint32_t) { return TableCours.Ligne().Matiere == MatiereEnPlacement; }
bool MaxJourMatiereApplicable() {
  return RessourceClasseOuPartie() &&
         PreparerMaximum(GMaxJourMatiere, NombrePlacesParJour, true, RaisonContrainteMaxJourMatiere);
}
bool MaxHebdoMatiereApplicable() {
  return RessourceClasseOuPartie() &&
         PreparerMaximum(GMaxHebdoMatiere, NombrePlaces, false, RaisonContrainteMaxSemaineMatiere);
}
bool MaxRessourceApplicable() { return GGenreRessource == GR_Professeur || RessourceClasseOuPartie(); }
bool MaxJourRessourceApplicable() {
  return MaxRessourceApplicable() &&
         PreparerMaximum(GMaxJourRessource, NombrePlacesParJour, true, RaisonContrainteMaxJourRessource);
}
bool MaxHebdoRessourceApplicable() {
  return MaxRessourceApplicable() &&
         PreparerMaximum(GMaxHebdoRessource, NombrePlaces, false, RaisonContrainteMaxSemaineRessource);
}
// Related subjects: a capacity of 1 on the day, each course counting 1.
bool MatieresLieesApplicable() {
  if (!RessourceClasseOuPartie()) return false;
  GCapacite = 1;
  PreparerComptes(true, RaisonContrainteMatieresLiees);
  return true;
}

// Every other course counts its places.
void AppliquerMaximum(TValPlaces&, const TypeDomaineHebdomadaire& Semaines) {
  int32_t P = 0, d = 0;
  if (AutreCours(P, d)) Compter(Semaines, P, d, d);
}

// The subject's daily maximum also spreads the subject: its other courses weigh on their day (8 times)
// and on the days either side.
void AppliquerMaxJourMatiere(TValPlaces&, const TypeDomaineHebdomadaire& Semaines) {
  int32_t P = 0, d = 0;
  if (!AutreCours(P, d)) return;
  const int32_t NPJ = NombrePlacesParJour, Jour = P / NPJ, Debut = Jour * NPJ;
  const int16_t g = ProduitOption(OptionsPlacement[8], d);
  const TypeSignalementPlaces Origine{RelationEnCours, RessourceEnCours, true, RaisonContrainteMaxJourMatiere};
  const int32_t Avant = P - std::min(DureeEnPlacement - 1, P % NPJ);
  TValPlaces& V = *ValPlaces;
  const int32_t Fin = std::min(Debut + NPJ, V.NombrePlaces());
  for (int32_t i = Debut; i < Fin; ++i)
    if (i < Avant || i >= P + d) V.AjouterValeur(i, Semaines, ProduitOption(g, 8), Origine);
  for (const int32_t Voisin : {Jour - 1, Jour + 1}) {
    if (Voisin < 0 || Voisin > DernierJour) continue;
    for (int32_t i = Voisin * NPJ; i < std::min((Voisin + 1) * NPJ, V.NombrePlaces()); ++i)
      V.AjouterValeur(i, Semaines, g, Origine);
  }
  Compter(Semaines, P, d, d);
}

bool MatieresLiees(uint32_t) { return RelationMatieresExiste(MatiereEnPlacement, TableCours.Ligne().Matiere); }

void AppliquerMatieresLiees(TValPlaces&, const TypeDomaineHebdomadaire& Semaines) {
  int32_t P = 0, d = 0;
  if (AutreCours(P, d)) Compter(Semaines, P, d, 1);
}

TContrainte* AjouterContrainte(TypeListeContraintes& Liste, TContrainte C) {
  Liste.push_back(std::make_unique<TContrainte>(C));
  return Liste.back().get();
}

// ---- One computation -------------------------------------------------------------------------------

// What a computation changes, given back on every exit.
class TSauvegardeCalcul {
 public:
  TSauvegardeCalcul()
      : FDiagnostics(DiagnosticsActifs),
        FEvaluation(AvecEvaluation),
        FTelles(SemainesTelles),
        FFeries(IgnorerJoursFeries),
        FCours(TableCours),
        FRessources(TableRessources),
        FRelations(TableRelationsCours) {
    GEnCours = true;
  }
  ~TSauvegardeCalcul() {
    DiagnosticsActifs = FDiagnostics;
    AvecEvaluation = FEvaluation;
    SemainesTelles = FTelles;
    IgnorerJoursFeries = FFeries;
    RelationsCoursPlaces.clear();
    RelationsCoursNonPlaces.clear();
    EvaluateurEnCours = nullptr;
    RessourceEnCours = RelationEnCours = 0;
    GRessourceEvaluee = false;
    GEnCours = false;
  }
  TSauvegardeCalcul(const TSauvegardeCalcul&) = delete;
  TSauvegardeCalcul& operator=(const TSauvegardeCalcul&) = delete;

 private:
  bool FDiagnostics, FEvaluation, FTelles, FFeries;
  TRetourPosition FCours, FRessources, FRelations;
};

struct TypeCalcul {
  TypeDomaineHebdomadaire W;
  TypeDomaineHebdomadaire SemainesCours;
  TEvalRess* Evaluateur = nullptr;
  TContraintesSites* Sites = nullptr;
  TValPlaces* Temporaire = nullptr;
  uint32_t DerniereRelationEvaluee = 0;
};

// The other course on which the courses table stands, through the relation row on which the relations
// table stands, sorted into the two lists.
bool NoterAutreCours(void* Argument) {
  auto& K = *static_cast<TypeCalcul*>(Argument);
  const TypeCours& O = TableCours.Ligne();
  const uint32_t NumO = TableCours.NumeroCourant();
  if (O.GenreCours == GC_Parent || NumO == CoursEnPlacement) return false;
  const TypeRelationCours& Rel = TableRelationsCours.Ligne();
  const TypeDomaineHebdomadaire X = Rel.Semaines & SemainesRessource;
  if (X.EstVide()) return false;
  const uint32_t NumRel = TableRelationsCours.NumeroCourant();
  if (!EstEtatPlace(O.Etat) || O.Place < 0 || O.Place >= NombrePlaces) {
    RelationsCoursNonPlaces.push_back(NumRel);
    return false;
  }
  if (CoursPereEnPlacement && O.GenreCours == GC_Piece &&
      (O.Etat == EC_Pose || (SemainesTelles && (O.Etat == EC_Impose || O.Etat == EC_TjsPose)))) {
    TRetourPosition Retour(TableCours);
    if (CoursParent() == CoursEnPlacement) return false;
  }
  RelationsCoursPlaces.push_back(NumRel);
  if (GRessourceEvaluee && K.Evaluateur && NumRel != K.DerniereRelationEvaluee) {
    K.Evaluateur->EvaluerSemainesCoursCourant(X & O.SemainesPlacees);
    K.DerniereRelationEvaluee = NumRel;
  }
  return false;
}

// A member of the current resource (resources table on it): its courses.
bool NoterCoursDeComposante(void* Argument) {
  ParcourirCoursDeRessource(NoterAutreCours, Argument, true, false, false, SemainesRessource);
  return false;
}

void AppliquerListeCoursRessource(const TContrainte& C, TypeCalcul& K) {
  TValPlaces* Grille = ValPlaces.get();
  if (C.AvecGrille) {
    Grille = K.Temporaire;
    Grille->Vider(C.CapaciteInitiale ? C.CapaciteInitiale() : 1);
    if (C.Remplir) C.Remplir(*Grille);
  }
  TRetourPosition RetourCours(TableCours);
  TRetourPosition RetourRelations(TableRelationsCours);
  for (const uint32_t NumRel : RelationsCoursPlaces) {
    if (!XiAllerA(TableRelationsCours.Magasin(), NumRel)) continue;
    const TypeRelationCours Rel = TableRelationsCours.Ligne();
    if (!XiAllerA(TableCours.Magasin(), Rel.Cours)) continue;
    if (C.TesterCours && !C.TesterCours(CoursEnPlacement)) continue;
    const TypeDomaineHebdomadaire S = TableCours.Ligne().SemainesPlacees & SemainesRessource & Rel.Semaines;
    if (!S.EstVide()) C.Appliquer(*Grille, S);
  }
  if (C.Terminer) C.Terminer(*Grille);
  if (C.AvecGrille) ValPlaces->Unir(*Grille);
}

bool TraiterRessource(void* Argument) {
  auto& K = *static_cast<TypeCalcul*>(Argument);
  const TypeRelationCours Rel = TableRelationsCours.Ligne();
  const uint32_t NumRel = TableRelationsCours.NumeroCourant();
  TRetourPosition RetourRessources(TableRessources);
  TRetourPosition RetourRelations(TableRelationsCours);
  TRetourPosition RetourCours(TableCours);
  if (!XiAllerA(TableRessources.Magasin(), Rel.Ressource)) return false;
  ++NombreRessourcesParcourues;
  const uint8_t Genre = TableRessources.Ligne().Genre;
  if (Genre == GR_Groupe) return false;  // counted, its members carry the constraints
  RessourceEnCours = Rel.Ressource;
  RelationEnCours = NumRel;
  GGenreRessource = Genre;
  GNombreSalles = TableRessources.Ligne().NombreSalles;
  GMaxJourRessource = TableRessources.Ligne().MaxHeuresJour;
  GMaxHebdoRessource = TableRessources.Ligne().MaxHeuresHebdo;
  SemainesRessource = SemainesTelles ? K.W & (Rel.Semaines | (TypeDomaineHebdomadaire::Semaines(1, 52) - K.SemainesCours))
                                     : K.W & Rel.Semaines;
  GRessourceEvaluee = AvecEvaluation && K.Evaluateur &&
                      (Genre == GR_Professeur || Genre == GR_Classe || Genre == GR_Partie);
  if (GRessourceEvaluee) K.Evaluateur->Preparer(Genre);
  K.DerniereRelationEvaluee = 0;

  // The other courses of the resource and of what it is made of or belongs to (a class's parts, a
  // part's class, the rooms of a room group).
  RelationsCoursPlaces.clear();
  RelationsCoursNonPlaces.clear();
  if (RessourceClasseOuPartie()) {
    ParcourirComposantesGroupe(true, 1, NoterCoursDeComposante, &K);
  } else {
    ParcourirCoursDeRessource(NoterAutreCours, &K, true, false, false, SemainesRessource);
    if (GroupeDeSalles()) ParcourirRessourcesLiees(false, NoterCoursDeComposante, &K);
  }
  XiAllerA(TableRessources.Magasin(), Rel.Ressource);

  for (const auto& C : ContraintesRessource)
    if (!C->EstApplicable || C->EstApplicable()) C->Appliquer(*ValPlaces, SemainesRessource);
  for (const auto& C : ContraintesCoursRessource)
    if (!C->EstApplicable || C->EstApplicable()) AppliquerListeCoursRessource(*C, K);
  if (K.Sites) K.Sites->Appliquer(SemainesRessource, Rel.Ressource, NumRel);
  // An ordinary room of a room group is taken where the group's courses are, before the rooms are
  // given out among them.
  if (Genre == GR_Salle && !GroupeDeSalles()) {
    const uint32_t Groupe = GroupeDeSalle(Rel.Ressource);
    if (Groupe != 0 && Groupe != Rel.Ressource && XiAllerA(TableRessources.Magasin(), Groupe)) {
      RelationsCoursPlaces.clear();
      RelationsCoursNonPlaces.clear();
      ParcourirCoursDeRessource(NoterAutreCours, &K, true, false, false, SemainesRessource);
      XiAllerA(TableRessources.Magasin(), Rel.Ressource);
      for (TContrainte* C : ContraintesOccupation)
        if (!C->EstApplicable || C->EstApplicable()) AppliquerListeCoursRessource(*C, K);
    }
  }
  if (GRessourceEvaluee) {
    const TChronometre Chronometre(&TypeMesureContraintes::Couts);
    ValPlaces->AjouterCouts(*K.Evaluateur, SemainesRessource, DureeEnPlacement);
  }
  GRessourceEvaluee = false;
  return false;
}

}  // namespace

void EnregistrerContraintes() {
  LibererContraintes();
  AjouterContrainte(ContraintesCours,
                    {false, ToujoursCours, nullptr, AppliquerIndisponibilitesCours, nullptr, nullptr});
  AjouterContrainte(ContraintesCours,
                    {false, SansJoursFeriesIgnores, nullptr, AppliquerJoursFeries, nullptr, nullptr});
  AjouterContrainte(ContraintesRessource,
                    {false, nullptr, Toujours, AppliquerIndisponibilitesRessource, nullptr, nullptr});
  AjouterContrainte(ContraintesRessource,
                    {false, nullptr, PartiePremiereFamille, AppliquerPartiesParalleles, nullptr, nullptr});
  AjouterContrainte(ContraintesRessource,
                    {false, nullptr, DemiPensionApplicable, AppliquerDemiPension, nullptr, nullptr});
  ContraintesOccupation = {
      AjouterContrainte(ContraintesCoursRessource, {true, ToujoursCours, Toujours, AppliquerOccupation,
                                                    CapaciteOccupation, RemplirOccupation}),
      AjouterContrainte(ContraintesCoursRessource, {true, EtatImpose, DiagnosticGroupeDeSalles,
                                                    OccupationImpose, CapaciteOccupation, RemplirOccupation}),
      AjouterContrainte(ContraintesCoursRessource,
                        {true, Inaccessible, DiagnosticGroupeDeSalles, OccupationInaccessible,
                         CapaciteOccupation, RemplirOccupation}),
      AjouterContrainte(ContraintesCoursRessource,
                        {true, EtatTjsPose, DiagnosticGroupeDeSalles, OccupationTjsPose, CapaciteOccupation,
                         RemplirOccupation}),
  };
  AjouterContrainte(ContraintesCoursRessource,
                    {false, ToujoursCours, EspacementApplicable, AppliquerEspacement, nullptr, nullptr});
  AjouterContrainte(ContraintesCoursRessource, {false, MemeMatiere, MaxJourMatiereApplicable,
                                                AppliquerMaxJourMatiere, nullptr, nullptr, TerminerComptes});
  AjouterContrainte(ContraintesCoursRessource,
          {false, MemeMatiere, MaxHebdoMatiereApplicable, AppliquerMaximum, nullptr, nullptr, TerminerComptes});
  AjouterContrainte(ContraintesCoursRessource,
          {false, MatieresLiees, MatieresLieesApplicable, AppliquerMatieresLiees, nullptr, nullptr, TerminerComptes});
  AjouterContrainte(ContraintesCoursRessource,
          {false, ToujoursCours, MaxJourRessourceApplicable, AppliquerMaximum, nullptr, nullptr, TerminerComptes});
  AjouterContrainte(ContraintesCoursRessource,
          {false, ToujoursCours, MaxHebdoRessourceApplicable, AppliquerMaximum, nullptr, nullptr, TerminerComptes});
}

void LibererContraintes() {
  ContraintesOccupation.clear();
  ContraintesCours.clear();
  ContraintesRessource.clear();
  ContraintesCoursRessource.clear();
}

bool ContraintesEnCours() { return GEnCours; }

void AppliquerContraintes(const TypeDomaineHebdomadaire& Semaines, bool Diagnostic, bool Evaluer,
                          bool SemainesTellesDemandees, bool IgnorerJoursFeriesDemande, int32_t& NombreRessources) {
  if (GEnCours) throw std::logic_error("AppliquerContraintes: a computation is already running");
  if (!ValPlaces || !TableCours.Existe()) throw std::logic_error("AppliquerContraintes: no grid or no courses");
  const TChronometre Chronometre(&TypeMesureContraintes::Contraintes);
  if (MesureContraintes) ++MesureContraintes->Calculs;
  TSauvegardeCalcul Sauvegarde;
  DiagnosticsActifs = Diagnostic;
  AvecEvaluation = Evaluer;
  SemainesTelles = SemainesTellesDemandees;
  IgnorerJoursFeries = IgnorerJoursFeriesDemande;
  const TypeCours C = TableCours.Ligne();
  CoursEnPlacement = TableCours.NumeroCourant();
  DureeEnPlacement = std::max(C.Duree, 1);
  MatiereEnPlacement = C.Matiere;
  CoursPereEnPlacement = C.GenreCours == GC_Parent;
  GMaxJourMatiere = GMaxHebdoMatiere = 0;
  if (TableMatieres.Existe()) {
    TRetourPosition Matieres(TableMatieres);
    if (XiAllerA(TableMatieres.Magasin(), C.Matiere)) {
      GMaxJourMatiere = TableMatieres.Ligne().MaxHeuresJour;
      GMaxHebdoMatiere = TableMatieres.Ligne().MaxHeuresHebdo;
    }
  }
  if (Diagnostic && Diagnostics) {
    Diagnostics->Reinitialiser(CoursPereEnPlacement);
    Diagnostics->SemainesCours = C.SemainesPlacees;
    Diagnostics->SemainesPotentielles = C.Semaines;
  }
  TValPlaces& V = *ValPlaces;
  V.Vider(0);
  V.Masque = C.Semaines;

  // A course cannot run past the end of its day.
  const TypeSignalementPlaces FinDeJour{0, 0, false, RaisonContrainteFinDeJour};
  for (int32_t Jour = 0; Jour < NombreJours; ++Jour) {
    const int32_t Debut = Jour * NombrePlacesParJour;
    for (int32_t i = std::max(NombrePlacesParJour - DureeEnPlacement + 1, 0); i < NombrePlacesParJour; ++i)
      if (Debut + i < V.NombrePlaces()) V.Occuper(Debut + i, Semaines, FinDeJour);
  }

  for (const auto& K : ContraintesCours)
    if (!K->TesterCours || K->TesterCours(CoursEnPlacement)) K->Appliquer(V, Semaines);

  NombreRessourcesParcourues = 0;
  TEvalOldRess Evaluateur(V.NombrePlaces());
  EvaluateurEnCours = &Evaluateur;
  std::unique_ptr<TContraintesSites> Sites = TContraintesSites::Creer(V, Semaines, SemainesTelles);
  static std::unique_ptr<TValPlaces> Temporaire;  // kept from one computation to the next
  if (!Temporaire || Temporaire->NombrePlaces() != V.NombrePlaces())
    Temporaire = std::make_unique<TValPlaces>(V.NombrePlaces(), 1);
  TypeCalcul K{Semaines, C.Semaines, &Evaluateur, Sites.get(), Temporaire.get(), 0};
  ParcourirRessourcesDuCours(TraiterRessource, &K, false, false, Semaines);
  NombreRessources = NombreRessourcesParcourues;
}

void InitialiserUniteContraintes() { EnregistrerContraintes(); }
void FinaliserUniteContraintes() { LibererContraintes(); }
