#include "model/placement/ModificationPeriode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>

#include "model/placement/ChangementPeriode.h"
#include "model/placement/Diagnostics.h"
#include "model/placement/SemainesRessources.h"
#include "model/resources/Cours.h"
#include "model/resources/PlacementCours.h"
#include "model/resources/Ressources.h"
#include "model/resources/ResumeSemainesCours.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/CommandesRelationsCours.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/ParcoursRelationsCours.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "runtime/VxStream.h"

namespace {

using TypeDomaine = TypeDomaineHebdomadaire;

// ---- Payload ----

void EcrireBloc(std::vector<uint8_t>& Tampon, const TypeEnsembleTrie& Ensemble) {
  const std::vector<uint8_t> Bloc = EcrireEnsembleReferences(Ensemble, TableCours.Magasin());
  uint8_t Longueur[4];
  EcrireLE<int32_t>(Longueur, static_cast<int32_t>(Bloc.size()));
  Tampon.insert(Tampon.end(), Longueur, Longueur + 4);
  Tampon.insert(Tampon.end(), Bloc.begin(), Bloc.end());
}

template <class TRecord>
std::vector<uint8_t> Encoder(TRecord Enregistrement, const TypeEnsembleTrie& CoursDemandes,
                             const TypeEnsembleTrie& CoursNonModifies) {
  std::vector<uint8_t> Tampon(sizeof(TRecord));
  std::memcpy(Tampon.data(), &Enregistrement, sizeof(TRecord));
  EcrireBloc(Tampon, CoursDemandes);
  EcrireBloc(Tampon, CoursNonModifies);
  return Tampon;
}

// One sized block of course identifiers read into Ensemble; False when its length or count does not
// hold in the data.
bool LireBloc(TLecteurRequete& Lecteur, TypeEnsembleTrie& Ensemble) {
  const int32_t Longueur = Lecteur.Entier();
  if (Longueur < 0 || static_cast<uint32_t>(Longueur) > Lecteur.Restant()) return false;
  const std::span<const uint8_t> Bloc = Lecteur.Bloc(static_cast<uint32_t>(Longueur));
  // The reading starts the set anew without freeing what it held.
  EnsembleLiberer(Ensemble);
  return LireEnsembleReferences(Bloc.data(), Bloc.size(),
                                TableCours.Existe() ? TableCours.Magasin() : nullptr, CT_CRS,
                                Ensemble) != nullptr;
}

template <class TContexte, class F>
bool Decoder(TLecteurRequete& Lecteur, TContexte& Contexte, F&& LireEnregistrement) {
  bool Lu = false;
  try {
    LireEnregistrement(Contexte.Enregistrement);
    Lu = LireBloc(Lecteur, Contexte.CoursDemandes) && LireBloc(Lecteur, Contexte.CoursNonModifies);
  } catch (const EErreurRequete&) {
    Lu = false;
  }
  if (!Lu) {
    Contexte.Enregistrement = {};
    EnsembleVider(Contexte.CoursDemandes);
    EnsembleVider(Contexte.CoursNonModifies);
  }
  return Lu;
}

// ---- Course change helpers ----

// The weeks of Semaines that placement finds free for the current course at Place: the course is
// evaluated with diagnostics, then the weeks its hard reasons (and, unless IgnorerJoursFeries, the
// public holidays) spoil at that place leave.
TypeDomaine SemainesLibresALaPlace(const TypeDomaine& Semaines, int32_t Place, bool IgnorerJoursFeries) {
  if (Semaines.EstVide()) return Semaines;
  CalculerValeursPlacesCoursCourant(true, false, true, IgnorerJoursFeries, DomaineToutesSemaines);
  TypeDomaine Libres = Semaines;
  if (!Diagnostics) return Libres;
  TypeDomaine EnDefaut;
  Diagnostics->SemainesEnDefautBis(Place, 3, EnDefaut);
  Libres = Libres - EnDefaut;
  if (!IgnorerJoursFeries) {
    EnDefaut = {};
    Diagnostics->SemainesEnDefaut(Place, 3, EnDefaut);
    Libres = Libres - EnDefaut;
  }
  return Libres;
}

// A course of Duree places can start at Place: inside the grid and ending within its day.
bool PlaceAdmise(int32_t Place, int32_t Duree) {
  if (Place == PlaceNonPlacee) return true;
  if (NombrePlacesParJour <= 0 || Place < 0 || Place >= NombrePlaces) return false;
  return Place % NombrePlacesParJour + std::max(Duree, 1) <= NombrePlacesParJour;
}

struct TypeArgumentModification {
  const TypeModificationPeriodeCours* D;
  uint8_t Option;
};

bool AppliquerSurCours(void* Argument) {
  const auto& A = *static_cast<const TypeArgumentModification*>(Argument);
  AppliquerModificationPeriodeCours(*A.D, A.Option);
  return false;
}

bool AppliquerSurRelation(void* Argument) {
  const auto& A = *static_cast<const TypeArgumentModification*>(Argument);
  AppliquerModificationPeriodeRelation(*A.D, A.Option);
  return false;
}

struct TypeGroupesLies {
  uint32_t Ressource;  // the class or part that left
  TypeDomaine Retrait;
  bool Flottant;
  bool Simple;
};

// The current relation row takes Semaines: deleted when they are none and the course is floating or
// simple; otherwise through the presence command, which also removes a row of a fixed course left
// with no placed week: a piece keeps no row on which its resource takes part in nothing (its parent's
// rows are made again from its pieces', rank by rank, afterwards). True when the row changed.
bool EcrireSemainesRangee(const TypeDomaine& Semaines, bool Supprimable) {
  if (Semaines.EstVide() && Supprimable) return SupprimerRelationCoursCourante();
  return ModifierPresenceRessourceCours(Semaines);
}

// A group row of the current course related to the class or part that left loses the same weeks.
// The walk goes on to the end: a class may belong to several groups of the course, and stopping at
// the first would leave the others holding weeks their member left.
bool RetirerSemainesGroupesLies(void* Argument) {
  const auto& A = *static_cast<const TypeGroupesLies*>(Argument);
  const TypeRelationCours L = TableRelationsCours.Ligne();
  if (L.GenreRessource != GR_Groupe || !RelationExiste(L.Ressource, A.Ressource)) return false;
  const TypeDomaine Reste = L.Semaines - A.Retrait;
  if (Reste != L.Semaines) EcrireSemainesRangee(Reste, A.Flottant || A.Simple);
  return false;
}

// A row of a floating piece that holds weeks outside its family's loses them (deleted when left with
// none): a resource takes part in a floating split only on weeks one of its pieces has.
bool RestreindreRangeeAuxSemaines(void* Argument) {
  const TypeDomaine& Famille = *static_cast<const TypeDomaine*>(Argument);
  const TypeDomaine Semaines = TableRelationsCours.Ligne().Semaines;
  if (!(Semaines - Famille).EstVide()) EcrireSemainesRangee(Semaines & Famille, true);
  return false;
}

// The rows of every piece of the current piece's floating split cut to the weeks its pieces have
// between them: a piece giving up weeks without its resources keeps them no longer once no sister
// has them either. The parent's rows follow when its pieces' are recomputed.
void RestreindreRangeesFamilleFlottante() {
  TRetourPosition Retour(TableCours);
  if (!TrouverCoursParent()) return;
  const std::vector<uint32_t> Pieces = PiecesCoursCourant();
  TypeDomaine Famille;
  for (const uint32_t Piece : Pieces)
    if (XiAllerA(TableCours.Magasin(), Piece)) Famille = Famille | TableCours.Ligne().Semaines;
  for (const uint32_t Piece : Pieces)
    if (XiAllerA(TableCours.Magasin(), Piece) && TableCours.Ligne().Flottant != 0)
      ParcourirRelationsCoursCourant(RestreindreRangeeAuxSemaines, &Famille, true);
}

}  // namespace

