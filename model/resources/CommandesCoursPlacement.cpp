// The placement commands of the courses: placing on a place, unplacing, the duration and how far it
// may grow, the state changes and the parent's state folded from its pieces.
//
// The placing itself is the placement engine's (model/placement/ServicePlacement.h); these commands
// check the place first and keep the courses, their resources and the pieces of split courses
// consistent around it. A place is checked on the values per place, or on the diagnostics when a
// diagnosed check is asked and diagnostics are on: with none on, nothing reports to them and every
// place would look free. A placing the engine refuses answers False: the client would otherwise take
// it as done.
#include <algorithm>
#include <string>
#include <vector>

#include "model/placement/Contraintes.h"
#include "model/placement/Diagnostics.h"
#include "model/placement/PlacementCours.h"
#include "model/placement/ServicePlacement.h"
#include "model/resources/CommandesCoursChamps.h"
#include "model/resources/Cours.h"
#include "model/resources/DomaineCourant.h"
#include "model/resources/FractionnementCours.h"
#include "model/resources/PlacementCours.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/ValeursPlaces.h"
#include "model/tables/Voisinage.h"

namespace {

constexpr CodeCommandeModification CodePlacer = 0x80190213, CodeDeplacerHorsGrille = 0x80190280,
                                   CodeDeplacerListeHorsGrille = 0x80190281, CodeDuree = 0x80190211,
                                   CodeDureeListe = 0x80190212, CodeRattraper = 0x80190405;
// The defects that make a place no possible start of a course in the diagnostics.
constexpr uint32_t MasqueDefautsDebut = 0x1E;
// The weeks the diagnostics say spoiled are filtered on the course's potential weeks.
constexpr int32_t FiltreSemainesPotentielles = 3;

bool Bit(uint32_t Ensemble, uint8_t n) { return n < 32 && (Ensemble >> n & 1) != 0; }

// The diagnostics can be asked about a place: they exist and something reports to them.
bool DiagnosticsUtilisables() { return Diagnostics != nullptr && DiagnosticsPlacesActifs() != nullptr; }

// Some of Semaines is taken at Place in the values per place (a place the values do not hold is
// taken).
bool PlaceOccupee(int32_t Place, const TypeDomaineHebdomadaire& Semaines) {
  if (!ValPlaces || Place < 0 || Place >= ValPlaces->NombrePlaces()) return true;
  return !(ValPlaces->DomaineOccupe(Place) & Semaines).EstVide();
}

// Place is free for the weeks of Semaines, by the diagnostics or by the values per place.
bool PlaceLibre(int32_t Place, const TypeDomaineHebdomadaire& Semaines, bool AvecDiagnostic) {
  if (AvecDiagnostic && DiagnosticsUtilisables()) {
    if (Place < 0 || Place >= Diagnostics->NombreEntrees()) return false;
    TypeDomaineHebdomadaire Feries, Autres;
    Diagnostics->SemainesEnDefaut(Place, FiltreSemainesPotentielles, Feries);
    Diagnostics->SemainesEnDefautBis(Place, FiltreSemainesPotentielles, Autres);
    return ((Feries | Autres) & Semaines).EstVide();
  }
  return !PlaceOccupee(Place, Semaines);
}

// ---- States ----------------------------------------------------------------------------------------

enum class TypeApres : uint8_t { Compacter, RecalculerParent };

struct TypeChangementEtat {
  CodeCommandeModification Code, CodeListe;
  uint32_t Depuis;  // bit n: state n may change
  uint8_t Nouvel;
  TypeApres Apres, ApresListe;
  uint32_t ListeSaute;  // bit n: the list form passes by a course in state n
};

constexpr uint32_t Etats(std::initializer_list<uint8_t> L) {
  uint32_t R = 0;
  for (const uint8_t E : L) R |= 1u << E;
  return R;
}
constexpr uint32_t TousEtats = Etats({0, 1, 2, 3, 4, 5});

constexpr TypeChangementEtat Verrouiller{0x80190282, 0x80190283, Etats({2, 5}), EC_Impose,
                                         TypeApres::Compacter, TypeApres::RecalculerParent, Etats({1})};
constexpr TypeChangementEtat Deverrouiller{0x80190284, 0x80190285, Etats({1, 5}), EC_Pose,
                                           TypeApres::RecalculerParent, TypeApres::RecalculerParent,
                                           TousEtats & ~Etats({1, 5})};
constexpr TypeChangementEtat VerrouillerSouplement{0x8019028A, 0x8019028B, Etats({1, 2}), EC_TjsPose,
                                                   TypeApres::Compacter, TypeApres::RecalculerParent, Etats({5})};
constexpr TypeChangementEtat RendreNonPlacable{0x80190288, 0x80190289, Etats({0, 3}), EC_NonPlacable,
                                               TypeApres::Compacter, TypeApres::Compacter, 0};
constexpr TypeChangementEtat RendrePlacable{0x80190286, 0x80190287, Etats({4}), EC_APoser, TypeApres::Compacter,
                                            TypeApres::Compacter, 0};

// Not placeable is said of a whole split course: every piece of the current course's family is in
// that state or among Cibles in a from-state. The table stays where it was.
bool FamilleToutEntiereNonPlacable(const TypeChangementEtat& T, const std::vector<uint32_t>& Cibles) {
  if (CoursCourant().GenreCours == GC_Simple) return true;
  TRetourPosition Garde(TableCours);
  const uint32_t Parent = CoursParent();
  if (Parent == 0 || !XiAllerA(TableCours.Magasin(), Parent) || CoursCourant().GenreCours != GC_Parent)
    return true;
  for (const uint32_t K : PiecesCoursCourant()) {
    if (!XiAllerA(TableCours.Magasin(), K) || CoursCourant().Etat == T.Nouvel) continue;
    if (!Bit(T.Depuis, CoursCourant().Etat) || std::find(Cibles.begin(), Cibles.end(), K) == Cibles.end())
      return false;
  }
  return true;
}

// The new state on the current course, or on each piece of a parent, where it is in a from-state.
// Answers whether one changed; the "after" step follows.
bool ChangerEtatCoursCourant(const TypeChangementEtat& T, TypeApres Apres) {
  std::vector<uint32_t> Cibles{TableCours.NumeroCourant()};
  if (CoursCourant().GenreCours == GC_Parent) Cibles = PiecesCoursCourant();
  const uint32_t Depart = TableCours.NumeroCourant();
  if (T.Nouvel == EC_NonPlacable && !FamilleToutEntiereNonPlacable(T, Cibles)) return false;
  bool Change = false;
  for (const uint32_t C : Cibles) {
    if (!XiAllerA(TableCours.Magasin(), C) || !Bit(T.Depuis, CoursCourant().Etat)) continue;
    CoursCourant().Etat = T.Nouvel;
    if (EcrireCoursCourant()) {
      MarquerBaseModifiee();
      Change = true;
    }
  }
  XiAllerA(TableCours.Magasin(), Depart);
  if (Apres == TypeApres::Compacter)
    CompacterCoursCourant(false, false);
  else
    RecalculerEtatParent();
  return Change;
}

bool ChangerEtat(const TypeChangementEtat& T) {
  if (!CoursCourantModifiable()) return false;
  TCommandeEmpilee Commande(T.Code);
  return ChangerEtatCoursCourant(T, T.Apres);
}

bool ChangerEtatListe(const TypeChangementEtat& T, TypeEnsembleTrie& Liste) {
  TCommandeEmpilee Commande(T.CodeListe);
  const std::vector<uint32_t> Cours(Liste.Elements, Liste.Elements + Liste.Nombre);
  EnsembleVider(Liste);
  for (const uint32_t N : Cours) {
    if (!XiAllerA(TableCours.Magasin(), N) || Bit(T.ListeSaute, CoursCourant().Etat) ||
        !CoursCourantModifiable())
      continue;
    if (ChangerEtatCoursCourant(T, T.ApresListe) && XiAllerA(TableCours.Magasin(), N)) EnsembleAjouter(N, Liste);
  }
  RepondreEnsembleCours(T.CodeListe, Liste);
  return true;
}

// ---- Unplacing -------------------------------------------------------------------------------------

bool HorsGrille(uint8_t Proteges) {
  TCommandeEmpilee Commande(CodeDeplacerHorsGrille);
  bool Resultat = false;
  if (CoursCourant().GenreCours == GC_Parent) {
    {
      TTraitementCours Traitement;
      const uint32_t Parent = TableCours.NumeroCourant();
      for (const uint32_t Piece : PiecesCoursCourant())
        if (XiAllerA(TableCours.Magasin(), Piece) && HorsGrille(Proteges)) Resultat = true;
      XiAllerA(TableCours.Magasin(), Parent);
    }
    CompacterCoursCourant(false, false);
    return Resultat;
  }
  const uint8_t Etat = CoursCourant().Etat;
  if (Etat == EC_APoser || Etat == EC_NonPlacable) return false;
  if ((Etat == EC_Impose || Etat == EC_TjsPose) && Bit(Proteges, Etat)) return false;
  const uint32_t Cours = TableCours.NumeroCourant();
  if (XiAllerA(TableCours.Magasin(), Cours) &&
      (!(DomaineCourant & CoursCourant().SemainesPlacees).EstVide() || CoursCourant().Etat == EC_Echec)) {
    ActualiserRessourcesDuCoursPlace(1, {}, false);
    PoserCoursCourant(0, EC_APoser, CoursCourant().TriSecondaire, PlaceNonPlacee, DomaineCourant, false,
                      nullptr, false);
    Resultat = true;
  }
  MarquerBaseModifiee();
  RepondreCoursCourant(CodeDeplacerHorsGrille, Resultat);
  return Resultat;
}

// ---- Duration --------------------------------------------------------------------------------------

// The change of duration covers every week of the current course.
bool CouvreToutesSemaines(const TypeDomaineHebdomadaire& D) {
  const TypeCours& C = CoursCourant();
  if (C.GenreCours == GC_Piece) return true;
  if (C.GenreCours == GC_Simple && EstEtatNonPlace(C.Etat))
    return C.ModeSemaines != 2 && (C.Semaines - D).EstVide();
  if (EstEtatPlace(C.Etat)) return (C.SemainesPlacees - D).EstVide();
  return false;
}

bool AppliquerDuree(int32_t Duree, int32_t Decalage) {
  TypeCours& C = CoursCourant();
  if (C.Place < PlaceNonPlacee) C.Place = std::clamp(C.Place + Decalage, 0, PlaceNonPlacee - 1);
  C.Duree = Duree;
  if (!EcrireCoursCourant()) return false;
  ActualiserRessourcesDuCoursPlace(1, {}, false);
  return true;
}

bool Duree(int32_t NouvelleDuree, bool AuDebut, bool ControleDiagnostic) {
  if (TableCours.NumeroCourant() == 0 || !DroitsRequete().PeutModifierCours() || NouvelleDuree == 0) return false;
  const TypeDomaineHebdomadaire D = DomaineCourant;
  {
    const TypeCours& C = CoursCourant();
    const bool SurSemaines = C.GenreCours != GC_Parent && EstEtatNonPlace(C.Etat);
    if (((SurSemaines ? C.Semaines : C.SemainesPlacees) & D).EstVide()) return false;
  }
  const uint8_t Controle = ControleModificationDuree(TableCours.NumeroCourant(), NouvelleDuree, AuDebut,
                                                     ControleDiagnostic);
  if (Controle != ControleDureePartielle && Controle != ControleDureeComplete) return false;
  TCommandeEmpilee Commande(CodeDuree);
  const TypeCours& C = CoursCourant();
  const int32_t Decalage = AuDebut ? C.Duree - NouvelleDuree : 0;
  bool Fractionnable;
  if (C.GenreCours == GC_Piece)
    Fractionnable = true;
  else if (C.GenreCours == GC_Simple && EstEtatNonPlace(C.Etat))
    Fractionnable = !(C.Semaines - D).EstVide();
  else
    Fractionnable = !(C.SemainesPlacees - D).EstVide();
  bool Succes = true;
  if (Fractionnable) {
    if (!(C.Flottant != 0 && C.Place == PlaceNonPlacee)) {
      const uint32_t Avant = TableCours.NumeroCourant();
      TypeResultatFractionnement R{};
      if (!FractionnerCoursCourantSurDomaine(D, TMethodesDomaine::NombreSemaines(D), R) || R[0] == 0 ||
          !XiAllerA(TableCours.Magasin(), R[0]))
        XiAllerA(TableCours.Magasin(), Avant);
    }
    Succes = TableCours.NumeroCourant() != 0 && AppliquerDuree(NouvelleDuree, Decalage);
  } else if (C.GenreCours == GC_Parent) {
    const uint32_t Parent = TableCours.NumeroCourant();
    std::vector<uint32_t> Cours{Parent};
    for (const uint32_t P : PiecesCoursCourant()) Cours.push_back(P);
    for (const uint32_t N : Cours)
      Succes = XiAllerA(TableCours.Magasin(), N) && AppliquerDuree(NouvelleDuree, Decalage) && Succes;
    XiAllerA(TableCours.Magasin(), Parent);
  } else {
    Succes = AppliquerDuree(NouvelleDuree, Decalage);
  }
  if (Succes) {
    CompacterCoursCourant(false, false);
    MarquerBaseModifiee();
  }
  RepondreCoursCourant(CodeDuree, Succes);
  return Succes;
}

// A place is a possible start of the course in the weeks X.
bool DebutPossible(int32_t Place, const TypeDomaineHebdomadaire& X, bool SansDiagnostic) {
  if (!SansDiagnostic && DiagnosticsUtilisables()) {
    if (Place < 0 || Place >= Diagnostics->NombreEntrees()) return false;
    return (Diagnostics->RaisonsEnDefaut(Place, X) & MasqueDefautsDebut) == 0;
  }
  return !PlaceOccupee(Place, X);
}

// Fresh values per place (and diagnostics) for the time of a computation, the former put back.
class TValPlacesPretees {
 public:
  TValPlacesPretees() : FPrecedentes(std::move(ValPlaces)) {
    ValPlaces = std::make_unique<TValPlaces>(std::max(NombrePlaces, 1), 2);
    ValPlaces->Vider(0);
  }
  ~TValPlacesPretees() { ValPlaces = std::move(FPrecedentes); }
  TValPlacesPretees(const TValPlacesPretees&) = delete;
  TValPlacesPretees& operator=(const TValPlacesPretees&) = delete;

