// The placement against an independent judge on random bases: for each seed, a small random base and a
// seeded run of placements, moves and unplacements (any course, place, weeks and placed state, with or
// without checks, holidays ignored or not, the grid computed first or not, the interactive placement
// switched on midway) and of changes of a course's weeks, placed weeks and week count sent as the
// request 0x801C0200, and after every operation:
// - I1: no two placed courses hold a resource at once (the independent checker);
// - I2: a simple course or piece is placed exactly when its place is a place of the grid, it ends
//   within its day and its placed weeks are among its weeks; a split parent has no place;
// - I3: weeks the grid showed free at the place, once taken, are struck by nothing in a fresh
//   diagnosed evaluation (holidays aside when the operation ignored them);
// - I4: a refused operation changed no row (but the evaluation fields a re-evaluation stores), no
//   table file, and broadcast nothing;
// - I5: placing a course at a free place and unplacing it gives back every row but the course's
//   marks, failure code, stamp and evaluation fields.
// A change of weeks is held to I1, I2 and I4. Between the operations, drawn apart so that the draws of
// the others stay the same, a resource joins or leaves courses (any resource, course and weeks, every
// option drawn, sent as the request 0x801C0202 or, for a few courses, 0x801C0201), held to I1, I2 and
// I4 (a change that counts no course is a refusal). The base as made, and after every operation,
// verifies without a defect (mode 1).
// The suite runs its seeds in blocks of a few, one test each. A failure names the seed and the operations
// up to it; KY_GRAINE=<seed> replays that seed alone, KY_GRAINES=<first>-<last> sweeps a range
// (LesGrainesDemandeesTiennentLesInvariants, `make balayage-placement`).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/VerificationBase.h"
#include "model/placement/Diagnostics.h"
#include "model/placement/ModificationPeriode.h"
#include "model/placement/MoteurPlacement.h"
#include "model/placement/PlacementCours.h"
#include "model/placement/ServicePlacement.h"
#include "model/resources/DomaineCourant.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/ValeursPlaces.h"
#include "runtime/Xi.h"
#include "tests/generateur/BaseUniteEssai.h"
#include "tests/generateur/TirageEssai.h"
#include "tests/model/ServeurEssai.h"
#include "tools/generateur/ControlePlacement.h"

namespace essai_PlacementAleatoire {

using Domaine = TypeDomaineHebdomadaire;
namespace fs = std::filesystem;

// The seeds of a run: a tenth of them under the sanitizers.
constexpr uint64_t GrainesEnRelease = 300;
#if defined(KY_SOUS_SANITIZERS) || defined(__SANITIZE_ADDRESS__)
constexpr uint64_t NombreGraines = GrainesEnRelease / 10;
#else
constexpr uint64_t NombreGraines = GrainesEnRelease;
#endif
constexpr int32_t OperationsParGraine = 40;

using essai_tirage::TexteSemaines;
// Each seed's draws, apart from the other randomized tests'.
struct TTirage : essai_tirage::TTirage {
  explicit TTirage(uint64_t Graine) : essai_tirage::TTirage(Graine, 0x632BE59BD9B4E019ull) {}
};

bool Rencontre(const Domaine& A, const Domaine& B) {
  return !(A & B & DomaineToutesSemaines).EstVide();
}

// Every row of every table, by table number and record.
using TypeLignes = std::map<std::pair<int32_t, uint32_t>, std::string>;

TypeLignes ToutesLesLignes() {
  TypeLignes Lignes;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    const DescripteurFichierTable* D = DescripteurTable(n);
    if (!D || !D->Table || !*D->Table) continue;
    void* T = *D->Table;
    const size_t Taille = static_cast<size_t>(XiTailleEnregistrement(T));
    XiEmpiler(T);
    for (bool Trouve = XiAllerAuPremier(T, 0); Trouve; Trouve = XiAllerAuSuivant(T, 0))
      Lignes[{n, XiNumeroCourant(T)}] = std::string(static_cast<const char*>(T), Taille);
    XiDepiler(T);
  }
  return Lignes;
}

// The course row's fields an evaluation stores without writing them, cleared.
std::string SansEvaluation(std::string Ligne) {
  TypeCours C;
  if (Ligne.size() != sizeof C) return Ligne;
  std::memcpy(&C, Ligne.data(), sizeof C);
  C.PlaceProposee = C.CoutProposition = C.Cout = 0;
  C.SemainesProposees = {};
  return std::string(reinterpret_cast<const char*>(&C), sizeof C);
}

int32_t NumeroTableCours() {
  return NumerosFichiersTables[CT_CRS];
}

// The first difference between two sets of rows, "" when none; the evaluation fields of the course
// rows compared only when Evaluation.
std::string DifferenceLignes(const TypeLignes& Avant, const TypeLignes& Apres, bool Evaluation) {
  for (const auto& [Cle, Ligne] : Avant) {
    const auto Autre = Apres.find(Cle);
    if (Autre == Apres.end())
      return "row " + std::to_string(Cle.second) + " of table " + std::to_string(Cle.first) + " gone";
    const bool Cours = Cle.first == NumeroTableCours();
    if (Cours && !Evaluation ? SansEvaluation(Ligne) != SansEvaluation(Autre->second)
                             : Ligne != Autre->second)
      return "row " + std::to_string(Cle.second) + " of table " + std::to_string(Cle.first) + " changed";
  }
  for (const auto& [Cle, Ligne] : Apres)
    if (!Avant.contains(Cle))
      return "row " + std::to_string(Cle.second) + " of table " + std::to_string(Cle.first) + " added";
  return "";
}