// ---- Payload ----

std::vector<uint8_t> EncoderModificationPeriode(const TypeModificationPeriodeCours& Enregistrement,
                                                const TypeEnsembleTrie& CoursDemandes,
                                                const TypeEnsembleTrie& CoursNonModifies) {
  TypeModificationPeriodeCours E = Enregistrement;
  std::memset(E.Reserve1, 0, sizeof E.Reserve1);
  E.Reserve2 = 0;
  return Encoder(E, CoursDemandes, CoursNonModifies);
}

std::vector<uint8_t> EncoderChangementPeriode(const TypeChangementPeriodeRessource& Enregistrement,
                                              const TypeEnsembleTrie& CoursDemandes,
                                              const TypeEnsembleTrie& CoursNonModifies) {
  TypeChangementPeriodeRessource E = Enregistrement;
  std::memset(E.Reserve, 0, sizeof E.Reserve);
  return Encoder(E, CoursDemandes, CoursNonModifies);
}

bool DecoderModificationPeriode(TLecteurRequete& Lecteur, TContexteModificationPeriode& Contexte) {
  return Decoder(Lecteur, Contexte, [&Lecteur](TypeModificationPeriodeCours& E) {
    E = {};
    E.SemainesAjoutees = Lecteur.Domaine();
    E.SemainesRetirees = Lecteur.Domaine();
    E.SemainesPlaceesAjoutees = Lecteur.Domaine();
    E.SemainesPlaceesRetirees = Lecteur.Domaine();
    E.SansSemainesPlacees = Lecteur.Octet();
    Lecteur.Bloc(3);
    E.NombreSemaines = Lecteur.Entier();
    E.RetirerDesRessources = Lecteur.Octet();
    E.EtatsModifiables = Lecteur.Octet();
    E.IgnorerJoursFeries = Lecteur.Octet();
    Lecteur.Octet();
    E.PlaceCible = Lecteur.Entier();
  });
}