 private:
  std::unique_ptr<TValPlaces> FPrecedentes;
};

// The reasons of the diagnostics that are unavailabilities (of the course, of a resource).
constexpr uint32_t MasqueIndisponibilites =
    (1u << RaisonContrainteIndispoCours) | (1u << RaisonContrainteIndispoRessource);

// A placing that took other courses off their place or passed over unavailabilities says so: the
// courses taken off, each a line of the modification journal under the unplacing's name, and the
// whole in the server's trace (the journal has no field for an unavailability).
void Signaler(int32_t Ident, int32_t Place, const std::vector<uint32_t>& Evinces, uint32_t Outrepassees) {
  if (Evinces.empty() && Outrepassees == 0) return;
  if (!Evinces.empty()) JournaliserModification(JournalCours, CodeDeplacerHorsGrille, Evinces);
  std::string Ligne = "Placement du cours " + std::to_string(Ident) + " en place " + std::to_string(Place) + " :";
  if (!Evinces.empty()) {
    Ligne += " cours retir\xE9s de leur place";
    TRetourPosition Retour(TableCours);
    for (const uint32_t N : Evinces)
      if (XiAllerA(TableCours.Magasin(), N)) Ligne += " " + std::to_string(TableCours.Ligne().Ident);
    if (Outrepassees != 0) Ligne += ";";
  }
  const bool DuCours = (Outrepassees & (1u << RaisonContrainteIndispoCours)) != 0;
  if (DuCours) Ligne += " indisponibilit\xE9 du cours pass\xE9" "e outre";
  if ((Outrepassees & (1u << RaisonContrainteIndispoRessource)) != 0)
    Ligne += std::string(DuCours ? "," : "") + " indisponibilit\xE9 d'une ressource pass\xE9" "e outre";
  TracerTables(Ligne + ".");
}

}  // namespace

