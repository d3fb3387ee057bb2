// Random placings, moves, unplacings and changes of placed weeks sent through the dispatcher on the
// realistic base, as clients send them, each followed by two checks:
// - the independent checker finds no resource held twice at one place and week, and no course running
//   past its day;
// - no week is lost: every course family (a simple course, or a split parent with its pieces) keeps
//   its weeks, the number of weeks it wants and, for each resource, the weeks its rows hold between
//   them; only a change of weeks that adds or removes weeks (not one that moves them) may change the
//   family it names.
// A placing answered as done leaves the course (or one of its pieces) at the place asked; one refused
// changed nothing and broadcast nothing.
// Each seed is one test on a base of its own; KY_OPERATIONS sets the operations per seed (make
// balayage-deplacements runs a thousand), KY_GRAINE replays one seed in place of each test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/placement/ModificationPeriode.h"
#include "model/placement/MoteurPlacement.h"
#include "model/placement/PlacementCours.h"
#include "model/resources/DomaineCourant.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsParenteCours.h"
#include "tests/generateur/BaseUniteEssai.h"
#include "tests/generateur/TirageEssai.h"
#include "tests/model/ServeurEssai.h"
#include "tools/generateur/ControlePlacement.h"

namespace essai_DeplacementsAleatoires {

using Domaine = TypeDomaineHebdomadaire;

constexpr int32_t OperationsParDefaut = 25;

using essai_tirage::TexteSemaines;
// Each seed's draws, apart from the other randomized tests'.
struct TTirage : essai_tirage::TTirage {
  explicit TTirage(uint64_t Graine) : essai_tirage::TTirage(Graine, 0x2545F4914F6CDD1Dull) {}
};

void Ajouter(std::vector<uint8_t>& Octets, const void* Debut, size_t Taille) {
  const auto* P = static_cast<const uint8_t*>(Debut);
  Octets.insert(Octets.end(), P, P + Taille);
}

// What a family holds: its weeks, the number it wants, and per resource identifier the weeks of its rows.
struct TypeFamille {
  Domaine Semaines;
  int32_t Nombre = 0;
  std::map<int32_t, Domaine> Rangees;
  bool operator==(const TypeFamille&) const = default;
};
using TypeFamilles = std::map<int32_t, TypeFamille>;  // by the family's root course identifier

class TEssaiDeplacementsAleatoires : public essai_generateur::TEssaiBaseUnite,
                                     public testing::WithParamInterface<uint64_t> {
 protected:
  generateur::TypeTailleBase TailleBase() const override { return generateur::TypeTailleBase::TB_Realiste; }
  void SetUp() override {
    TEssaiBaseUnite::SetUp();
    FServeurAvant = EnregistrerServeurDonnees(&Serveur);
    FMoteurAvant = EnregistrerPlacementCours(&Moteur);
    FInteractifAvant = PlacementInteractif;
    FDomaineAvant = DomaineCourant;
    DomaineCourant = DomaineToutesSemaines;
  }
  void TearDown() override {
    PlacementInteractif = FInteractifAvant;
    DomaineCourant = FDomaineAvant;
    EnregistrerPlacementCours(FMoteurAvant);
    EnregistrerServeurDonnees(FServeurAvant);
    TEssaiBaseUnite::TearDown();
  }

  // The families of the base: a course's root is its parent when it is a piece, else itself.
  static TypeFamilles Familles() {
    TypeFamilles F;
    TRetourPosition Cours(TableCours), Relations(TableRelationsCours), Ressources(TableRessources);
    std::map<uint32_t, int32_t> Racines;  // course record -> root identifier
    for (const uint32_t N : TableCours.Tous()) {
      if (!XiAllerA(TableCours.Magasin(), N)) continue;
      const uint32_t Racine = CoursParent();
      if (Racine == 0 || !XiAllerA(TableCours.Magasin(), Racine)) continue;
      Racines[N] = TableCours.Ligne().Ident;
      if (Racine == N)
        F[TableCours.Ligne().Ident] = {TableCours.Ligne().Semaines, TableCours.Ligne().NombreSemaines, {}};
    }
    for (const uint32_t N : TableRelationsCours.Tous()) {
      if (!XiAllerA(TableRelationsCours.Magasin(), N)) continue;
      const TypeRelationCours L = TableRelationsCours.Ligne();
      const auto R = Racines.find(L.Cours);
      if (R == Racines.end() || !XiAllerA(TableRessources.Magasin(), L.Ressource)) continue;
      Domaine& D = F[R->second].Rangees[TableRessources.Ligne().Ident];
      D = D | L.Semaines;
    }
    return F;
  }
  // The identifier of the root of course record N (0 when none).
  static int32_t RacineDe(uint32_t N) {
    TRetourPosition Retour(TableCours);
    if (!XiAllerA(TableCours.Magasin(), N)) return 0;
    const uint32_t Racine = CoursParent();
    return Racine != 0 && XiAllerA(TableCours.Magasin(), Racine) ? TableCours.Ligne().Ident : 0;
  }
  // Some course of the family of root Ident stands at Place in a placed state.
  static bool FamilleALaPlace(int32_t Ident, int32_t Place) {
    TRetourPosition Retour(TableCours);
    for (const uint32_t N : TableCours.Tous())
      if (XiAllerA(TableCours.Magasin(), N) && EstEtatPlace(TableCours.Ligne().Etat) &&
          TableCours.Ligne().GenreCours != GC_Parent && TableCours.Ligne().Place == Place &&
          RacineDe(N) == Ident)
        return true;
    return false;
  }

  static std::string Conflits() {
    for (const generateur::TypeConflitPlacement& C : generateur::ListerConflits(
             generateur::ConflitsOccupation | 1u << static_cast<int>(generateur::TypeConflit::TC_FinDeJour)))
      return "conflict: " + generateur::DecrireConflit(C);
    return "";
  }
  // The families of Avant against the base now; Sauf is the root a request may change (0: none).
  static std::string Pertes(const TypeFamilles& Avant, int32_t Sauf) {
    const TypeFamilles Apres = Familles();
    for (const auto& [Ident, F] : Avant) {
      if (Ident == Sauf) continue;
      const auto A = Apres.find(Ident);
      if (A == Apres.end()) return "course " + std::to_string(Ident) + " gone";
      if (A->second.Semaines != F.Semaines)
        return "course " + std::to_string(Ident) + " had weeks " + TexteSemaines(F.Semaines) + ", now " +
               TexteSemaines(A->second.Semaines);
      if (A->second.Nombre != F.Nombre)
        return "course " + std::to_string(Ident) + " wanted " + std::to_string(F.Nombre) + " weeks, now " +
               std::to_string(A->second.Nombre);
      if (A->second.Rangees != F.Rangees) {
        for (const auto& [R, S] : F.Rangees) {
          const auto B = A->second.Rangees.find(R);
          const Domaine Maintenant = B == A->second.Rangees.end() ? Domaine{} : B->second;
          if (Maintenant != S)
            return "resource " + std::to_string(R) + " in course " + std::to_string(Ident) + " had " +
                   TexteSemaines(S) + ", now " + TexteSemaines(Maintenant);
        }
        return "course " + std::to_string(Ident) + " gained a resource";
      }
    }
    if (Apres.size() != Avant.size()) return "a course appeared";
    return "";
  }

  uint32_t CoursAuHasard(TTirage& Tirage) {
    const std::vector<uint32_t> Tous = TableCours.Tous();
    return Tous.empty() ? 0 : Tous[static_cast<size_t>(Tirage.Entier(static_cast<int32_t>(Tous.size())))];
  }
  static Domaine SemainesAuHasard(TTirage& Tirage) {
    const int32_t A = 1 + Tirage.Entier(52), B = 1 + Tirage.Entier(52);
    return Domaine::Semaines(std::min(A, B), std::max(A, B));
  }
  bool Executer(uint32_t Code, uint32_t Valeur, const std::vector<uint8_t>& Donnees) {
    Serveur.Ordres.clear();
    Serveur.Reponses.clear();
    return ExecuterCommandeModification(Code, Valeur, static_cast<uint32_t>(Donnees.size()), Donnees.data());
  }

  // A placing or a move (0x80190213) of a course drawn at random; "" when its checks hold.
  std::string Placer(TTirage& Tirage, uint32_t Cours) {
    CalculerValeursPlacesCoursCourant(false, true, false, false, DomaineToutesSemaines);
    XiAllerA(TableCours.Magasin(), Cours);
    const TypeCours C = TableCours.Ligne();
    int32_t Place = Tirage.Entier(NombrePlaces);
    if (C.PlaceProposee >= 0 && C.PlaceProposee < NombrePlaces && Tirage.Chance(50)) Place = C.PlaceProposee;
    static constexpr uint8_t Etats[] = {EC_Pose, EC_Pose, EC_Pose, EC_Impose, EC_TjsPose};
    const uint8_t Etat = Etats[Tirage.Entier(5)];
    const int32_t Choix = Tirage.Entier(3);
    const Domaine S = Choix == 0 ? C.Semaines : Choix == 1 ? DomaineToutesSemaines : SemainesAuHasard(Tirage);
    const bool SansControle = Tirage.Chance(20), AvecDiagnostic = Tirage.Chance(30);
    std::vector<uint8_t> D;
    Ajouter(D, &Place, 4);
    D.push_back(Etat);
    Ajouter(D, S.Octets, 7);
    Ajouter(D, DomaineToutesSemaines.Octets, 7);
    D.push_back(0);
    D.push_back(SansControle ? 1 : 0);
    D.push_back(AvecDiagnostic ? 1 : 0);
    FJournal += "  place " + std::to_string(C.Ident) + " (kind " + std::to_string(C.GenreCours) + ", state " +
                std::to_string(C.Etat) + ", at " + std::to_string(C.Place) + ", " +
                std::to_string(C.NombreSemaines) + " of " + TexteSemaines(C.Semaines) + ") in state " +
                std::to_string(Etat) + " at " + std::to_string(Place) + " on " + TexteSemaines(S) +
                (SansControle ? ", unchecked" : "");
    const TypeFamilles Avant = Familles();
    const int32_t Racine = RacineDe(Cours);
    const bool Fait = Executer(0x80190213, static_cast<uint32_t>(C.Ident), D);
    FJournal += Fait ? ": 1\n" : ": 0\n";
    if (!Fait && !Serveur.Ordres.empty()) return "refused, yet rows broadcast";
    if (Fait && !FamilleALaPlace(Racine, Place))
      return "answered done, yet nothing of it stands at the place";
    return Pertes(Avant, 0);
  }

  // An unplacing (0x80190280) of a course drawn at random, its protected states drawn.
  std::string Retirer(TTirage& Tirage) {
    const TypeCours C = TableCours.Ligne();
    const uint8_t Proteges = static_cast<uint8_t>(Tirage.Entier(64));
    const Domaine S = Tirage.Chance(70) ? DomaineToutesSemaines : SemainesAuHasard(Tirage);
    std::vector<uint8_t> D{0, Proteges};
    Ajouter(D, S.Octets, 7);
    FJournal += "  unplace " + std::to_string(C.Ident) + " (kind " + std::to_string(C.GenreCours) +
                ", state " + std::to_string(C.Etat) + ") on " + TexteSemaines(S) + ", protected " +
                std::to_string(Proteges);
    const TypeFamilles Avant = Familles();
    FJournal += Executer(0x80190280, static_cast<uint32_t>(C.Ident), D) ? ": 1\n" : ": 0\n";
    return Pertes(Avant, 0);
  }

  // A change of placed weeks (0x801C0200): a move (the same weeks removed and added, to a place drawn),
  // an addition or a withdrawal.
  std::string ChangerSemaines(TTirage& Tirage, uint32_t Cours) {
    const TypeCours C = TableCours.Ligne();
    TypeModificationPeriodeCours P{};
    const int32_t Genre = Tirage.Entier(3);
    if (Genre == 0) {
      const Domaine Deplacees =
          Tirage.Chance(60) ? C.SemainesPlacees : C.SemainesPlacees & SemainesAuHasard(Tirage);
      P.SemainesPlaceesRetirees = P.SemainesPlaceesAjoutees = Deplacees;
    } else if (Genre == 1) {
      P.SemainesPlaceesAjoutees = SemainesAuHasard(Tirage) - C.SemainesPlacees;
    } else {
      P.SemainesPlaceesRetirees = C.SemainesPlacees & SemainesAuHasard(Tirage);
    }
    P.RetirerDesRessources = Tirage.Chance(70) ? 1 : 0;
    P.EtatsModifiables = Tirage.Chance(50) ? 0x26 : 0xFF;
    P.PlaceCible = Tirage.Chance(70) ? Tirage.Entier(NombrePlaces) : PlaceNonPlacee;
    TypeEnsembleTrie Demandes, NonModifies;
    EnsembleInitialiser(Demandes);
    EnsembleInitialiser(NonModifies);
    EnsembleAjouter(Cours, Demandes);
    const std::vector<uint8_t> D = EncoderModificationPeriode(P, Demandes, NonModifies);
    EnsembleLiberer(Demandes);
    EnsembleLiberer(NonModifies);
    static const char* const Genres[] = {"move", "add", "withdraw"};
    FJournal += "  " + std::string(Genres[Genre]) + " placed weeks of " + std::to_string(C.Ident) +
                " (kind " + std::to_string(C.GenreCours) + ", state " + std::to_string(C.Etat) +
                (C.Flottant ? ", floating" : "") + ", " + std::to_string(C.NombreSemaines) + " of " +
                TexteSemaines(C.Semaines) + ", placed " + TexteSemaines(C.SemainesPlacees) + " at " +
                std::to_string(C.Place) + "): +" + TexteSemaines(P.SemainesPlaceesAjoutees) + " -" +
                TexteSemaines(P.SemainesPlaceesRetirees) + " to " + std::to_string(P.PlaceCible);
    const TypeFamilles Avant = Familles();
    const int32_t Racine = RacineDe(Cours);
    if (!Executer(CM_MODIFIER_PERIODE_COURS, 0, D)) return "the request refused";
    FJournal += Serveur.Reponses.empty() ? ": nothing asked\n"
                                         : ": " + std::to_string(Serveur.Reponses[0].Statut) + "\n";
    return Pertes(Avant, Genre == 0 ? 0 : Racine);
  }

  // The operations of Graine; "" when every check held, else the operations up to the failure.
  std::string Derouler(uint64_t Graine, int32_t Operations) {
    FJournal = "seed " + std::to_string(Graine) + " (KY_GRAINE=" + std::to_string(Graine) + "):\n";
    if (std::string E = Conflits(); !E.empty()) return FJournal + "the base as made: " + E;
    TTirage Tirage(Graine);
    for (int32_t Operation = 0; Operation < Operations; ++Operation) {
      const uint32_t Cours = CoursAuHasard(Tirage);
      if (Cours == 0 || !XiAllerA(TableCours.Magasin(), Cours)) continue;
      const int32_t Genre = Tirage.Entier(10);
      std::string Erreur = Genre < 5   ? Placer(Tirage, Cours)
                           : Genre < 7 ? Retirer(Tirage)
                                       : ChangerSemaines(Tirage, Cours);
      if (Erreur.empty()) Erreur = Conflits();
      if (!Erreur.empty()) return FJournal + "  -> " + Erreur;
      if (ProfondeurCommandes() != 0) return FJournal + "  -> a command left on the stack";
    }
    return "";
  }

  essai_tables::TServeurEssai Serveur;
  TMoteurPlacement Moteur;

 private:
  std::string FJournal;
  IServeurDonnees* FServeurAvant = nullptr;
  IPlacementCours* FMoteurAvant = nullptr;
  bool FInteractifAvant = false;
  Domaine FDomaineAvant;
};

int32_t OperationsDemandees() {
  const char* N = std::getenv("KY_OPERATIONS");
  return N && *N ? std::max(1, std::atoi(N)) : OperationsParDefaut;
}

TEST_P(TEssaiDeplacementsAleatoires, RienNeSePerdNiNeSeChevauche) {
  const char* G = std::getenv("KY_GRAINE");
  const uint64_t Graine = G && *G ? std::strtoull(G, nullptr, 10) : GetParam();
  EXPECT_EQ(Derouler(Graine, OperationsDemandees()), "");
}

INSTANTIATE_TEST_SUITE_P(Graines, TEssaiDeplacementsAleatoires, testing::Values(1, 2, 3));

}  // namespace essai_DeplacementsAleatoires