bool DecoderChangementPeriode(TLecteurRequete& Lecteur, TContexteChangementPeriode& Contexte) {
  return Decoder(Lecteur, Contexte, [&Lecteur](TypeChangementPeriodeRessource& E) {
    E = {};
    E.SemainesAjout = Lecteur.Domaine();
    E.SemainesRetrait = Lecteur.Domaine();
    E.CreerRelation = Lecteur.Octet();
    E.ForcerAjout = Lecteur.Octet();
    E.ForcerRetrait = Lecteur.Octet();
    Lecteur.Bloc(3);
    E.NombreCoursModifies = Lecteur.Entier();
  });
}

// ---- The family ----

bool ExecuterCommandePeriodes(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  const auto Journaliser = [Requete](const TypeEnsembleTrie& Cours) {
    JournaliserModification(0, Requete,
                            std::span<const uint32_t>(Cours.Elements, static_cast<size_t>(Cours.Nombre)));
  };
  switch (Requete) {
    case CM_MODIFIER_PERIODE_COURS: {
      std::unique_ptr<TContexteModificationPeriode> Contexte = CreerContexteModificationPeriode();
      if (!DecoderModificationPeriode(Lecteur, *Contexte)) return false;
      Journaliser(Contexte->CoursDemandes);
      ModifierPeriodeCours(Contexte->Enregistrement, Contexte->CoursDemandes, Contexte->CoursNonModifies);
      LibererContexteModificationPeriode(Contexte);
      return true;
    }
    case CM_CHANGER_PERIODE_LISTE_COURS:
    case CM_CHANGER_PERIODE_COURS_COURANT: {
      std::unique_ptr<TContexteChangementPeriode> Contexte = CreerContexteChangementPeriode();
      if (!DecoderChangementPeriode(Lecteur, *Contexte)) return false;
      Journaliser(Contexte->CoursDemandes);
      // The single form names its course first in the list: a request never works on whatever
      // course an earlier request, perhaps another client's, left current.
      if (Requete == CM_CHANGER_PERIODE_COURS_COURANT &&
          (Contexte->CoursDemandes.Nombre == 0 || !TableCours.Existe() ||
           !XiAllerA(TableCours.Magasin(), Contexte->CoursDemandes.Elements[0])))
        return false;
      // An unknown resource changes nothing and answers False.
      if (!TrouverRessource(Valeur)) return false;
      bool Resultat = false;
      if (Requete == CM_CHANGER_PERIODE_LISTE_COURS)
        Resultat = ChangerPeriodeListeCours(Contexte->Enregistrement, Contexte->CoursDemandes,
                                            Contexte->CoursNonModifies);
      else
        Resultat = ChangerPeriodeRessourceCoursCourant(Contexte->Enregistrement);
      LibererContexteChangementPeriode(Contexte);
      return Resultat;
    }
    default:
      return false;
  }
}

// ---- The check ----