bool PlacerCours(int32_t Place, uint8_t Etat, const TypeDomaineHebdomadaire& Semaines, uint8_t Option,
                 bool SansControle, bool AvecDiagnostic) {
  if (!CoursCourantModifiable() || Etat >= NombreEtatsCours) return false;
  if (SansControle) AvecDiagnostic = true;
  const uint8_t Actuel = CoursCourant().Etat;
  if (Actuel == EC_Impose && EstEtatPlace(Etat)) Etat = EC_Impose;
  if (Actuel == EC_TjsPose && Etat == EC_Pose) Etat = EC_TjsPose;
  TCommandeEmpilee Commande(CodePlacer);
  const uint32_t Cours = TableCours.NumeroCourant();
  if (!XiAllerA(TableCours.Magasin(), Cours)) {
    RepondreCoursCourant(CodePlacer, false);
    return false;
  }
  // A place the grid does not hold, or from which the course runs past its day, is never placed on.
  if (EstEtatPlace(Etat)) {
    const int32_t Duree = std::max(CoursCourant().Duree, 1);
    if (Place < 0 || Place >= NombrePlaces || NombrePlacesParJour <= 0 ||
        Place % NombrePlacesParJour + Duree > NombrePlacesParJour)
      return false;
  } else if (Place != PlaceNonPlacee && (Place < 0 || Place >= NombrePlaces)) {
    return false;
  }
  // The evaluation sets the course's cost in memory only: a refused placement puts it back, so that
  // the row stays the one its file holds; a course placed is written with its new cost.
  const int32_t CoutAvant = CoursCourant().Cout;
  const auto RendreCout = [&] {
    if (XiAllerA(TableCours.Magasin(), Cours) && CoursCourant().Cout != CoutAvant) {
      CoursCourant().Cout = CoutAvant;
      XiModifier(TableCours.Magasin());
    }
  };
  CalculerValeursPlacesCoursCourant(true, true, true, Option != 0, DomaineCourant);
  XiAllerA(TableCours.Magasin(), Cours);
  // The weeks checked are those the placing takes: the weeks asked that the course has, no more of them
  // than it wants.
  TypeDomaineHebdomadaire Voulues = Semaines & CoursCourant().Semaines & DomaineToutesSemaines;
  if (TMethodesDomaine::NombreSemaines(Voulues) > CoursCourant().NombreSemaines)
    Voulues = TMethodesDomaine::PremieresSemaines(Voulues, CoursCourant().NombreSemaines);
  if (EstEtatPlace(Etat) && !SansControle && !PlaceLibre(Place, Voulues, AvecDiagnostic)) {
    RendreCout();
    return false;
  }
  // What a placing without the check passes over besides courses: an imperative unavailability of the
  // course or of one of its resources at the place, as the diagnostics of the values just computed say
  // (filled by that computation, whether or not they are on for the place checks).
  uint32_t Outrepassees = 0;
  if (SansControle && EstEtatPlace(Etat) && Diagnostics && Place < Diagnostics->NombreEntrees())
    Outrepassees = Diagnostics->RaisonsEnDefaut(Place, Voulues) & MasqueIndisponibilites;
  const int32_t Ident = CoursCourant().Ident;
  PlacementInteractif = true;
  PrendreCoursEvinces();
  const bool Pose = PoserCoursCourant(0, Etat, 1, Place, Semaines, Option != 0, nullptr, false) != 0;
  const std::vector<uint32_t> Evinces = PrendreCoursEvinces();
  if (Pose) {
    MarquerBaseModifiee();
    ActualiserRessourcesDuCoursPlace(1, {}, false);
    Signaler(Ident, Place, Evinces, Outrepassees);
  } else {
    RendreCout();
  }
  RepondreCoursCourant(CodePlacer, Pose);
  return Pose;
}