class TEssaiPlacementAleatoire : public essai_generateur::TEssaiBaseUnite {
 protected:
  generateur::TypeTailleBase TailleBase() const override { return generateur::TypeTailleBase::TB_Aleatoire; }
  void SetUp() override {
    TEssaiBaseUnite::SetUp();
    FServeurAvant = EnregistrerServeurDonnees(&Serveur);
    FMoteurAvant = EnregistrerPlacementCours(&Moteur);
    FInteractifAvant = PlacementInteractif;
    FDomaineAvant = DomaineCourant;
    FBlocAvant = BlocVerification;
    DomaineCourant = DomaineToutesSemaines;
    // The run makes hundreds of bases: in memory where the system offers a folder there.
    FDossierBases = Dossier.Chemin();
    std::string Modele = "/dev/shm/ky-essai-XXXXXX";
    if (fs::is_directory("/dev/shm") && mkdtemp(Modele.data())) FDossierBases = FDossierMemoire = Modele;
  }
  void TearDown() override {
    PlacementInteractif = FInteractifAvant;
    DomaineCourant = FDomaineAvant;
    BlocVerification = FBlocAvant;
    EnregistrerPlacementCours(FMoteurAvant);
    EnregistrerServeurDonnees(FServeurAvant);
    TEssaiBaseUnite::TearDown();
    std::error_code Erreur;
    if (!FDossierMemoire.empty()) fs::remove_all(FDossierMemoire, Erreur);
  }

  // The random base of Graine made in place of the open one; "" or why not.
  std::string BaseDeGraine(uint64_t Graine) {
    const generateur::TypeOptionsGenerateur Options{generateur::TypeTailleBase::TB_Aleatoire, 1, Graine};
    if (!generateur::PreparerGrille(Options)) return "no grid";
    if (!CreerNouvelleBase(FDossierBases + "/Aleatoire.SMP")) return "no base: " + Boite.Dernier();
    std::string Erreur;
    if (!generateur::RemplirBase(Options, Erreur)) return "not filled: " + Erreur;
    PlacementInteractif = false;
    DomaineCourant = DomaineToutesSemaines;
    return "";
  }

  // The table files of the open base as they stand: each file's size and time of change, its bytes
  // read again only when those moved since it was last read, or when that time was too close to the
  // read to tell a later write in the same tick of the file system's clock (the run looks after
  // every operation).
  void RelireFichiers() {
    using Horloge = fs::file_time_type::clock;
    std::map<std::string, TypeFichier> Fichiers;
    for (const auto& Entree : fs::directory_iterator(FDossierBases)) {
      const std::string Nom = Entree.path().filename().string();
      if (Nom.rfind("Aleatoire.", 0) != 0 || Nom == "Aleatoire.SMP" || !Entree.is_regular_file()) continue;
      TypeFichier F{Entree.file_size(), Entree.last_write_time(), {}, {}};
      const auto Ancien = FFichiers.find(Nom);
      if (Ancien != FFichiers.end() && Ancien->second.Taille == F.Taille && Ancien->second.Date == F.Date &&
          F.Date + std::chrono::milliseconds(20) < Ancien->second.Lu) {
        F.Octets = std::move(Ancien->second.Octets);
        F.Lu = Ancien->second.Lu;
      } else {
        F.Lu = Horloge::now();
        F.Octets.resize(static_cast<size_t>(F.Taille));
        std::ifstream Flux(Entree.path(), std::ios::binary);
        Flux.read(F.Octets.data(), static_cast<std::streamsize>(F.Octets.size()));
        F.Octets.resize(static_cast<size_t>(Flux.gcount()));
      }
      Fichiers[Nom] = std::move(F);
    }
    FFichiers = std::move(Fichiers);
  }

  // Runs the operations of Graine on its base and checks each; "" when every check held, else the
  // seed, the operations up to the failure and what failed.
  std::string Derouler(uint64_t Graine) {
    if (const std::string Erreur = BaseDeGraine(Graine); !Erreur.empty())
      return "seed " + std::to_string(Graine) + ": " + Erreur;
    FJournal = "seed " + std::to_string(Graine) + " (KY_GRAINE=" + std::to_string(Graine) + "):\n";
    FFichiers.clear();
    RelireFichiers();
    if (std::string E = ControlerEtats(); !E.empty()) return FJournal + "the base as made: " + E;
    if (std::string E = DefautsTrouves(); !E.empty()) return FJournal + "the base as made: the verification finds " + E;
    TTirage Tirage(Graine), TirageRessources(Graine ^ 0x5DEECE66Dull);
    for (int32_t Operation = 0; Operation < OperationsParGraine; ++Operation) {
      if (Operation == OperationsParGraine / 2) {
        PlacementInteractif = true;
        FJournal += "  interactive placement on\n";
      }
      const int32_t Genre = Tirage.Entier(12);
      std::string Erreur = Genre < 6    ? PoserAuHasard(Tirage)
                           : Genre < 8  ? RetirerAuHasard(Tirage)
                           : Genre < 10 ? PoserPuisRetirer(Tirage)
                                        : ModifierPeriodeAuHasard(Tirage);
      if (!Erreur.empty()) return FJournal + "  -> " + Erreur;
      if (TirageRessources.Chance(40)) {
        if (std::string E = ChangerRessourceAuHasard(TirageRessources); !E.empty()) return FJournal + "  -> " + E;
      }
      if (std::string E = DefautsTrouves(); !E.empty()) return FJournal + "  -> the verification finds " + E;
    }
    return "";
  }