TypeVerdictPeriode VerifierModificationPeriode(TypeModificationPeriodeCours& D) {
  TypeVerdictPeriode Verdict = VP_RienAModifier;
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0 || CoursCourantInaccessible())
    return VP_Interdit;
  void* const Magasin = TableCours.Magasin();
  TypeDomaine Reste;
  // Ecart: what the rest of the family wants beside the course's count; EcartNombre: beside a new
  // count, which a parent gives to its first piece.
  int32_t Ecart = 0, EcartNombre = 0;
  if (TableCours.Ligne().GenreCours == GC_Piece) {
    const TypeDomaine SemainesParent = DomaineCoursParent();
    const int32_t NombreParent = ValeurCoursParent();
    Reste = SemainesParent - TableCours.Ligne().Semaines;
    Ecart = EcartNombre = NombreParent - TableCours.Ligne().NombreSemaines;
  } else if (TableCours.Ligne().GenreCours == GC_Parent) {
    // A parent's change goes to its first piece: a new count replaces that piece's, beside the counts
    // of the others.
    const int32_t NombreParent = TableCours.Ligne().NombreSemaines;
    TRetourPosition Retour(TableCours);
    if (TrouverPremierePiece()) EcartNombre = NombreParent - TableCours.Ligne().NombreSemaines;
  }
  TypeCours& C = TableCours.Ligne();
  if ((C.Etat == EC_Impose || C.Etat == EC_TjsPose) && (D.EtatsModifiables & (1U << C.Etat)) == 0)
    return VP_Interdit;
  ResumeSemainesCours R{};
  const auto Resumer = [&R]() { CalculerResumeSemainesCours(R); };
  // The summary is computed on the row as the earlier steps left it; the row is the store's again
  // after the computation, which moves to the parent and back.
  const auto Stocker = [Magasin]() { XiModifier(Magasin); };
  bool Resume = false;

  if (!D.SemainesPlaceesRetirees.EstVide()) {
    Resumer();
    Resume = true;
    if (R.NombreAvecSemainesPlacees == 0) return VP_Interdit;
    D.SemainesPlaceesRetirees = D.SemainesPlaceesRetirees & C.SemainesPlacees;
    if (!(D.SemainesPlaceesRetirees - R.SemainesModifiables).EstVide()) return VP_Interdit;
    if (D.SemainesPlaceesRetirees == C.SemainesPlacees && D.SemainesPlaceesAjoutees.EstVide())
      return VP_NombreImpossible;
    if (!D.SemainesPlaceesRetirees.EstVide()) Verdict = VP_AModifier;
    C.SemainesPlacees = C.SemainesPlacees - D.SemainesPlaceesRetirees;
    C.NombreSemaines = TMethodesDomaine::NombreSemaines(C.SemainesPlacees);
    Stocker();
  }
  if (!D.SemainesPlaceesAjoutees.EstVide()) {
    if (!Resume) Resumer();
    if (R.NombreAvecSemainesPlacees == 0) return VP_Interdit;
    D.SemainesPlaceesAjoutees = D.SemainesPlaceesAjoutees - C.SemainesPlacees;
    if (!(D.SemainesPlaceesAjoutees - R.SemainesModifiables).EstVide()) return VP_Interdit;
    if (!D.SemainesPlaceesAjoutees.EstVide()) Verdict = VP_AModifier;
    C.SemainesPlacees = C.SemainesPlacees | D.SemainesPlaceesAjoutees;
    if (C.Flottant != 0 && TMethodesDomaine::NombreSemaines(C.SemainesPlacees) > R.MaximumSemaines)
      return VP_NombreImpossible;
    if (C.SemainesPlacees.EstVide()) return VP_Interdit;
    // A floating course wants one more week per placed week it gains: the later steps weigh that
    // count, and a family that would want more weeks than it has does not hold.
    if (C.Flottant != 0) {
      C.NombreSemaines += TMethodesDomaine::NombreSemaines(D.SemainesPlaceesAjoutees);
      if (C.ModeSemaines != 2 &&
          TMethodesDomaine::NombreSemaines(Reste | C.Semaines | C.SemainesPlacees) < C.NombreSemaines + Ecart)
        return VP_NombreImpossible;
    }
    Stocker();
  }
  if (!D.SemainesAjoutees.EstVide()) {
    Resumer();
    if (R.NombreFlottants == 0) return VP_Interdit;
    D.SemainesAjoutees = D.SemainesAjoutees - C.Semaines;
    if (!(D.SemainesAjoutees - R.SemainesDisponibles).EstVide()) return VP_Interdit;
    if (!D.SemainesAjoutees.EstVide()) Verdict = VP_AModifier;
    C.Semaines = C.Semaines | D.SemainesAjoutees;
    Stocker();
  }
  if (D.NombreSemaines > 0 && D.NombreSemaines != C.NombreSemaines) {
    Resumer();
    const int32_t N = D.NombreSemaines;
    if (C.ModeSemaines == 2) {
      if (N < R.MinimumSemaines || N > R.MaximumSemaines) return VP_Interdit;
    } else {
      if (N < R.MinimumSemaines) return VP_NombreImpossible;
      if (TMethodesDomaine::NombreSemaines(Reste | C.Semaines) < N + EcartNombre) return VP_NombreImpossible;
      // A course that is not floating runs on every week it is placed on, no more: a count below them
      // would not hold, the placement keeping only the first of them, and a count above them is one
      // no week gives it (the verification holds it to them).
      if (C.Flottant == 0 && N != TMethodesDomaine::NombreSemaines(C.SemainesPlacees))
        return VP_NombreImpossible;
    }
    Verdict = VP_AModifier;
    C.NombreSemaines = N;
    Stocker();
  }
  if (!D.SemainesRetirees.EstVide()) {
    Resumer();
    if (R.NombreFlottants == 0) return VP_Interdit;
    D.SemainesRetirees = D.SemainesRetirees & C.Semaines;
    if (!(D.SemainesRetirees - R.SemainesDisponibles).EstVide()) return VP_Interdit;
    if (D.SemainesRetirees == C.Semaines) return VP_NombreImpossible;
    if (!D.SemainesRetirees.EstVide()) Verdict = VP_AModifier;
    C.Semaines = C.Semaines - D.SemainesRetirees;
    if (C.ModeSemaines != 2) {
      const bool NouveauNombre = D.NombreSemaines > 0;
      const int32_t N = NouveauNombre ? D.NombreSemaines : C.NombreSemaines;
      if (TMethodesDomaine::NombreSemaines(Reste | C.Semaines) < N + (NouveauNombre ? EcartNombre : Ecart))
        return VP_NombreImpossible;
    }
  }
  return Verdict;
}