bool DeplacerHorsGrille(uint8_t Proteges) {
  if (!CoursCourantModifiable()) return false;
  return HorsGrille(Proteges);
}

bool DeplacerListeHorsGrille(TypeEnsembleTrie& Liste, uint8_t Proteges) {
  TCommandeEmpilee Commande(CodeDeplacerListeHorsGrille);
  const std::vector<uint32_t> Cours(Liste.Elements, Liste.Elements + Liste.Nombre);
  EnsembleVider(Liste);
  {
    TTraitementCours Traitement;
    for (const uint32_t N : Cours)
      if (XiAllerA(TableCours.Magasin(), N) && CoursCourant().Etat != EC_APoser && CoursCourantModifiable() &&
          HorsGrille(Proteges))
        EnsembleAjouter(N, Liste);
  }
  // The split courses of the set are compacted together; a course of the set that the compaction
  // merged away is answered by its parent.
  TypeEnsembleTrie Parents;
  EnsembleInitialiser(Parents);
  std::vector<std::pair<uint32_t, uint32_t>> Paires;
  for (const uint32_t N : Cours) {
    if (!XiAllerA(TableCours.Magasin(), N) || CoursCourant().GenreCours == GC_Simple) continue;
    EnsembleAjouter(CoursParent(), Parents);
  }
  for (int32_t i = 0; i < Liste.Nombre; ++i) {
    const uint32_t N = Liste.Elements[i];
    Paires.emplace_back(N, XiAllerA(TableCours.Magasin(), N) ? CoursParent() : N);
  }
  if (Parents.Nombre > 0) CompacterCours(Parents);
  EnsembleLiberer(Parents);
  EnsembleVider(Liste);
  for (const auto& [N, Paire] : Paires) {
    if (XiAllerA(TableCours.Magasin(), N))
      EnsembleAjouter(N, Liste);
    else if (Paire != 0 && XiAllerA(TableCours.Magasin(), Paire))
      EnsembleAjouter(Paire, Liste);
  }
  RepondreEnsembleCours(CodeDeplacerListeHorsGrille, Liste);
  return true;
}

