// The placement of a whole timetable, course after course, on the realistic base of the generator left
// with every course to be placed, write-through off; in record order, every course not yet placed:
// - (a) the system: `CalculerValeursPlacesCoursCourant` (no diagnostics, with evaluation, all weeks),
//   then, when it proposes a place, `PoserCoursCourant` (state 2) at that place on the weeks proposed;
// - (b) the yardstick, on a fresh copy of the same base: the first fit an implementer would write,
//   over week grids of the base read once and kept up to date (`TPlacementPremierLibre`: per place,
//   each resource's occupied weeks or a room group's counts, the unavailabilities, the holidays); its
//   reading of the base is timed apart, once per run.
// Each attempt is timed alone (CPU time of the thread); per attempt, the best of the runs. It prints
// the courses placed, the median and 99th percentile of each, their ratio, the shares of (a) inside
// `AppliquerContraintes` and `AjouterCouts`, then (a) once more with write-through on (the rows sent
// counted), and last the conflicts the independent checker finds in (a)'s timetable. The courses (a)
// leaves unplaced are listed with the reasons a diagnosed computation gives for them.
//
// The two end with different numbers of courses: (a) places a split parent with its pieces and merges
// the pieces it puts together, and when no place holds all of a course's weeks it places the weeks it
// can and splits the rest off into a piece placed later; (b) places each piece alone. Both are
// compared in place-weeks (places x weeks), and "placed by (b) not by (a)" counts the courses (a)
// left that (b) placed. (a) keeps every rule of the base (maxima per day, half board, spacing, room
// groups, costs) and takes the best place; (b) knows only occupation, imperative unavailabilities and
// holidays, and packs courses at the first place.
// Goal: (a) places at least the place-weeks of (b), with no conflict; its time per attempt is
// printed against (b)'s.
// Usage: Placement_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "base/OuvertureBase.h"
#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "model/placement/Contraintes.h"
#include "model/placement/ContraintesSites.h"
#include "model/placement/Diagnostics.h"
#include "model/placement/ServicePlacement.h"
#include "model/resources/Cours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Voisinage.h"
#include "runtime/Xi.h"
#include "tools/generateur/ControlePlacement.h"