TypeVerdictPeriode EssayerModificationPeriode(TypeModificationPeriodeCours& D, int32_t Mode) {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0) return VP_Interdit;
  // The row and (unless Mode 1) D set aside, put back on every exit.
  class TRemiseEnPlace {
   public:
    TRemiseEnPlace(TypeModificationPeriodeCours& D, bool GarderD)
        : FNumero(TableCours.NumeroCourant()),
          FLigne(TableCours.Ligne()),
          FD(D),
          FDAvant(D),
          FGarderD(GarderD) {}
    ~TRemiseEnPlace() {
      if (TableCours.Existe() && XiAllerA(TableCours.Magasin(), FNumero)) {
        TableCours.Ligne() = FLigne;
        XiModifier(TableCours.Magasin());
      }
      if (!FGarderD) FD = FDAvant;
    }
    TRemiseEnPlace(const TRemiseEnPlace&) = delete;
    TRemiseEnPlace& operator=(const TRemiseEnPlace&) = delete;

   private:
    uint32_t FNumero;
    TypeCours FLigne;
    TypeModificationPeriodeCours& FD;
    TypeModificationPeriodeCours FDAvant;
    bool FGarderD;
  } RemiseEnPlace(D, Mode == 1);
  return VerifierModificationPeriode(D);
}

// ---- Applying a change ----

void AppliquerSemainesCours(TypeDomaine S, TypeDomaine P, int32_t N) {
  TypeCours& C = TableCours.Ligne();
  if (!P.EstVide()) {
    if (C.Flottant != 0) {
      if (EstEtatPlace(C.Etat)) {
        N = TMethodesDomaine::NombreSemaines(P);
      } else {
        N = TMethodesDomaine::NombreSemaines(P) + C.NombreSemaines;
        P = {};
      }
    } else {
      S = P;
      N = TMethodesDomaine::NombreSemaines(P);
    }
  }
  if (!S.EstVide()) C.Semaines = S;
  if (!P.EstVide()) C.SemainesPlacees = P;
  if (N != 0 && N != C.NombreSemaines) C.NombreSemaines = N;
}