  // What a verification that changes nothing finds: each kind, with the courses and resources
  // (record numbers) that carry it; empty when nothing.
  static std::string DefautsTrouves() {
    if (!VerifierBase(1, false, nullptr)) return "";
    std::map<uint32_t, std::string> Ou;
    const auto Noter = [&Ou](TypeEnsembleDefauts Defauts, const std::string& Ligne) {
      for (uint32_t Genre = 0; Genre < NombreGenresDefauts; ++Genre)
        if (Defauts & BitDefaut(Genre)) Ou[Genre] += " " + Ligne;
    };
    TRetourPosition RetourCours(TableCours);
    for (const uint32_t N : TableCours.Tous())
      if (XiAllerA(TableCours.Magasin(), N)) {
        const TypeCours& L = TableCours.Ligne();
        Noter(LireDefauts(L.DefautsVerification),
              "course " + std::to_string(N) + " (kind " + std::to_string(L.GenreCours) + ", state " +
                  std::to_string(L.Etat) + (L.Flottant ? ", floating" : "") + ", mode " +
                  std::to_string(L.ModeSemaines) + ", " + std::to_string(L.NombreSemaines) + " of " +
                  TexteSemaines(L.Semaines) + ", placed " + TexteSemaines(L.SemainesPlacees) + " at " +
                  std::to_string(L.Place) + ")");
      }
    TRetourPosition RetourRessources(TableRessources);
    for (const uint32_t N : TableRessources.Tous())
      if (XiAllerA(TableRessources.Magasin(), N))
        Noter(LireDefauts(TableRessources.Ligne().DefautsVerification), "resource " + std::to_string(N));
    std::string Texte;
    for (uint32_t Genre = 0; Genre < NombreGenresDefauts; ++Genre)
      if (EtatVerification().Defauts & BitDefaut(Genre))
        Texte += "kind " + std::to_string(Genre) + " (" + std::string(NomsDefautsVerification[Genre]) + ")" +
                 (Ou.count(Genre) ? " on" + Ou[Genre] : std::string(" on no row")) + "; ";
    return Texte;
  }

  // ---- The checks ----

  // Over the whole base: no two placed courses holding a resource at once, and every course placed
  // exactly when its place, day and weeks say so.
  static std::string ControlerEtats() {
    for (const generateur::TypeConflitPlacement& C :
         generateur::ListerConflits(generateur::ConflitsOccupation))
      return "conflict: " + generateur::DecrireConflit(C);
    TRetourPosition Retour(TableCours);
    for (const uint32_t N : TableCours.Tous()) {
      if (!XiAllerA(TableCours.Magasin(), N)) continue;
      const TypeCours& L = TableCours.Ligne();
      const std::string Nom = "course " + std::to_string(N);
      if (L.GenreCours == GC_Parent) {
        if (L.Place != PlaceNonPlacee) return Nom + ", a split parent, has place " + std::to_string(L.Place);
        continue;
      }
      const bool UnePlace = L.Place >= 0 && L.Place < NombrePlaces && NombrePlacesParJour > 0 &&
                            L.Place % NombrePlacesParJour + L.Duree <= NombrePlacesParJour &&
                            (L.SemainesPlacees - L.Semaines).EstVide();
      if (EstEtatPlace(L.Etat) != UnePlace)
        return Nom + " in state " + std::to_string(L.Etat) + " at place " + std::to_string(L.Place) + " of " +
               std::to_string(L.Duree) + " places, placed weeks " + TexteSemaines(L.SemainesPlacees) +
               " of weeks " + TexteSemaines(L.Semaines);
    }
    return "";
  }

  // After an operation answering 0: no row changed (the evaluation fields a re-evaluation stores
  // without writing aside), no table file, nothing broadcast.
  std::string ControlerRefus(const TypeLignes& Avant) {
    if (std::string E = DifferenceLignes(Avant, ToutesLesLignes(), false); !E.empty())
      return "refused, yet " + E;
    const std::map<std::string, TypeFichier> FichiersAvant = FFichiers;
    RelireFichiers();
    for (const auto& [Nom, F] : FichiersAvant) {
      const auto Autre = FFichiers.find(Nom);
      if (Autre == FFichiers.end() || Autre->second.Octets != F.Octets)
        return "refused, yet the file " + Nom + " changed";
    }
    if (FFichiers.size() != FichiersAvant.size()) return "refused, yet a table file was made";
    if (!Serveur.Ordres.empty()) return "refused, yet a row was broadcast";
    if (!Serveur.DiffusionsRecues.empty()) return "refused, yet a change was sent";
    return "";
  }