bool ModifierDureeCours(int32_t NouvelleDuree, bool AuDebut, bool ControleDiagnostic) {
  return Duree(NouvelleDuree, AuDebut, ControleDiagnostic);
}

bool ModifierDureeListe(TypeEnsembleTrie& Liste, int32_t NouvelleDuree, bool AuDebut, bool ControleDiagnostic) {
  TCommandeEmpilee Commande(CodeDureeListe);
  const std::vector<uint32_t> Cours(Liste.Elements, Liste.Elements + Liste.Nombre);
  EnsembleVider(Liste);
  for (const uint32_t N : Cours)
    if (XiAllerA(TableCours.Magasin(), N) && !(CoursCourant().Semaines & DomaineCourant).EstVide() &&
        Duree(NouvelleDuree, AuDebut, ControleDiagnostic) && TableCours.NumeroCourant() != 0)
      EnsembleAjouter(TableCours.NumeroCourant(), Liste);
  RepondreEnsembleCours(CodeDureeListe, Liste);
  return true;
}

uint8_t ControleModificationDuree(uint32_t Cours, int32_t NouvelleDuree, bool AuDebut, bool ControleDiagnostic) {
  if (!TableCours.Existe()) return ControleDureeCoursAbsent;
  TRetourPosition Garde(TableCours);
  if (Cours == 0 || !XiAllerA(TableCours.Magasin(), Cours)) return ControleDureeCoursAbsent;
  if (!DroitsRequete().PeutModifierCours()) return ControleDureeSansDroit;
  if (NouvelleDuree <= 0 || NouvelleDuree > NombrePlacesParJour) return ControleDureeHorsJour;
  if (CoursCourantInaccessible()) return ControleDureeCoursRefuse;
  if (DureeMaximale(AuDebut, !ControleDiagnostic) < NouvelleDuree) return ControleDureeTropLongue;
  XiAllerA(TableCours.Magasin(), Cours);
  return CouvreToutesSemaines(DomaineCourant) ? ControleDureeComplete : ControleDureePartielle;
}