void AppliquerModificationPeriodeCours(const TypeModificationPeriodeCours& D, uint8_t Option) {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0) return;
  TRetourPosition Retour(TableCours);
  const TypeCours& C = TableCours.Ligne();
  const int32_t NAvant = C.NombreSemaines;
  if (!D.SemainesPlaceesAjoutees.EstVide())
    AppliquerSemainesCours({}, C.SemainesPlacees | D.SemainesPlaceesAjoutees, 0);
  // A fixed course runs on its placed weeks: a week both removed and added moves with it and stays.
  // A floating one gains a wanted week per week added and loses one per week removed: the two cancel.
  const TypeDomaine Retirees =
      C.Flottant != 0 ? D.SemainesPlaceesRetirees : D.SemainesPlaceesRetirees - D.SemainesPlaceesAjoutees;
  if (!Retirees.EstVide()) {
    const TypeDomaine Gardees = C.SemainesPlacees - Retirees;
    if (!Gardees.EstVide())
      AppliquerSemainesCours({}, Gardees, 0);
    else
      AppliquerSemainesCours({}, {}, C.NombreSemaines - TMethodesDomaine::NombreSemaines(Retirees));
  }
  if (!D.SemainesAjoutees.EstVide()) AppliquerSemainesCours(C.Semaines | D.SemainesAjoutees, {}, 0);
  if (D.NombreSemaines > 0 && D.NombreSemaines != NAvant) AppliquerSemainesCours({}, {}, D.NombreSemaines);
  if (!D.SemainesRetirees.EstVide()) AppliquerSemainesCours(C.Semaines - D.SemainesRetirees, {}, 0);
  TableCours.Modifier(static_cast<uint32_t>(C.Ident));
  TypeArgumentModification A{&D, Option};
  ParcourirRelationsCoursCourant(AppliquerSurRelation, &A, true);
}

void AppliquerModificationPeriodeRelation(const TypeModificationPeriodeCours& D, uint8_t Option) {
  if (!TableRelationsCours.Existe() || TableRelationsCours.NumeroCourant() == 0 || !TableCours.Existe() ||
      TableCours.NumeroCourant() == 0)
    return;
  const TypeCours C = TableCours.Ligne();
  const TypeRelationCours L = TableRelationsCours.Ligne();
  const bool Flottant = C.Flottant != 0;
  TypeDomaine Ajout, Retrait;
  {
    // The row's resource is the current resource while its free weeks are found.
    TRetourPosition Ressource(TableRessources);
    if (!TableRessources.Existe() || !XiAllerA(TableRessources.Magasin(), L.Ressource)) return;
    if (Flottant) {
      Ajout = D.SemainesAjoutees;
      if (!D.SemainesRetirees.EstVide() && D.RetirerDesRessources != 0) Retrait = D.SemainesRetirees;
      if (!D.SemainesAjoutees.EstVide()) {
        TypeDomaine Libres;
        SemainesLibresRessource(true, D.SemainesAjoutees, 0, 0, Libres);
        Retrait = (Retrait | D.SemainesAjoutees) - Libres;
      }
    } else {
      // Weeks both removed and added are a move: the row keeps them as they were, neither joining
      // weeks it had not nor leaving weeks it had.
      const TypeDomaine Deplacees = D.SemainesPlaceesAjoutees & D.SemainesPlaceesRetirees;
      if (!(D.SemainesPlaceesAjoutees - Deplacees).EstVide())
        SemainesLibresRessource(true, D.SemainesPlaceesAjoutees - Deplacees, 1, 0, Ajout);
      if (!D.SemainesPlaceesRetirees.EstVide() && D.RetirerDesRessources != 0)
        Retrait = D.SemainesPlaceesRetirees - Deplacees;
    }
    // A resource takes part in a course only on weeks the course has: whatever the request says of
    // the resources, weeks the course just lost leave its rows. A floating piece's rows may hold its
    // sisters' weeks, which are its parent's: they are left to the family's upkeep.
    if (C.GenreCours == GC_Simple || !Flottant) Retrait = Retrait | ((L.Semaines - C.Semaines) - Ajout);
    // A room of a room group joins no week on which the group's rooms are all taken by the course.
    if (!Ajout.EstVide() && TableRessources.Ligne().Genre == GR_Salle && TrouverRessourceDeRattachement() &&
        TableRessources.NumeroCourant() != L.Ressource && TableRessources.Ligne().NombreSalles >= 2) {
      std::array<int32_t, 52> Compteurs{};
      CompterSallesDuGroupeParSemaine(TableRessources.NumeroCourant(), Compteurs);
      for (int Semaine = 1; Semaine <= 52; ++Semaine)
        if (Compteurs[static_cast<size_t>(Semaine - 1)] == TableRessources.Ligne().NombreSalles)
          Ajout.Exclure(Semaine);
    }
  }
  const TypeDomaine Bascule = (Ajout | Retrait) - (Ajout & Retrait);
  const bool Force = Option != 0;
  if (!D.SemainesPlaceesRetirees.EstVide()) ActualiserRessourcesDuCoursPlace(0, Bascule, Force);
  const TypeDomaine Semaines = (L.Semaines | Ajout) - Retrait;
  const bool Fait = EcrireSemainesRangee(Semaines, Flottant || C.GenreCours == GC_Simple);
  if (!D.SemainesPlaceesAjoutees.EstVide()) ActualiserRessourcesDuCoursPlace(0, Bascule, Force);
  if (!Fait) return;
  MarquerBaseModifiee();
  if (!Retrait.EstVide() && L.GenreRessource >= GR_Classe && L.GenreRessource <= GR_Partie2) {
    TypeGroupesLies G{L.Ressource, Retrait, Flottant, C.GenreCours == GC_Simple};
    ParcourirRelationsCoursCourant(RetirerSemainesGroupesLies, &G, true);
  }
}