  // After an operation: its answer against the invariants; the files as they now stand kept.
  std::string Controler(int32_t Reponse, const TypeLignes& Avant) {
    if (Reponse == 0) {
      if (std::string E = ControlerRefus(Avant); !E.empty()) return E;
    } else {
      RelireFichiers();
    }
    return ControlerEtats();
  }

  // ---- The operations ----

  // A course of the base at random (0 when none).
  static uint32_t CoursAuHasard(TTirage& Tirage) {
    const std::vector<uint32_t> Tous = TableCours.Tous();
    return Tous.empty() ? 0 : Tous[static_cast<size_t>(Tirage.Entier(static_cast<int32_t>(Tous.size())))];
  }
  static Domaine SemainesAuHasard(TTirage& Tirage) {
    const int32_t A = 1 + Tirage.Entier(52), B = 1 + Tirage.Entier(52);
    return TypeDomaineHebdomadaire::Semaines(std::min(A, B), std::max(A, B));
  }

  // Places or moves a course drawn at random, every argument drawn.
  std::string PoserAuHasard(TTirage& Tirage) {
    const uint32_t Cours = CoursAuHasard(Tirage);
    if (Cours == 0 || !XiAllerA(TableCours.Magasin(), Cours)) return "";
    static constexpr uint8_t Etats[] = {EC_Impose, EC_Pose, EC_TjsPose};
    const uint8_t Etat = Etats[Tirage.Entier(3)];
    const bool SansVerification = Tirage.Chance(25), IgnorerJoursFeries = Tirage.Chance(25);
    const bool Grille = Tirage.Chance(60);
    if (Grille)
      CalculerValeursPlacesCoursCourant(false, true, false, IgnorerJoursFeries, DomaineToutesSemaines);
    const TypeCours C = TableCours.Ligne();
    int32_t Place = Tirage.Entier(NombrePlaces);
    if (Grille && C.PlaceProposee >= 0 && C.PlaceProposee < NombrePlaces && Tirage.Chance(60))
      Place = C.PlaceProposee;
    Domaine S;
    switch (Tirage.Entier(Grille ? 5 : 4)) {
      case 0:
        S = C.Semaines;
        break;
      case 1:
        S = SemainesAuHasard(Tirage);
        break;
      case 2:
        S = DomaineToutesSemaines;
        break;
      case 3:
        S = C.SemainesPlacees;
        break;
      default:
        S = C.SemainesProposees;
        break;
    }
    // The weeks the grid, computed for this course, showed free at the place.
    Domaine Libres;
    if (Grille && ValPlaces && Place < ValPlaces->NombrePlaces())
      Libres = (S & C.Semaines & DomaineToutesSemaines) - ValPlaces->DomaineOccupe(Place);
    FJournal += "  place course " + std::to_string(Cours) + " (kind " + std::to_string(C.GenreCours) +
                ", state " + std::to_string(C.Etat) + ", " + std::to_string(C.Duree) + " places, " +
                std::to_string(C.NombreSemaines) + " of " + TexteSemaines(C.Semaines) + ") in state " +
                std::to_string(Etat) + " at " + std::to_string(Place) + " on " + TexteSemaines(S) +
                (SansVerification ? ", unchecked" : "") + (IgnorerJoursFeries ? ", holidays ignored" : "") +
                (Grille ? ", grid first" : "");
    const TypeLignes Avant = ToutesLesLignes();
    Serveur.Ordres.clear();
    Serveur.DiffusionsRecues.clear();
    XiAllerA(TableCours.Magasin(), Cours);
    const int32_t Reponse =
        PoserCoursCourant(0, Etat, 0, Place, S, IgnorerJoursFeries, nullptr, SansVerification);
    const uint32_t Laisse = TableCours.NumeroCourant();
    FJournal += ": " + std::to_string(Reponse) + "\n";
    if (std::string E = Controler(Reponse, Avant); !E.empty()) return E;
    if (Reponse == 1 && Grille && C.GenreCours != GC_Parent && !Libres.EstVide())
      return ControlerSemainesLibres(Laisse, Place, Libres, IgnorerJoursFeries);
    return "";
  }

  // Course record Cours, placed at Place, is struck on none of the weeks Libres it holds there.
  static std::string ControlerSemainesLibres(uint32_t Cours, int32_t Place, const Domaine& Libres,
                                             bool IgnorerJoursFeries) {
    TRetourPosition Retour(TableCours);
    if (Cours == 0 || !XiAllerA(TableCours.Magasin(), Cours)) return "";
    const TypeCours L = TableCours.Ligne();
    if (!EstEtatPlace(L.Etat) || L.Place != Place) return "";
    const Domaine Prises = Libres & L.SemainesPlacees;
    if (Prises.EstVide()) return "";
    CalculerValeursPlacesCoursCourant(true, false, false, false, DomaineToutesSemaines);
    if (!Diagnostics) return "no diagnostics";
    Domaine Autres, Feries;
    Diagnostics->SemainesEnDefautBis(Place, 0, Autres);
    Diagnostics->SemainesEnDefaut(Place, 0, Feries);
    if (Rencontre(Autres, Prises))
      return "weeks " + TexteSemaines(Autres & Prises) + " free before are struck at " +
             std::to_string(Place);
    if (!IgnorerJoursFeries && Rencontre(Feries, Prises))
      return "weeks " + TexteSemaines(Feries & Prises) + " free before fall on holidays at " +
             std::to_string(Place);
    return "";
  }