int32_t DureeMaximale(bool AuDebut, bool SansDiagnostic) {
  int32_t Avant = NombrePlacesParJour, Apres = NombrePlacesParJour;
  if (TableCours.NumeroCourant() == 0 || NombrePlacesParJour <= 0) return 0;
  TRetourPosition Garde(TableCours);
  TValPlacesPretees Valeurs;
  std::unique_ptr<TDiagnosticsPretes> Diag;
  if (!SansDiagnostic) Diag = std::make_unique<TDiagnosticsPretes>(std::max(NombrePlaces, 0));
  std::vector<uint32_t> Cibles{TableCours.NumeroCourant()};
  if (CoursCourant().GenreCours == GC_Parent) Cibles = PiecesCoursCourant();
  for (const uint32_t N : Cibles) {
    if (!XiAllerA(TableCours.Magasin(), N) || !EstEtatPlace(CoursCourant().Etat)) continue;
    const int32_t Duree = CoursCourant().Duree, P = CoursCourant().Place;
    const TypeDomaineHebdomadaire X = CoursCourant().SemainesPlacees & DomaineCourant;
    if (X.EstVide() || P < 0 || P >= NombrePlaces) {
      Avant = std::min(Avant, Duree);
      Apres = std::min(Apres, Duree);
      continue;
    }
    CalculerValeursPlacesCoursCourant(!SansDiagnostic, false, true, true, X);
    const int32_t DebutJour = P - P % NombrePlacesParJour;
    const int32_t DernierDebut = DebutJour + NombrePlacesParJour - Duree;
    int32_t CompteAvant = Duree, CompteApres = Duree;
    for (int32_t Q = P - 1; Q >= DebutJour && DebutPossible(Q, X, SansDiagnostic); --Q) ++CompteAvant;
    for (int32_t Q = P + 1; Q <= DernierDebut && DebutPossible(Q, X, SansDiagnostic); ++Q) ++CompteApres;
    Avant = std::min(Avant, CompteAvant);
    Apres = std::min(Apres, CompteApres);
  }
  return AuDebut ? Avant : Apres;
}