// ---- Walk routines ----

bool RetirerSemainesIndisponibles(void* Argument) {
  auto& A = *static_cast<TypeRetraitIndisponibles*>(Argument);
  const TypeIndisponibilite& I = TableIndisponibilitesRessources.Ligne();
  const int64_t Premiere = I.PlaceDebut, Derniere = I.PlaceFin;
  if (!(Derniere < A.Place) && !(Premiere >= int64_t{A.Place} + A.Duree)) A.Semaines = A.Semaines - I.Domaine;
  return false;
}

bool CumulerSemainesRelationFils(void* Argument) {
  auto& Semaines = *static_cast<TypeDomaine*>(Argument);
  TRetourPosition Retour(TableRelationsCours);
  if (TrouverRelationCoursCourante()) Semaines = Semaines | TableRelationsCours.Ligne().Semaines;
  return (DomaineToutesSemaines - Semaines).EstVide();
}

// ---- The course change ----

bool ModifierPeriodeCoursCourant(const TypeModificationPeriodeCours& P) {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0) return false;
  TypeModificationPeriodeCours D = P;
  uint8_t EtatAncien = EC_APoser;
  int32_t PlaceAncienne = PlaceNonPlacee;
  TypeDomaine SemainesAnciennes;
  // The place a peer gives is checked before anything moves.
  if (!PlaceAdmise(P.PlaceCible, TableCours.Ligne().Duree)) return false;
  if (EssayerModificationPeriode(D, 1) != VP_AModifier) return false;

  TCoursEmpile Garde;
  const bool IgnorerJoursFeries = P.IgnorerJoursFeries != 0;
  // Raised from the unplacing to the end of the re-placement, lowered on every exit.
  std::optional<TTraitementCours> Traitement;
  {
    const TypeCours& C = TableCours.Ligne();
    if (EstEtatPlace(C.Etat) && ((D.NombreSemaines > 0 && D.NombreSemaines != C.NombreSemaines) ||
                                 !P.SemainesPlaceesAjoutees.EstVide())) {
      EtatAncien = C.Etat;
      SemainesAnciennes = P.SansSemainesPlacees != 0 ? TypeDomaine{} : C.SemainesPlacees;
      PlaceAncienne = C.Place;
      const TypeDomaine Toutes = C.Semaines;
      Traitement.emplace();
      PoserCoursCourant(1, EC_APoser, 1, PlaceNonPlacee, Toutes, IgnorerJoursFeries, nullptr, false);
    }
  }
  if (TableCours.Ligne().GenreCours == GC_Parent) TrouverPremierePiece();
  AppliquerModificationPeriodeCours(D, 0);
  if (TableCours.Ligne().GenreCours == GC_Piece) {
    if (TableCours.Ligne().Flottant != 0) {
      // Weeks this piece takes leave its sisters; weeks it gives up go back to them.
      TypeModificationPeriodeCours S{};
      S.SemainesAjoutees = D.SemainesAjoutees;
      if (!D.SemainesRetirees.EstVide()) {
        S.RetirerDesRessources = 1;
        S.SemainesRetirees = D.SemainesRetirees;
      }
      // A week both removed and added stays this piece's: its sisters neither lose nor gain it.
      if (TableCours.Ligne().ModeSemaines != 2) {
        S.SemainesRetirees = S.SemainesRetirees | (D.SemainesPlaceesAjoutees - D.SemainesPlaceesRetirees);
        S.SemainesAjoutees = S.SemainesAjoutees | (D.SemainesPlaceesRetirees - D.SemainesPlaceesAjoutees);
      }
      if (!S.SemainesAjoutees.EstVide() || !S.SemainesRetirees.EstVide() ||
          !S.SemainesPlaceesAjoutees.EstVide() || !S.SemainesPlaceesRetirees.EstVide()) {
        TypeArgumentModification A{&S, 0};
        ParcourirPiecesSoeurs(AppliquerSurCours, &A, false);
      }
      RestreindreRangeesFamilleFlottante();
    }
    RecalculerSemainesCoursParent();
  }
  if (Traitement) {
    if (P.SansSemainesPlacees == 0) SemainesAnciennes = SemainesAnciennes - P.SemainesPlaceesRetirees;
    if (P.PlaceCible == PlaceNonPlacee) {
      const TypeDomaine N =
          SemainesLibresALaPlace(P.SemainesPlaceesAjoutees, PlaceAncienne, IgnorerJoursFeries);
      PoserCoursCourant(1, EtatAncien, 1, PlaceAncienne, SemainesAnciennes | N, IgnorerJoursFeries, nullptr,
                        false);
    } else if (!P.SemainesPlaceesRetirees.EstVide() && !P.SemainesPlaceesAjoutees.EstVide()) {
      const TypeDomaine N = SemainesLibresALaPlace(SemainesAnciennes | P.SemainesPlaceesAjoutees,
                                                   P.PlaceCible, IgnorerJoursFeries);
      PoserCoursCourant(1, EtatAncien, 1, P.PlaceCible, N, IgnorerJoursFeries, nullptr, false);
    } else {
      TResultPoserCoursCourant R;
      PoserCoursCourant(1, EtatAncien, 1, PlaceAncienne, SemainesAnciennes, IgnorerJoursFeries, &R, false);
      if (R.Cours2 != 0 && XiAllerA(TableCours.Magasin(), R.Cours2)) {
        const TypeDomaine N =
            SemainesLibresALaPlace(P.SemainesPlaceesAjoutees, P.PlaceCible, IgnorerJoursFeries);
        PoserCoursCourant(1, EtatAncien, 1, P.PlaceCible, N, IgnorerJoursFeries, nullptr, false);
      }
    }
    Traitement.reset();
  }
  // The weeks a floating piece was to take at its re-placement, and did not get, go back to its sisters
  // when the split shares its week count.
  if (TableCours.Existe() && TableCours.NumeroCourant() != 0 && TableCours.Ligne().GenreCours == GC_Piece &&
      TableCours.Ligne().Flottant != 0 && TableCours.Ligne().ModeSemaines != 2)
    RecalculerSemainesPieces();
  if (TableCours.Existe() && TableCours.NumeroCourant() != 0 && TableCours.Ligne().GenreCours != GC_Simple) {
    TrouverCoursParent();
    CompacterCoursCourant(false, false);
  }
  return true;
}