  // Unplaces a course drawn at random over its placed weeks or weeks drawn.
  std::string RetirerAuHasard(TTirage& Tirage) {
    const uint32_t Cours = CoursAuHasard(Tirage);
    if (Cours == 0 || !XiAllerA(TableCours.Magasin(), Cours)) return "";
    const TypeCours C = TableCours.Ligne();
    static constexpr uint8_t Etats[] = {EC_APoser, EC_APoser, EC_NonPlacable, EC_Echec};
    const uint8_t Etat = Etats[Tirage.Entier(4)];
    const Domaine S = Tirage.Chance(50) ? C.SemainesPlacees : SemainesAuHasard(Tirage);
    const bool IgnorerJoursFeries = Tirage.Chance(25);
    FJournal += "  unplace course " + std::to_string(Cours) + " (kind " + std::to_string(C.GenreCours) +
                ", state " + std::to_string(C.Etat) + ") to state " + std::to_string(Etat) + " on " +
                TexteSemaines(S) + (IgnorerJoursFeries ? ", holidays ignored" : "");
    const TypeLignes Avant = ToutesLesLignes();
    Serveur.Ordres.clear();
    Serveur.DiffusionsRecues.clear();
    XiAllerA(TableCours.Magasin(), Cours);
    const int32_t Reponse =
        PoserCoursCourant(0, Etat, 1, PlaceNonPlacee, S, IgnorerJoursFeries, nullptr, false);
    FJournal += ": " + std::to_string(Reponse) + "\n";
    return Controler(Reponse, Avant);
  }

  // Weeks drawn for a change of weeks, with SurCent chances of some: mostly a part of Parmi, the weeks
  // the change may well take, sometimes any weeks.
  static Domaine SemainesDeModification(TTirage& Tirage, const Domaine& Parmi, int32_t SurCent) {
    if (!Tirage.Chance(SurCent)) return {};
    return Tirage.Chance(80) ? Parmi & SemainesAuHasard(Tirage) : SemainesAuHasard(Tirage);
  }