namespace {

constexpr const char* NomsRaisons[NombreRaisonsDiagnostic] = {
    "alignment",         "occupation",        "imposed course",   "always-placed course",
    "inaccessible",      "room group",        "spacing",          "course unavailability",
    "resource unavail.", "course preference", "resource pref.",   "linked subjects",
    "subject max/day",   "subject max/week",  "half board",       "public holiday",
    "resource max/day",  "resource max/week", "end of day",       "sites: break",
    "sites: travel",     "sites: changes",    "sites: forbidden", "sites: course rooms"};
static_assert(RaisonContrainteFinDeJour == 18 && RaisonSitesSallesCours == 23);

// The realistic base anew in its own files, every course to be placed (the previous base closed).
bool NouvelleBase(const TBancBase& Banc, int32_t Echelle) {
  static int32_t Numero = 0;
  FermerBase();
  generateur::TypeOptionsGenerateur Options{generateur::TypeTailleBase::TB_Realiste, Echelle, 1};
  Options.PlacementInitial = false;
  std::string Erreur;
  const std::string Nom = Banc.Dossier() + "/Placement" + std::to_string(++Numero) + ".SMP";
  if (generateur::PreparerGrille(Options) && CreerNouvelleBase(Nom) &&
      generateur::RemplirBase(Options, Erreur))
    return true;
  std::fprintf(stderr, "the base was not made: %s\n", Erreur.c_str());
  return false;
}

bool EstUnePlace(int32_t Place) {
  return Place >= 0 && Place < NombrePlaces;
}

// The courses to place: every one but the parents of split courses.
struct TypeBilan {
  int32_t Places = 0, Total = 0;
  int64_t PlacesSemaines = 0, PlacesSemainesTotal = 0;  // places x weeks, placed / to place
  std::vector<uint32_t> NonPlaces;
};
TypeBilan Bilan() {
  TypeBilan B;
  for (const uint32_t C : TableCours.Tous()) {
    if (!XiAllerA(TableCours.Magasin(), C) || TableCours.Ligne().GenreCours == GC_Parent) continue;
    ++B.Total;
    const TypeCours& L = TableCours.Ligne();
    B.PlacesSemainesTotal += int64_t{L.Duree} * L.NombreSemaines;
    if (EstEtatPlace(L.Etat)) {
      ++B.Places;
      B.PlacesSemaines += int64_t{L.Duree} * TMethodesDomaine::NombreSemaines(L.SemainesPlacees);
    }
    else {
      B.NonPlaces.push_back(C);
    }
  }
  return B;
}

// The passes of a placement over the open base: Tenter(course) for every course not placed when its
// turn comes (a split parent's pieces go with it), each attempt's time in Temps, in order. Placing a
// split parent on part of its weeks leaves a piece to be placed, at a record number the pass may have
// gone by (its pieces are merged and made anew): passes follow while one leaves fewer courses to place.
template <class F>
void Parcourir(std::vector<double>& Temps, bool AvecParents, F&& Tenter) {
  Temps.clear();
  const auto AuTour = [&](uint32_t C) {
    if (!XiAllerA(TableCours.Magasin(), C)) return false;
    const TypeCours& L = TableCours.Ligne();
    return !EstEtatPlace(L.Etat) && (AvecParents || L.GenreCours != GC_Parent);
  };
  for (size_t Restants = SIZE_MAX;;) {
    size_t Tentes = 0;
    const auto Essayer = [&](uint32_t C) {
      ++Tentes;
      const double Debut = Secondes();
      Tenter(C);
      Temps.push_back(Secondes() - Debut);
    };
    for (const uint32_t C : TableCours.Tous()) {
      if (!AuTour(C)) continue;
      Essayer(C);
      // A parent placed on part of its weeks: the piece left for the others is placed next, while
      // the grid has room for it, as a user would.
      if (!XiAllerA(TableCours.Magasin(), C) || TableCours.Ligne().GenreCours != GC_Parent) continue;
      for (const uint32_t Piece : PiecesCoursCourant())
        if (AuTour(Piece)) Essayer(Piece);
    }
    const size_t Apres = TableCours.LignesSi([&](const TypeCours& L) {
                                     return !EstEtatPlace(L.Etat) && (AvecParents || L.GenreCours != GC_Parent);
                                   }).size();
    if (Apres == 0 || Apres >= std::min(Restants, Tentes)) break;
    Restants = Apres;
  }
}

// What (a) made of its attempts: refused with no place proposed, or refused at the place proposed;
// and the time of its placings alone (the rest of an attempt is the computation).
struct TypeIssues {
  int32_t SansPlace = 0, Refusees = 0;
  double TempsPose = 0;
};

TypeIssues PlacerSysteme(std::vector<double>& Temps) {
  TypeIssues Issues;
  Parcourir(Temps, true, [&](uint32_t) {
    CalculerValeursPlacesCoursCourant(false, true, false, false, DomaineToutesSemaines);
    const int32_t Place = TableCours.Ligne().PlaceProposee;
    const TypeDomaineHebdomadaire Semaines = TableCours.Ligne().SemainesProposees;
    if (!EstUnePlace(Place)) {
      ++Issues.SansPlace;
      return;
    }
    const double Debut = Secondes();
    if (PoserCoursCourant(0, EC_Pose, 0, Place, Semaines, false, nullptr, false) == 0) ++Issues.Refusees;
    Issues.TempsPose += Secondes() - Debut;
  });
  return Issues;
}

// (b), its reading of the base timed into Lecture.
void PlacerPremierLibre(std::vector<double>& Temps, double& Lecture) {
  const double Debut = Secondes();
  generateur::TPlacementPremierLibre Grilles;
  Lecture = Secondes() - Debut;
  Parcourir(Temps, false, [&](uint32_t C) { Grilles.Placer(C); });
}

// Per attempt, the best of the runs (every run makes the same attempts in the same order).
void GarderMeilleurs(std::vector<double>& Meilleurs, const std::vector<double>& Temps) {
  if (Meilleurs.size() != Temps.size()) {
    Meilleurs = Temps;
    return;
  }
  for (size_t i = 0; i < Temps.size(); ++i) Meilleurs[i] = std::min(Meilleurs[i], Temps[i]);
}

double Quantile(std::vector<double> Temps, double q) {
  if (Temps.empty()) return 0;
  const size_t Rang = std::min(Temps.size() - 1, static_cast<size_t>(q * static_cast<double>(Temps.size())));
  std::nth_element(Temps.begin(), Temps.begin() + static_cast<std::ptrdiff_t>(Rang), Temps.end());
  return Temps[Rang];
}

double Somme(const std::vector<double>& Temps) {
  double S = 0;
  for (const double T : Temps) S += T;
  return S;
}

void AfficherTemps(const char* Nom, const std::vector<double>& Temps, int32_t Places, int32_t Total) {
  std::printf("%-34s %5zu attempts, %5d/%d placed: median %8.1f us, p99 %8.1f us, total %8.1f ms\n", Nom,
              Temps.size(), Places, Total, Quantile(Temps, 0.5) * 1e6, Quantile(Temps, 0.99) * 1e6,
              Somme(Temps) * 1e3);
}

// The courses left unplaced, with what a diagnosed computation says of each. Per reason, the places
// where it struck some of the course's weeks, and (in brackets) those where it alone took the course
// below its number of weeks: the other reasons there leave enough.
void ExpliquerEchecs(const std::vector<uint32_t>& NonPlaces) {
  std::array<int32_t, NombreRaisonsDiagnostic> CoursParRaison{}, CoursDecisifs{};
  for (const uint32_t C : NonPlaces) {
    if (!XiAllerA(TableCours.Magasin(), C)) continue;
    const TypeCours L = TableCours.Ligne();
    CalculerValeursPlacesCoursCourant(true, true, false, false, DomaineToutesSemaines);
    std::array<int32_t, NombreRaisonsDiagnostic> Frappees{}, Decisives{};
    for (int32_t P = 0; Diagnostics && P < std::min(NombrePlaces, Diagnostics->NombreEntrees()); ++P) {
      const auto& Par = Diagnostics->DefautsTous.Entree(P).SemainesParRaison;
      for (int32_t R = 0; R < NombreRaisonsDiagnostic; ++R) {
        TypeDomaineHebdomadaire Autres{};
        for (int32_t Q = 0; Q < NombreRaisonsDiagnostic; ++Q)
          if (Q != R) Autres = Autres | Par[static_cast<size_t>(Q)];
        const TypeDomaineHebdomadaire Propres = L.Semaines & Par[static_cast<size_t>(R)];
        if (Propres.EstVide()) continue;
        ++Frappees[R];
        Decisives[R] += TMethodesDomaine::NombreSemaines(L.Semaines - Autres) >= L.NombreSemaines &&
                        TMethodesDomaine::NombreSemaines(L.Semaines - Autres - Propres) < L.NombreSemaines;
      }
    }
    std::string Texte;
    for (int32_t R = 0; R < NombreRaisonsDiagnostic; ++R) {
      if (Frappees[R] == 0) continue;
      ++CoursParRaison[R];
      CoursDecisifs[R] += Decisives[R] > 0;
      Texte += std::string(Texte.empty() ? "" : ", ") + NomsRaisons[R] + " " + std::to_string(Frappees[R]) +
               " (" + std::to_string(Decisives[R]) + ")";
    }
    std::printf("  course %u (%d places, %d weeks of %d, subject %u): %s\n", C, L.Duree, L.NombreSemaines,
                TMethodesDomaine::NombreSemaines(L.Semaines), L.Matiere,
                Texte.empty() ? "nothing struck" : Texte.c_str());
  }
  std::printf("  courses struck per reason (those where it alone keeps the course off some place):");
  for (int32_t R = 0; R < NombreRaisonsDiagnostic; ++R)
    if (CoursParRaison[R] > 0)
      std::printf(" %s %d (%d);", NomsRaisons[R], CoursParRaison[R], CoursDecisifs[R]);
  std::printf("\n");
}

// The conflicts the checker finds in the open base, each said with the kind of its resource.
std::vector<std::string> Conflits(size_t& Nombre) {
  std::vector<std::string> Lignes;
  const std::vector<generateur::TypeConflitPlacement> Liste = generateur::ListerConflits();
  Nombre = Liste.size();
  for (const auto& C : Liste) {
    std::string Ligne = generateur::DecrireConflit(C);
    if (C.Ressource && XiAllerA(TableRessources.Magasin(), C.Ressource))
      Ligne += " (resource kind " + std::to_string(TableRessources.Ligne().Genre) + ")";
    Lignes.push_back(Ligne);
  }
  return Lignes;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "Placement_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (Banc.Dossier().empty()) return 1;
  if (ContraintesCours.empty()) EnregistrerContraintes();
  const bool EcritureAvant = EcritureImmediate;
  TServeurCompteur Serveur;
  IServeurDonnees* const ServeurAvant = EnregistrerServeurDonnees(&Serveur);

  TypeMesureContraintes Mesure{Secondes};
  std::vector<double> TempsSysteme, TempsNaif, Temps;
  double TotalSysteme = 0, TotalPose = 0, Lecture = 0, MeilleureLecture = 1e9;
  TypeIssues Issues;
  TypeBilan Initial, BilanSysteme, BilanNaif;
  size_t NombreConflits = 0, ConflitsNaif = 0, ConflitsEcriture = 0;
  std::vector<std::string> LignesConflits;
  std::vector<uint32_t> PlacesParBSeulement;  // courses (b) placed and (a) left
  for (int32_t i = 0; i < Essais; ++i) {
    // (a), with the shares of its inner steps.
    if (!NouvelleBase(Banc, Echelle)) return 1;
    if (i == 0) Initial = Bilan();
    EcritureImmediate = false;
    MesureContraintes = &Mesure;
    Issues = PlacerSysteme(Temps);
    MesureContraintes = nullptr;
    TotalSysteme += Somme(Temps);
    TotalPose += Issues.TempsPose;
    GarderMeilleurs(TempsSysteme, Temps);
    if (i == 0) {
      BilanSysteme = Bilan();
      LignesConflits = Conflits(NombreConflits);
      if (!BilanSysteme.NonPlaces.empty()) {
        std::printf(
            "(a) left %zu courses unplaced (%d attempts without a place proposed, %d refused there):\n",
            BilanSysteme.NonPlaces.size(), Issues.SansPlace, Issues.Refusees);
        ExpliquerEchecs(BilanSysteme.NonPlaces);
      }
    }
    EcritureImmediate = EcritureAvant;
    // (b) on the same base made anew.
    if (!NouvelleBase(Banc, Echelle)) return 1;
    EcritureImmediate = false;
    PlacerPremierLibre(Temps, Lecture);
    MeilleureLecture = std::min(MeilleureLecture, Lecture);
    GarderMeilleurs(TempsNaif, Temps);
    if (i == 0) {
      BilanNaif = Bilan();
      Conflits(ConflitsNaif);
      for (const uint32_t C : BilanSysteme.NonPlaces)
        if (!std::binary_search(BilanNaif.NonPlaces.begin(), BilanNaif.NonPlaces.end(), C))
          PlacesParBSeulement.push_back(C);
    }
    EcritureImmediate = EcritureAvant;
  }

  // (a) once more, every row written through to the files and sent to the (counting) clients.
  if (!NouvelleBase(Banc, Echelle)) return 1;
  EcritureImmediate = true;
  Serveur.Lignes = 0;
  std::vector<double> TempsEcriture;
  PlacerSysteme(TempsEcriture);
  const int64_t LignesEnvoyees = Serveur.Lignes;
  const TypeBilan BilanEcriture = Bilan();
  Conflits(ConflitsEcriture);
  EcritureImmediate = EcritureAvant;
  FermerBase();
  EnregistrerServeurDonnees(ServeurAvant);

  std::printf(
      "realistic base x%d, every course to be placed: %d courses (split parents aside), %d places; "
      "per attempt the best of %d runs\n",
      Echelle, Initial.Total, NombrePlaces, Essais);
  AfficherTemps("(a) the placement", TempsSysteme, BilanSysteme.Places, BilanSysteme.Total);
  AfficherTemps("(b) first fit over grids", TempsNaif, BilanNaif.Places, BilanNaif.Total);
  std::printf("(b) reading the base into its grids, once: %.2f ms (best of %d runs)\n", MeilleureLecture * 1e3,
              Essais);
  const double Ratio = Quantile(TempsSysteme, 0.5) / std::max(Quantile(TempsNaif, 0.5), 1e-12);
  std::printf("ratio (a)/(b) per attempt: median %.2f, p99 %.2f\n", Ratio,
              Quantile(TempsSysteme, 0.99) / std::max(Quantile(TempsNaif, 0.99), 1e-12));
  std::printf("courses placed: (a) %d, (b) %d of %d; placed by (b) not by (a): %zu\n", BilanSysteme.Places,
              BilanNaif.Places, Initial.Total, PlacesParBSeulement.size());
  std::printf("place-weeks placed: (a) %lld of %lld, (b) %lld of %lld (a split course's pieces placed together "
              "are merged: the courses differ in number, not in place-weeks)\n",
              static_cast<long long>(BilanSysteme.PlacesSemaines), static_cast<long long>(BilanSysteme.PlacesSemainesTotal),
              static_cast<long long>(BilanNaif.PlacesSemaines), static_cast<long long>(BilanNaif.PlacesSemainesTotal));
  const double Total = std::max(TotalSysteme, 1e-12);
  std::printf(
      "shares of (a): AppliquerContraintes %.0f%% (%.2f computations an attempt), of which AjouterCouts "
      "%.0f%%; PoserCoursCourant %.0f%% (its own computations included)\n",
      100 * Mesure.Contraintes / Total,
      static_cast<double>(Mesure.Calculs) / static_cast<double>(std::max<size_t>(TempsSysteme.size(), 1)) /
          Essais,
      100 * Mesure.Couts / Total, 100 * TotalPose / Total);
  AfficherTemps("(a) with write-through", TempsEcriture, BilanEcriture.Places, BilanEcriture.Total);
  std::printf("rows sent to the clients with write-through: %lld\n", static_cast<long long>(LignesEnvoyees));
  std::printf("checker over (b): %zu conflicts; over (a) with write-through: %zu conflicts\n", ConflitsNaif,
              ConflitsEcriture);
  std::printf("checker over (a): %zu conflicts\n", NombreConflits);
  for (const std::string& Ligne : LignesConflits) std::printf("  %s\n", Ligne.c_str());
  const bool Atteint = BilanSysteme.PlacesSemaines >= BilanNaif.PlacesSemaines && NombreConflits == 0;
  std::printf("goal %s\n", Atteint ? "met" : "missed");
  return Initial.Total > 0 ? 0 : 1;
}