bool VerrouillerCours() { return ChangerEtat(Verrouiller); }
bool VerrouillerListe(TypeEnsembleTrie& Cours) { return ChangerEtatListe(Verrouiller, Cours); }
bool DeverrouillerCours() { return ChangerEtat(Deverrouiller); }
bool DeverrouillerListe(TypeEnsembleTrie& Cours) { return ChangerEtatListe(Deverrouiller, Cours); }
bool RendrePlacableCours() { return ChangerEtat(RendrePlacable); }
bool RendrePlacableListe(TypeEnsembleTrie& Cours) { return ChangerEtatListe(RendrePlacable, Cours); }
bool RendreNonPlacableCours() { return ChangerEtat(RendreNonPlacable); }
bool RendreNonPlacableListe(TypeEnsembleTrie& Cours) { return ChangerEtatListe(RendreNonPlacable, Cours); }
bool VerrouillerSouplementCours() { return ChangerEtat(VerrouillerSouplement); }
bool VerrouillerSouplementListe(TypeEnsembleTrie& Cours) { return ChangerEtatListe(VerrouillerSouplement, Cours); }

void RecalculerEtatParent() {
  if (TableCours.NumeroCourant() == 0) return;
  TRetourPosition Garde(TableCours);
  if (CoursCourant().GenreCours == GC_Simple) return;
  if (CoursCourant().GenreCours == GC_Piece &&
      (!TrouverCoursParent() || CoursCourant().GenreCours != GC_Parent))
    return;
  const uint32_t Parent = TableCours.NumeroCourant();
  TypeEtatCours Etat = EC_NonPlacable;
  for (const uint32_t Piece : PiecesCoursCourant())
    if (XiAllerA(TableCours.Magasin(), Piece))
      Etat = StatutCoursPrioritaire(static_cast<TypeEtatCours>(CoursCourant().Etat), Etat);
  if (XiAllerA(TableCours.Magasin(), Parent) && CoursCourant().Etat != Etat) {
    CoursCourant().Etat = Etat;
    EcrireCoursCourant();
  }
}

bool RattraperSeancesCours(int32_t, const TypeDomaineHebdomadaire&, uint8_t) {
  if (TableCours.NumeroCourant() == 0) return false;
  TCommandeEmpilee Commande(CodeRattraper);
  RepondreCoursCourant(CodeRattraper, true);
  return true;
}