  // A change of weeks of a course drawn at random (once in a while with a second course), every field
  // of the record drawn, sent as the family's request.
  std::string ModifierPeriodeAuHasard(TTirage& Tirage) {
    const uint32_t Cours = CoursAuHasard(Tirage);
    if (Cours == 0 || !XiAllerA(TableCours.Magasin(), Cours)) return "";
    const TypeCours C = TableCours.Ligne();
    // The weeks and the count of a course that is not floating may not change but through its placed
    // weeks: asked now and then all the same.
    const bool Flottant = C.Flottant != 0;
    const int32_t ChanceSemaines = Flottant ? 45 : 10;
    TypeModificationPeriodeCours P{};
    P.SemainesAjoutees = SemainesDeModification(Tirage, DomaineToutesSemaines - C.Semaines, ChanceSemaines);
    P.SemainesRetirees = SemainesDeModification(Tirage, C.Semaines - C.SemainesPlacees, ChanceSemaines);
    P.SemainesPlaceesAjoutees = SemainesDeModification(
        Tirage, (Flottant ? C.Semaines : DomaineToutesSemaines) - C.SemainesPlacees, 45);
    P.SemainesPlaceesRetirees = SemainesDeModification(Tirage, C.SemainesPlacees, 45);
    P.SansSemainesPlacees = Tirage.Chance(15) ? 1 : 0;
    if (Tirage.Chance(Flottant ? 30 : 10))
      P.NombreSemaines = Tirage.Chance(50) ? 1 + Tirage.Entier(52) : C.NombreSemaines + Tirage.Entier(5) - 2;
    P.RetirerDesRessources = Tirage.Chance(50) ? 1 : 0;
    P.EtatsModifiables = Tirage.Chance(50) ? 0xFF : static_cast<uint8_t>(Tirage.Entier(256));
    P.IgnorerJoursFeries = Tirage.Chance(25) ? 1 : 0;
    const int32_t Cible = Tirage.Entier(10);
    P.PlaceCible = Cible < 6 ? PlaceNonPlacee : Cible < 9 ? Tirage.Entier(NombrePlaces) : NombrePlaces + 3;
    TypeEnsembleTrie Demandes, NonModifies;
    EnsembleInitialiser(Demandes);
    EnsembleInitialiser(NonModifies);
    EnsembleAjouter(Cours, Demandes);
    const uint32_t Second = Tirage.Chance(15) ? CoursAuHasard(Tirage) : 0;
    if (Second != 0) EnsembleAjouter(Second, Demandes);
    const int32_t Demandees = Demandes.Nombre;
    const std::vector<uint8_t> Donnees = EncoderModificationPeriode(P, Demandes, NonModifies);
    EnsembleLiberer(Demandes);
    EnsembleLiberer(NonModifies);
    FJournal += "  change course " + std::to_string(Cours) +
                (Second ? " and " + std::to_string(Second) : "") + " (kind " + std::to_string(C.GenreCours) +
                ", state " + std::to_string(C.Etat) + (C.Flottant ? ", floating" : "") + ", mode " +
                std::to_string(C.ModeSemaines) + ", " + std::to_string(C.NombreSemaines) + " of " +
                TexteSemaines(C.Semaines) + ", placed " + TexteSemaines(C.SemainesPlacees) + " at " +
                std::to_string(C.Place) + "): weeks +" + TexteSemaines(P.SemainesAjoutees) + " -" +
                TexteSemaines(P.SemainesRetirees) + ", placed +" + TexteSemaines(P.SemainesPlaceesAjoutees) +
                " -" + TexteSemaines(P.SemainesPlaceesRetirees) + ", count " +
                std::to_string(P.NombreSemaines) + (P.SansSemainesPlacees ? ", none kept" : "") +
                (P.RetirerDesRessources ? ", from resources" : "") + ", states " +
                std::to_string(P.EtatsModifiables) + (P.IgnorerJoursFeries ? ", holidays ignored" : "") +
                ", target " + std::to_string(P.PlaceCible);
    const TypeLignes Avant = ToutesLesLignes();
    Serveur.Ordres.clear();
    Serveur.DiffusionsRecues.clear();
    Serveur.Reponses.clear();
    if (!ExecuterCommandeModification(CM_MODIFIER_PERIODE_COURS, 0, static_cast<uint32_t>(Donnees.size()),
                                      Donnees.data()))
      return "the request refused";
    // A record asking nothing is not answered. Otherwise the operation counts as refused when every
    // course asked is among those the answer lists as not changed (a course changed may be gone,
    // merged with its sister, and left out of the lists).
    int32_t Reponse = 0;
    if (Serveur.Reponses.size() > 1) return "answered twice";
    if (Serveur.Reponses.size() == 1) {
      const std::vector<uint8_t>& R = Serveur.Reponses[0].Donnees;
      TLecteurRequete Lecteur(R.data(), static_cast<uint32_t>(R.size()));
      TContexteModificationPeriode Lu;
      if (!DecoderModificationPeriode(Lecteur, Lu)) return "an answer that does not read";
      const int32_t Statut = Serveur.Reponses[0].Statut;
      Reponse = Statut == 0 && Lu.CoursNonModifies.Nombre == Demandees ? 0 : 1;
      FJournal += ": " + std::to_string(Statut) + ", " + std::to_string(Lu.CoursNonModifies.Nombre) +
                  " not changed\n";
    } else {
      FJournal += ": nothing asked\n";
    }
    return Controler(Reponse, Avant);
  }