bool ModifierPeriodeCours(const TypeModificationPeriodeCours& P, TypeEnsembleTrie& CoursDemandes,
                          TypeEnsembleTrie& CoursNonModifies) {
  if (P.SemainesAjoutees.EstVide() && P.SemainesRetirees.EstVide() && P.SemainesPlaceesAjoutees.EstVide() &&
      P.SemainesPlaceesRetirees.EstVide() && P.NombreSemaines <= 0)
    return true;
  TCommandeEmpilee Commande(CM_MODIFIER_PERIODE_COURS);
  bool Resultat = false;
  {
    TCoursEmpile Garde;
    // The list is read from a copy: the changes below may not touch it, but a course's fate is noted
    // in the other list as it goes.
    std::vector<uint32_t> Cours(CoursDemandes.Elements, CoursDemandes.Elements + CoursDemandes.Nombre);
    for (const uint32_t N : Cours) {
      if (TableCours.Existe() && XiAllerA(TableCours.Magasin(), N)) {
        Resultat = ModifierPeriodeCoursCourant(P);
        if (!Resultat) EnsembleAjouter(N, CoursNonModifies);
      } else {
        EnsembleAjouter(N, CoursNonModifies);
      }
    }
    EnsembleSoustraire(CoursNonModifies, CoursDemandes);
  }
  RepondreRequete(CM_MODIFIER_PERIODE_COURS, Resultat ? 1 : 0,
                  EncoderModificationPeriode(P, CoursDemandes, CoursNonModifies), false);
  return Resultat;
}