  // A resource drawn at random joins or leaves a course drawn at random (now and then a few courses),
  // every field of the record drawn, sent as the family's request.
  std::string ChangerRessourceAuHasard(TTirage& Tirage) {
    const std::vector<uint32_t> Ressources = TableRessources.Tous();
    const uint32_t Cours = CoursAuHasard(Tirage);
    if (Ressources.empty() || Cours == 0 || !XiAllerA(TableCours.Magasin(), Cours)) return "";
    const TypeCours C = TableCours.Ligne();
    const uint32_t Ressource = Ressources[static_cast<size_t>(Tirage.Entier(static_cast<int32_t>(Ressources.size())))];
    if (!XiAllerA(TableRessources.Magasin(), Ressource)) return "";
    const TypeRessource R = TableRessources.Ligne();
    TypeChangementPeriodeRessource T{};
    T.SemainesAjout = SemainesDeModification(Tirage, C.Semaines, 60);
    T.SemainesRetrait = SemainesDeModification(Tirage, C.Semaines, 40);
    T.CreerRelation = Tirage.Chance(70) ? static_cast<uint8_t>(1 + Tirage.Entier(255)) : 0;
    T.ForcerAjout = Tirage.Chance(50) ? 1 : 0;
    T.ForcerRetrait = Tirage.Chance(30) ? 1 : 0;
    TypeEnsembleTrie Demandes, NonModifies;
    EnsembleInitialiser(Demandes);
    EnsembleInitialiser(NonModifies);
    EnsembleAjouter(Cours, Demandes);
    const bool Liste = Tirage.Chance(25);
    for (int32_t Autres = Liste ? Tirage.Entier(3) : 0; Autres > 0; --Autres)
      if (const uint32_t Autre = CoursAuHasard(Tirage); Autre != 0) EnsembleAjouter(Autre, Demandes);
    const std::vector<uint8_t> Donnees = EncoderChangementPeriode(T, Demandes, NonModifies);
    std::string Noms;
    for (int32_t i = 0; i < Demandes.Nombre; ++i) Noms += (i ? "," : "") + std::to_string(Demandes.Elements[i]);
    EnsembleLiberer(Demandes);
    EnsembleLiberer(NonModifies);
    const uint32_t Code = Liste ? CM_CHANGER_PERIODE_LISTE_COURS : CM_CHANGER_PERIODE_COURS_COURANT;
    FJournal += "  resource " + std::to_string(Ressource) + " (kind " + std::to_string(R.Genre) + ", " +
                std::to_string(R.NombreSalles) + " rooms) in course" + (Liste ? "s " : " ") + Noms + " (kind " +
                std::to_string(C.GenreCours) + ", state " + std::to_string(C.Etat) +
                (C.Flottant ? ", floating" : "") + ", weeks " + TexteSemaines(C.Semaines) + ", placed " +
                TexteSemaines(C.SemainesPlacees) + " at " + std::to_string(C.Place) + "): +" +
                TexteSemaines(T.SemainesAjout) + " -" + TexteSemaines(T.SemainesRetrait) +
                (T.CreerRelation ? ", create" : "") + (T.ForcerAjout ? ", force adding" : "") +
                (T.ForcerRetrait ? ", force withdrawing" : "");
    const TypeLignes Avant = ToutesLesLignes();
    Serveur.Ordres.clear();
    Serveur.DiffusionsRecues.clear();
    Serveur.Reponses.clear();
    const bool Fait = ExecuterCommandeModification(Code, static_cast<uint32_t>(R.Ident),
                                                   static_cast<uint32_t>(Donnees.size()), Donnees.data());
    if (Serveur.Reponses.size() != 1) return "answered " + std::to_string(Serveur.Reponses.size()) + " times";
    const std::vector<uint8_t>& Reponse = Serveur.Reponses[0].Donnees;
    TLecteurRequete Lecteur(Reponse.data(), static_cast<uint32_t>(Reponse.size()));
    TContexteChangementPeriode Lu;
    if (!DecoderChangementPeriode(Lecteur, Lu)) return "an answer that does not read";
    const int32_t Compte = Lu.Enregistrement.NombreCoursModifies;
    const int32_t Statut = Serveur.Reponses[0].Statut;
    FJournal += ": " + std::to_string(Statut) + ", " + std::to_string(Compte) + " changed\n";
    if (Compte < 0) return "a count of " + std::to_string(Compte);
    if (!Liste && (Fait != (Compte != 0) || Statut != (Compte != 0 ? 1 : 0)))
      return "the status does not say the count";
    if (Liste && (!Fait || Statut != 1)) return "a list not answered True";
    if (ProfondeurCommandes() != 0) return "a command left on the stack";
    return Controler(Compte != 0 ? 1 : 0, Avant);
  }

  // An unplaced simple course of fixed weeks placed on all its weeks at a place the grid shows
  // free, then unplaced, gives every row back but its own marks, failure code, stamp and evaluation.
  std::string PoserPuisRetirer(TTirage& Tirage) {
    std::vector<uint32_t> Candidats;
    for (const uint32_t N : TableCours.Tous()) {
      if (!XiAllerA(TableCours.Magasin(), N)) continue;
      const TypeCours& L = TableCours.Ligne();
      if (L.GenreCours == GC_Simple && L.Flottant == 0 && !EstEtatPlace(L.Etat) && !L.Semaines.EstVide())
        Candidats.push_back(N);
    }
    if (Candidats.empty()) return "";
    const uint32_t Cours =
        Candidats[static_cast<size_t>(Tirage.Entier(static_cast<int32_t>(Candidats.size())))];
    XiAllerA(TableCours.Magasin(), Cours);
    CalculerValeursPlacesCoursCourant(false, true, false, false, DomaineToutesSemaines);
    if (!ValPlaces) return "no grid";
    const TypeCours C = TableCours.Ligne();
    const Domaine S = C.Semaines & DomaineToutesSemaines;
    int32_t Place = -1;
    const int32_t Debut = Tirage.Entier(NombrePlaces);
    for (int32_t i = 0; i < NombrePlaces && Place < 0; ++i) {
      const int32_t P = (Debut + i) % NombrePlaces;
      if (P % NombrePlacesParJour + C.Duree <= NombrePlacesParJour &&
          !Rencontre(ValPlaces->DomaineOccupe(P), S))
        Place = P;
    }
    if (Place < 0) return "";
    FJournal += "  place course " + std::to_string(Cours) + " (" + std::to_string(C.Duree) + " places, " +
                std::to_string(C.NombreSemaines) + " of " + TexteSemaines(C.Semaines) + ", state " +
                std::to_string(C.Etat) + ") at the free place " + std::to_string(Place) + " on all its weeks";
    const TypeLignes Avant = ToutesLesLignes();
    Serveur.Ordres.clear();
    Serveur.DiffusionsRecues.clear();
    XiAllerA(TableCours.Magasin(), Cours);
    const int32_t Pose = PoserCoursCourant(0, EC_Pose, 0, Place, S, false, nullptr, false);
    FJournal += ": " + std::to_string(Pose) + ", then unplace it";
    if (Pose != 1) return "a free place refused";
    if (std::string E = Controler(Pose, Avant); !E.empty()) return E;
    Serveur.Ordres.clear();
    Serveur.DiffusionsRecues.clear();
    XiAllerA(TableCours.Magasin(), Cours);
    const int32_t Retire = PoserCoursCourant(0, C.Etat, 1, PlaceNonPlacee, S, false, nullptr, false);
    FJournal += ": " + std::to_string(Retire) + "\n";
    if (Retire != 1) return "the unplacing refused";
    if (std::string E = Controler(Retire, Avant); !E.empty()) return E;
    TypeLignes Apres = ToutesLesLignes();
    TypeLignes AvantSansCours = Avant;
    for (TypeLignes* Lignes : {&AvantSansCours, &Apres}) {
      auto Ligne = Lignes->find({NumeroTableCours(), Cours});
      if (Ligne == Lignes->end()) continue;
      TypeCours L;
      std::memcpy(&L, Ligne->second.data(), sizeof L);
      L.Indicateurs = 0;
      L.CodeEchec = 0;
      std::memset(L.ModifiePar, 0, sizeof L.ModifiePar);
      L.ModifieLe = 0;
      L.CommandeModification = 0;
      Ligne->second = SansEvaluation(std::string(reinterpret_cast<const char*>(&L), sizeof L));
    }
    if (std::string E = DifferenceLignes(AvantSansCours, Apres, true); !E.empty()) return "not undone: " + E;
    return "";
  }

  essai_tables::TServeurEssai Serveur;
  TMoteurPlacement Moteur;

 private:
  struct TypeFichier {
    uintmax_t Taille = 0;
    fs::file_time_type Date;  // of the last change
    fs::file_time_type Lu;    // when Octets were read
    std::string Octets;
  };
  std::string FJournal;
  std::map<std::string, TypeFichier> FFichiers;
  IServeurDonnees* FServeurAvant = nullptr;
  IPlacementCours* FMoteurAvant = nullptr;
  bool FInteractifAvant = false;
  Domaine FDomaineAvant;
  TypeBlocVerification FBlocAvant;
  std::string FDossierBases, FDossierMemoire;
};

// The suite's seeds in blocks of a few, one test each: a test's time stays that of a few seeds on
// any machine, however many seeds the suite holds.
constexpr uint64_t GrainesParBloc = 10;
static_assert(NombreGraines % GrainesParBloc == 0);

class TEssaiPlacementAleatoireBloc : public TEssaiPlacementAleatoire, public testing::WithParamInterface<uint64_t> {};

TEST_P(TEssaiPlacementAleatoireBloc, ChaqueOperationTientLesInvariants) {
  const uint64_t Premiere = GetParam() * GrainesParBloc + 1;
  for (uint64_t Graine = Premiere; Graine < Premiere + GrainesParBloc; ++Graine) ASSERT_EQ(Derouler(Graine), "");
}

INSTANTIATE_TEST_SUITE_P(Graines, TEssaiPlacementAleatoireBloc,
                         testing::Range<uint64_t>(0, NombreGraines / GrainesParBloc),
                         [](const testing::TestParamInfo<uint64_t>& Bloc) {
                           return std::to_string(Bloc.param * GrainesParBloc + 1) + "a" +
                                  std::to_string((Bloc.param + 1) * GrainesParBloc);
                         });

// The seeds the environment names, none otherwise (the test is then skipped): KY_GRAINE=<seed> replays
// one, KY_GRAINES=<first>-<last> sweeps a range (`make balayage-placement`).
std::vector<uint64_t> GrainesDemandees() {
  if (const char* G = std::getenv("KY_GRAINE"); G && *G) return {std::strtoull(G, nullptr, 10)};
  std::vector<uint64_t> Toutes;
  if (const char* G = std::getenv("KY_GRAINES"); G && *G) {
    char* Fin = nullptr;
    const uint64_t Premiere = std::strtoull(G, &Fin, 10);
    const uint64_t Derniere = *Fin == '-' ? std::strtoull(Fin + 1, nullptr, 10) : Premiere;
    for (uint64_t Graine = Premiere; Graine <= Derniere; ++Graine) Toutes.push_back(Graine);
  }
  return Toutes;
}

TEST_F(TEssaiPlacementAleatoire, LesGrainesDemandeesTiennentLesInvariants) {
  const std::vector<uint64_t> Graines = GrainesDemandees();
  if (Graines.empty()) GTEST_SKIP() << "KY_GRAINE or KY_GRAINES names the seeds";
  for (const uint64_t Graine : Graines) ASSERT_EQ(Derouler(Graine), "");
}

// A placement that evicts before it knows it may (the test hook) leaves changes behind a refusal:
// the checks find it within the seeds the release run takes.
TEST_F(TEssaiPlacementAleatoire, UneEvictionNonControleeEstTrouvee) {
  struct TRetour {
    ~TRetour() { EssaiEvictionSansControle = false; }
  } Retour;
  EssaiEvictionSansControle = true;
  std::string Echec;
  for (uint64_t Graine = 1; Graine <= GrainesEnRelease && Echec.empty(); ++Graine) Echec = Derouler(Graine);
  EXPECT_NE(Echec.find("refused, yet"), std::string::npos) << Echec;
}

}  // namespace essai_PlacementAleatoire
