#include "model/resources/Cours.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "model/placement/Sites.h"
#include "model/resources/Matieres.h"
#include "model/resources/MemosCours.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RegroupementsCours.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/TypologiesCours.h"
#include "model/tables/Voisinage.h"
#include "runtime/Arbres.h"
#include "runtime/DateHeure.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeCours> TableCours(CT_CRS);
int32_t PlaceNonPlacee = 20;
uint32_t PonderationCoursParDefaut = 0;
int32_t DernierPasHeure = 1;
bool VerrouPiecesDuParent = true;

namespace {

uint8_t GTamponCours[TailleLigneCoursMaximale];
std::unique_ptr<TVerificateurCours> GVerificateurCours;
int32_t GMarquageSuspendu = 0;
TypeSiteNomme GControleSiteCoursAvant = nullptr;

// The record of the row that Trouver finds for Ident in the table of Unite, 0 when none or for
// identifier 0; its position kept.
template <class F>
uint32_t ChercherReferenceCours(TTableUniteBase& Unite, F&& Trouver, uint32_t Ident) {
  if (!Unite.Existe() || Ident == 0) return 0;
  Unite.Empiler();
  const uint32_t Numero = Trouver(Ident) ? Unite.NumeroCourant() : 0;
  Unite.Depiler();
  return Numero;
}

// A reference of the file that names no row was replaced: a base being read is then modified,
// unless it is older than 3.0.27 (such bases are rewritten whole anyway).
void ReferenceCoursRemplacee() {
  if (LectureTablesEnCours && !(BaseAConvertir && VersionAnterieureA(VersionBaseCourante, 3, 0, 27, 0, 3)))
    MarquerBaseModifiee();
}

// A weighting identifier of the file as a record; the default row (1) when it names none.
uint32_t PonderationLue(uint32_t Ident) {
  const uint32_t P = ChercherReferenceCours(TablePonderations, TrouverPonderation, Ident);
  if (P != 0 && P <= static_cast<uint32_t>(TablePonderations.NombreLignes())) return P;
  if (Ident != 0) ReferenceCoursRemplacee();
  return 1;
}

// A stored place the grid cannot hold: outside it, or from which the course runs past its day.
bool PlaceHorsGrille(int32_t Place, int32_t Duree) {
  if (Place == PlaceNonPlacee) return false;
  if (Place < 0 || Place >= NombrePlaces || NombrePlacesParJour <= 0) return true;
  return Place % NombrePlacesParJour + Duree > NombrePlacesParJour;
}

// The lock of steps that need no other row: a piece's is its parent's (see
// CalculerVerrouCoursCourant), here it keeps its own.
void CalculerVerrouDesSemaines(TypeCours& C) {
  if (C.Semaines.EstVide())
    C.Verrou = 1;
  else if (C.GenreCours == GC_Piece && VerrouPiecesDuParent)
    return;
  else if (EstEtatPlace(C.Etat))
    C.Verrou = C.SemainesPlacees.EstVide() || !(C.SemainesPlacees & DomaineToutesSemaines).EstVide();
  else
    C.Verrou = !(C.Semaines & DomaineToutesSemaines).EstVide();
}

// A course read from a base of another grid (`GrilleStockeeDifferente`): its duration in running
// steps, its place moved to the same weekday and time when that day is a working day and the course
// fits in it. Every such course is left unplaced with the moved place as its proposal; one that
// could not be moved (or was not placed) fails.
void ReechelonnerCours(TypeCours& C) {
  const int64_t Duree = std::clamp<int64_t>(PlaceDansJourCourant(C.Duree), 1, std::max(NombrePlacesParJour, 1));
  C.Duree = static_cast<int32_t>(Duree);
  const int64_t PlacesParJour = NombrePlacesParJourStocke;
  const int64_t NonPlacee = PlacesParJour * (JoursOuvres ? JoursOuvres->NombreJoursOuvres() : 0);
  int64_t Place = PlaceNonPlacee;
  if (C.Etat != EC_Echec && C.Etat != EC_APoser && C.Etat != EC_NonPlacable && C.Place != NonPlacee &&
      PlacesParJour > 0) {
    const int32_t Colonne = ColonneCourante(JourDeColonneStockee(C.Place / PlacesParJour));
    const int64_t DansJour = PlaceDansJourCourant(C.Place % PlacesParJour);
    if (Colonne >= 0 && DansJour + Duree - 1 < NombrePlacesParJour)
      Place = static_cast<int64_t>(Colonne) * NombrePlacesParJour + DansJour;
  }
  if (Place == PlaceNonPlacee) C.Etat = EC_Echec;
  C.PlaceProposee = static_cast<int32_t>(Place);
  C.SemainesProposees = C.SemainesPlacees;
  C.Place = PlaceNonPlacee;
  C.CoutProposition = 0;
}

// The disk layouts of a row by base version, the oldest first, the current one last: offsets of the
// row, Absent where a layout lacks the field (the rules of LireDispositionCours give it then).
using disposition::Absent;
enum class TypeSiteLu : uint8_t {
  Aucun,     // none
  Garde,     // as the working row holds it
  Stocke,    // the stored identifier
};
struct TypeDispositionCours {
  TypeBorneVersion Borne;  // read for bases older than this (the current layout: none)
  uint32_t Taille;
  // SemainesPlacees only: one set of weeks, also `Semaines`. NombreSemaines absent: their count.
  // Ponderation absent: the one weighting stored (Ponderation2) goes second, the first is row 1.
  uint16_t GenreCours, Etat, SemainesPlacees, Semaines, Flottant, Differences, ModeSemaines, Place, Duree,
      NombreSemaines, Matiere, Ponderation, Ponderation2, Typologie, Regroupement, Cout, Complement, ModeAcces,
      Proprietaire, MemoTexte, MemoNumero, Effectif, ModifiePar, ModifieLe, CommandeModification, Site;
  bool DifferencesCopiees;  // else any difference stored is read as 2
  TypeSiteLu SiteLu;
};
using disposition::X;
using SL = TypeSiteLu;
// clang-format off
constexpr TypeDispositionCours DispositionsCours[] = {
  // bound       size genre etat spl sem flot diff mode place duree nbs mat pond pond2 typo regr cout comp acces prop mtxt mnum eff  par  le  cmd site copie site
  {{2, 0, 48},    64,  X,   7,   0,  X,   X,   X,   X,   8,   10,   X,  16,  X,  20,  24,  X,  36,  56,  X,   X,   X,   X,   X,   X,   X,   X,   X, false, SL::Aucun},
  {{2, 0, 119},   76,  X,  15,   0,  7,   X,   X,   X,  16,   18,  20,  24,  X,  28,  32,  X,  44,  64,  69,  70,   X,   X,   X,   X,   X,   X,   X, false, SL::Aucun},
  {{3, 0, 0},     88,  X,  15,   0,  7,   X,   X,   X,  16,   18,  20,  24,  X,  28,  32,  X,  44,  64,  69,  70,   X,   X,   X,  74,  80,   X,   X, false, SL::Aucun},
  {{3, 0, 1},    108,  0,   1,   2,  9,  17,   X,  18,  20,   22,  24,  28,  X,  32,  36,  X,  44,  64,  69,  70,  74,   X,   X,   X,   X,   X,   X, false, SL::Aucun},
  {{3, 0, 2},    108,  0,   1,   2,  9,  17,  18,  19,  20,   22,  24,  28,  X,  32,  36,  X,  44,  64,  69,  70,  74,   X,   X,   X,   X,   X,   X, false, SL::Aucun},
  {{3, 0, 5},    112,  0,   1,   2,  9,  17,  18,  19,  20,   22,  24,  28,  X,  32,  36,  X,  44,  64,  69,  70,  74,   X, 108,   X,   X,   X,   X, false, SL::Aucun},
  {{3, 0, 6},    192,  0,   1,   2,  9,  17,  18,  19,  20,   22,  24,  28,  X,  32,  36,  X,  44,  64,  69,  70,  74,   X, 108, 112, 120,   X,   X, false, SL::Aucun},
  {{3, 0, 12},   192,  0,   1,   2,  9,  17,  18,  19,  20,   22,  24,  28,  X,  32,  36,  44,  48,  68,  73,  74,  78,   X, 112, 116, 120,   X,   X, false, SL::Aucun},
  {{3, 0, 27},   200,  0,   1,   2,  9,  17,  18,  19,  20,   22,  24,  28, 32,  36,  40,  48,  52,  72,  77,  78,  82,   X, 116, 120, 128,   X,   X, false, SL::Aucun},
  {{3, 1, 7},    200,  0,   1,   2,  9,  17,  18,  19,  20,   22,  24,  28, 32,  36,  40,  48,  52,  72,  77,  78,  82,   X, 116, 120, 128,   X,   X, true,  SL::Aucun},
  {{4, 0, 99},   103,  0,   1,   2,  9,  17,  18,  19,  20,   22,  24,  28, 32,  36,  40,  48,  52,  69,  74,  75,   X,  79,  83,  87,  91,  99,   X, true,  SL::Garde},
  // the current layout
  {{},           102,  0,   1,   2,  9,  16,  17,  18,  19,   21,  23,  27, 31,  35,  39,  47,  51,  64,  69,  70,   X,  74,  78,  82,  86,  94,  98, true,  SL::Stocke},
};
// clang-format on
constexpr size_t NombreDispositionsAnciennesCours = std::size(DispositionsCours) - 1;
constexpr size_t PositionActuelleCours = NombreDispositionsAnciennesCours;
static_assert(NombreDispositionsAnciennesCours == 11 &&
              DispositionsCours[PositionActuelleCours].Taille == TailleLigneCours &&
              DispositionsCours[PositionActuelleCours].Flottant == disque_cours::Flottant &&
              DispositionsCours[PositionActuelleCours].Place == disque_cours::Place &&
              DispositionsCours[PositionActuelleCours].Ponderation2 == disque_cours::Ponderation2 &&
              DispositionsCours[PositionActuelleCours].MemoNumero == disque_cours::Memo &&
              DispositionsCours[PositionActuelleCours].Site == disque_cours::Site &&
              DispositionsCours[PositionActuelleCours].CommandeModification ==
                  disque_cours::CommandeModification);
// The first layout whose stored typology of 0 or less means the default one; before it a typology
// record beyond the table's rows is not taken either.
constexpr size_t TypologieSigneeDepuis = 8;
// The layout the registration chose: the current one unless an older base is read.
size_t GDispositionCours = PositionActuelleCours;

// The row T of layout Position into the working record.
bool LireDispositionCours(const uint8_t* T, uint32_t Ident, size_t Position) {
  const TypeDispositionCours& L = DispositionsCours[Position];
  const auto Octet = [T](uint16_t Decalage, uint8_t Defaut) { return Decalage == Absent ? Defaut : T[Decalage]; };
  const auto Mot16 = [T](uint16_t Decalage) { return static_cast<int32_t>(LireLE<uint16_t>(T + Decalage)); };
  const auto Entier = [T](uint16_t Decalage) { return Decalage == Absent ? 0 : LireLE<int32_t>(T + Decalage); };
  InitialiserCours();
  TypeCours& C = CoursCourant();
  C.Ident = static_cast<int32_t>(Ident);
  C.GenreCours = Octet(L.GenreCours, C.GenreCours);
  C.Etat = T[L.Etat];
  C.SemainesPlacees = LireDomaineSemaines(T + L.SemainesPlacees);
  C.Semaines = L.Semaines == Absent ? C.SemainesPlacees : LireDomaineSemaines(T + L.Semaines);
  C.NombreSemaines = L.NombreSemaines == Absent ? TMethodesDomaine::NombreSemaines(C.Semaines) : Mot16(L.NombreSemaines);
  // Layouts without the byte: a course is floating when it takes place on fewer weeks than it names.
  C.Flottant = L.Flottant == Absent ? TMethodesDomaine::NombreSemaines(C.Semaines) != C.NombreSemaines : T[L.Flottant];
  C.Differences = Octet(L.Differences, 0);
  if (!L.DifferencesCopiees && C.Differences != 0) C.Differences = 2;
  C.ModeSemaines = Octet(L.ModeSemaines, 0);
  C.Place = Mot16(L.Place);
  C.Duree = Mot16(L.Duree);
  C.Cout = Entier(L.Cout);
  C.Complement = Entier(L.Complement);
  C.ModeAcces = Octet(L.ModeAcces, 0);
  if (L.Proprietaire != Absent) CopierChaineCourte(C.Proprietaire, T + L.Proprietaire);
  C.Effectif = Entier(L.Effectif);
  if (L.ModifiePar != Absent) {
    CopierChaineCourte(C.ModifiePar, T + L.ModifiePar);
    C.ModifieLe = LireDoubleLE(T + L.ModifieLe);
  } else {
    EcrireChaineCourte(C.ModifiePar, DroitsRequete().CodeUtilisateurCourant());
    C.ModifieLe = Maintenant();
  }
  C.CommandeModification =
      L.CommandeModification == Absent ? CommandeModificationConvertie : LireLE<uint32_t>(T + L.CommandeModification);

  const uint32_t Matiere = LireLE<uint32_t>(T + L.Matiere);
  C.Matiere = ChercherReferenceCours(TableMatieres, TrouverMatiere, Matiere);
  if (C.Matiere == 0) {
    C.Matiere = 1;
    if (Matiere != 0) ReferenceCoursRemplacee();
  }
  C.Ponderation = L.Ponderation == Absent ? 1 : PonderationLue(LireLE<uint32_t>(T + L.Ponderation));
  C.Ponderation2 = PonderationLue(LireLE<uint32_t>(T + L.Ponderation2));
  const int32_t Typologie = LireLE<int32_t>(T + L.Typologie);
  C.Typologie = Typologie > 0 ? ChercherReferenceCours(TableTypologiesCours, TrouverTypologieCours,
                                                       static_cast<uint32_t>(Typologie))
                              : 0;
  if (Position < TypologieSigneeDepuis && C.Typologie > static_cast<uint32_t>(TableTypologiesCours.NombreLignes()))
    C.Typologie = 0;
  if (C.Typologie == 0) {
    if (Typologie > 0) ReferenceCoursRemplacee();
    C.Typologie = TypologieCoursParDefaut();
  }
  if (L.Regroupement != Absent) {
    const uint32_t Regroupement = LireLE<uint32_t>(T + L.Regroupement);
    C.Regroupement = ChercherReferenceCours(TableRegroupementsCours, TrouverRegroupementCours, Regroupement);
    if (C.Regroupement == 0 && Regroupement != 0) ReferenceCoursRemplacee();
  }
  if (L.MemoTexte != Absent) {
    // An older base kept the memo's text in the row: it becomes a memo of its own.
    const std::string Texte(VueChaineCourte(T + L.MemoTexte, LongueurMemoEnLigne));
    if (!Texte.empty()) {
      TableMemosCours.Empiler();
      C.Memo = CreerMemo(Texte) ? TableMemosCours.NumeroCourant() : 0;
      TableMemosCours.Depiler();
    }
  } else if (const uint32_t Memo = LireLE<uint32_t>(T + L.MemoNumero); Memo != 0) {
    C.Memo = ChercherMemo(Memo);
    if (C.Memo == 0) ReferenceCoursRemplacee();
  }
  switch (L.SiteLu) {
    case SL::Aucun:
      C.Site = 0;
      break;
    case SL::Garde:
      break;
    case SL::Stocke: {
      const int32_t Site = LireLE<int32_t>(T + L.Site);
      if (!InstanceSites().SiteOuDefaut(Site, C.Site, GC_Piece) && Site != 0) ReferenceCoursRemplacee();
      break;
    }
  }
  return true;
}

bool ConvertirLectureCours(const uint8_t* T, void*, uint32_t Ident, int32_t Operation, size_t Position) {
  if (Operation == OperationSuppression) return true;
  LireDispositionCours(T, Ident, Position);
  TypeCours& C = CoursCourant();
  if (Operation == OperationInsertion) C.TriSecondaire = 0;
  if (GrilleStockeeDifferente()) {
    ReechelonnerCours(C);
  } else if (PlaceHorsGrille(C.Place, C.Duree)) {
    TracerTables("Cours " + std::to_string(Ident) + " : la place " + std::to_string(C.Place) + " (dur\xE9" "e " +
                 std::to_string(C.Duree) + ") sort de la grille ; le cours est lu non plac\xE9.");
    C.PlaceProposee = C.Place;
    C.Place = PlaceNonPlacee;
    C.Etat = EC_Echec;
    if (LectureTablesEnCours) MarquerBaseModifiee();
  }
  // The row has no record yet and the parent relations are read after the courses: a piece keeps
  // its lock here.
  CalculerVerrouDesSemaines(C);
  return true;
}

bool ConvertirLectureActuelle(const uint8_t* T, void* E, uint32_t Ident, int32_t Operation) {
  return ConvertirLectureCours(T, E, Ident, Operation, PositionActuelleCours);
}
bool ConvertirLectureAncienneCours(const uint8_t* T, void* E, uint32_t Ident, int32_t Operation) {
  return ConvertirLectureCours(T, E, Ident, Operation, GDispositionCours);
}

bool ConvertirEcritureCours(void*, uint8_t* T, uint32_t Ident, int32_t Operation) {
  namespace D = disque_cours;
  if (Operation == OperationSuppression) return true;
  TypeCours& C = CoursCourant();
  T[D::GenreCours] = C.GenreCours;
  T[D::Etat] = C.Etat;
  std::memcpy(T + D::SemainesPlacees, C.SemainesPlacees.Octets, sizeof C.SemainesPlacees.Octets);
  std::memcpy(T + D::Semaines, C.Semaines.Octets, sizeof C.Semaines.Octets);
  T[D::Flottant] = C.Flottant;
  T[D::Differences] = C.Differences;
  T[D::ModeSemaines] = C.ModeSemaines;
  EcrireLE<uint16_t>(T + D::Place, static_cast<uint16_t>(C.Place));
  EcrireLE<uint16_t>(T + D::Duree, static_cast<uint16_t>(C.Duree));
  EcrireLE<uint16_t>(T + D::NombreSemaines, static_cast<uint16_t>(C.NombreSemaines));
  EcrireLE<int32_t>(T + D::Matiere, TableMatieres.IdentDe(C.Matiere, offsetof(TypeMatiere, Ident)));
  EcrireLE<int32_t>(T + D::Ponderation, TablePonderations.IdentDe(C.Ponderation, offsetof(TypePonderation, Ident)));
  EcrireLE<int32_t>(T + D::Ponderation2, TablePonderations.IdentDe(C.Ponderation2, offsetof(TypePonderation, Ident)));
  int32_t Typologie = 0;
  if (C.Typologie != 0) {
    Typologie = TableTypologiesCours.IdentDe(C.Typologie, offsetof(TypeTypologieCours, Ident));
    // A typology deleted under the course: the first row stands for it.
    if (Typologie == 0) Typologie = TableTypologiesCours.IdentDe(1, offsetof(TypeTypologieCours, Ident));
  }
  EcrireLE<int32_t>(T + D::Typologie, Typologie);
  EcrireLE<int32_t>(T + D::Regroupement,
                    TableRegroupementsCours.IdentDe(C.Regroupement, offsetof(TypeRegroupementCours, Ident)));
  EcrireLE<int32_t>(T + D::Cout, C.Cout);
  EcrireLE<int32_t>(T + D::Complement, C.Complement);
  T[D::ModeAcces] = C.ModeAcces;
  PoserChaineCourte(T + D::Proprietaire, C.Proprietaire);
  EcrireLE<uint32_t>(T + D::Memo, NumeroMemo(C.Memo));
  EcrireLE<int32_t>(T + D::Effectif, C.Effectif);
  PoserChaineCourte(T + D::ModifiePar, C.ModifiePar);
  EcrireDoubleLE(T + D::ModifieLe, C.ModifieLe);
  EcrireLE<uint32_t>(T + D::CommandeModification, C.CommandeModification);
  EcrireLE<int32_t>(T + D::Site, InstanceSites().IdentSite(C.Site));
  C.Ident = static_cast<int32_t>(Ident);
  return true;
}

// A course written changes the workloads of its resources.
void AvantModification(int32_t, int32_t, uint32_t) {
  MarquerCoursCourant();
  AjouterRessourcesDuCoursAMettreAJour(TableCours.NumeroCourant());
}
void ApresModification(int32_t, int32_t, uint32_t) {}

}  // namespace

bool TVerificateurCours::VerifierArticle(TErreur*& Erreur) {
  Erreur = nullptr;
  const uint32_t Typologie = CoursCourant().Typologie;
  bool Existe = false;
  if (Typologie != 0 && TableTypologiesCours.Existe()) {
    EmpilerTypologieCoursCourante();
    Existe = XiAllerA(TableTypologiesCours.Magasin(), Typologie);
    DepilerTypologieCoursCourante();
  }
  if (Existe) return true;
  Erreur = new TErreur("Erreur sur le cours numero = " + std::to_string(TableCours.NumeroCourant()));
  return false;
}

void LibererTableCours() { TableCours.Liberer(); }

void CreerTableCours() {
  PlaceNonPlacee = NombrePlaces;
  if (!TableCours.Creer(7)) return;
  void* T = TableCours.Magasin();
  TypeCours& C = CoursCourant();
  struct TypePartie {
    void* Champ;
    int32_t Taille;
    TypeComparaisonXi Comparer;
  };
  const TypePartie Principal{&C.TriPrincipal, 1, ComparerOctetDecroissant},
      Verrou{&C.Verrou, 1, ComparerOctetDecroissant}, Secondaire{&C.TriSecondaire, 1, ComparerOctetDecroissant},
      Etat{&C.Etat, 1, ComparerOctet}, Genre{&C.GenreCours, 1, ComparerOctet}, Cout{&C.Cout, 4, ComparerEntier},
      Matiere{&C.Matiere, 4, ComparerCardinal}, Ident{&C.Ident, 4, ComparerEntier},
      Place{&C.Place, 4, ComparerCardinal},
      ModifiePar{C.ModifiePar, LongueurCodeUtilisateurCours + 1, ComparerChainesCourtes};
  const auto Cle = [&](int N) { return TypePartie{&C.ClesPlacement[N], 4, ComparerEntier}; };
  const auto Definir = [&](int32_t Index, std::initializer_list<TypePartie> Parties) {
    XiDefinirIndex(T, Index, static_cast<int32_t>(Parties.size()), false);
    int32_t i = 0;
    for (const TypePartie& P : Parties) XiDefinirPartieCle(T, Index, ++i, P.Champ, P.Taille, P.Comparer);
  };
  Definir(IndexEtatCours, {Principal, Verrou, Secondaire, Etat, Genre, Cout});
  Definir(IndexMatiereCours, {Matiere});
  Definir(IndexPlacementCours, {Principal, Verrou, Secondaire, Cle(0), Cle(1), Cle(2), Genre, Cle(3), Cle(4)});
  Definir(IndexIdentCours, {Ident});
  Definir(IndexPlaceCours, {Principal, Secondaire, Place});
  Definir(IndexModifieParCours, {ModifiePar});
  Definir(IndexGenreCours, {Genre});
}

void EmpilerCoursCourant() { TableCours.Empiler(); }
void DepilerCoursCourant() { TableCours.Depiler(); }

bool TrouverCours(uint32_t Ident) { return TableCours.TrouverIdent(IndexIdentCours, offsetof(TypeCours, Ident), Ident); }

uint32_t ChercherCours(uint32_t Ident) {
  return TableCours.ChercherIdent(IndexIdentCours, offsetof(TypeCours, Ident), Ident);
}

int32_t IdentCours(uint32_t Cours) { return TableCours.IdentDe(Cours, offsetof(TypeCours, Ident)); }

bool ParcourirCours(TypeRoutineXi Action, void* Argument) { return TableCours.Parcourir(Action, Argument); }

void InitialiserCours() {
  if (!TableCours.Existe()) return;
  TypeCours& C = CoursCourant();
  C = TypeCours{};
  C.GenreCours = GC_Simple;
  C.Etat = EC_APoser;
  C.Place = PlaceNonPlacee;
  C.TriSecondaire = 1;
  C.TriPrincipal = 1;
  C.Matiere = 1;
  // Both weightings start on the default row, so that a new course writes and reads back the same.
  C.Ponderation = C.Ponderation2 = ChercherPonderationParDefaut();
  C.Typologie = TypologieCoursParDefaut();
  C.Site = InstanceSites().SiteParDefaut(GC_Piece);
}

bool InsererCoursCourant() {
  if (!TableCours.Existe()) return false;
  // Not in the store yet, so without a parent relation: a piece keeps the lock it was given.
  CalculerVerrouDesSemaines(CoursCourant());
  return TableCours.Inserer();
}

void CreerCoursParDefaut() {
  EmpilerCommande(CM_CREER_COURS_PAR_DEFAUT);
  DepilerCommande();
}

void CalculerVerrouCoursCourant() {
  if (!TableCours.Existe()) return;
  TypeCours& C = CoursCourant();
  if (C.GenreCours == GC_Piece && VerrouPiecesDuParent && !C.Semaines.EstVide()) {
    // The parent's lock; a piece whose parent cannot be found keeps its own. The working record may
    // hold changes not yet written: it is put back as it was, with the lock.
    const TypeCours Sauve = C;
    uint8_t Verrou = C.Verrou;
    EmpilerCoursCourant();
    if (TrouverCoursParent() && CoursCourant().GenreCours == GC_Parent) {
      CalculerVerrouDesSemaines(CoursCourant());
      Verrou = CoursCourant().Verrou;
    }
    DepilerCoursCourant();
    CoursCourant() = Sauve;
    CoursCourant().Verrou = Verrou;
    return;
  }
  CalculerVerrouDesSemaines(C);
}

TypeDomaineHebdomadaire DomaineEffectifCoursCourant() {
  if (TableCours.NumeroCourant() == 0) return {};
  const TypeCours& C = CoursCourant();
  return EstEtatPlace(C.Etat) ? C.SemainesPlacees : C.Semaines;
}

TypeEtatCours StatutCoursPrioritaire(TypeEtatCours A, TypeEtatCours B) {
  // By value: failed 6, locked 2, placed 4, to be placed 5, kept out 1, soft-locked 3.
  static constexpr uint8_t Priorites[NombreEtatsCours] = {6, 2, 4, 5, 1, 3};
  const auto Priorite = [](TypeEtatCours E) { return E < NombreEtatsCours ? Priorites[E] : 0; };
  return Priorite(A) > Priorite(B) ? A : B;
}

uint32_t CoursCourantSite() { return TableCours.NumeroCourant() != 0 ? CoursCourant().Site : 0; }

void MarquerCoursCourant() {
  if (GMarquageSuspendu > 0 || TableCours.NumeroCourant() == 0) return;
  TypeCours& C = CoursCourant();
  EcrireChaineCourte(C.ModifiePar, DroitsRequete().CodeUtilisateurCourant());
  C.ModifieLe = Maintenant();
  C.CommandeModification = CommandeInitiale();
  XiModifier(TableCours.Magasin());
}

void SuspendreMarquageCours(bool Reprise) {
  if (!Reprise)
    ++GMarquageSuspendu;
  else if (GMarquageSuspendu > 0)
    --GMarquageSuspendu;
}

bool MarquageCoursSuspendu() { return GMarquageSuspendu > 0; }

bool ApresChargementCours() { return CompleterTableApresLecture(CreerCoursParDefaut); }

void TraiterFusionCours() {}

void SurChangementBaseCours() {}

bool CoursAvecPonderation(void* Options) {
  const uint32_t O = Options ? *static_cast<const uint32_t*>(Options) : 0;
  const uint32_t P = TablePonderations.NumeroCourant();
  if (P == 0 || TableCours.NumeroCourant() == 0) return false;
  return ((O & AvecPremierePonderation) != 0 && CoursCourant().Ponderation == P) ||
         ((O & AvecSecondePonderation) != 0 && CoursCourant().Ponderation2 == P);
}

bool CoursAvecTypologie(void*) {
  const uint32_t T = TableTypologiesCours.NumeroCourant();
  return T != 0 && TableCours.NumeroCourant() != 0 && CoursCourant().Typologie == T;
}

bool CoursAvecRegroupement(void*) {
  const uint32_t R = TableRegroupementsCours.NumeroCourant();
  return R != 0 && TableCours.NumeroCourant() != 0 && CoursCourant().Regroupement == R;
}

bool CoursDeLaMatiereCourante(void*) {
  const uint32_t M = TableMatieres.NumeroCourant();
  if (M == 0 || TableCours.NumeroCourant() == 0 || CoursCourant().Matiere != M) return false;
  return CoursCourant().GenreCours != GC_Parent || PiecesDeMemeMatiere();
}

bool PiecesDeMemeMatiere() {
  if (TableCours.NumeroCourant() == 0 || (CoursCourant().Differences & 4) == 0) return true;
  struct TypeArgument {
    uint32_t Matiere;
    uint32_t Parent;
  } Argument{CoursCourant().Matiere, TableCours.NumeroCourant()};
  const auto AutreMatiere = [](void* A) {
    const auto* Arg = static_cast<const TypeArgument*>(A);
    return TableCours.NumeroCourant() != Arg->Parent && CoursCourant().Matiere != Arg->Matiere;
  };
  return !ParcourirCoursEtFils(AutreMatiere, &Argument, false);
}

bool ParcourirCoursSi(uint32_t Site, TypeRoutineXi Action, void* Argument) {
  if (!TableCours.Existe()) return false;
  const auto DuSite = [](void* S) { return CoursCourant().Site == *static_cast<const uint32_t*>(S); };
  return XiParcourir(TableCours.Magasin(), 0, Action, Argument, DuSite, &Site, true);
}

bool CollecterCours(void* Ensemble) {
  EnsembleAjouter(TableCours.NumeroCourant(), *static_cast<TypeEnsembleTrie*>(Ensemble));
  return false;
}

bool CollecterCoursParent(void* Ensemble) {
  if (CoursCourant().GenreCours == GC_Parent) CollecterCours(Ensemble);
  return false;
}

bool CollecterCoursSansSite(void* Ensemble) {
  if (CoursCourant().Site == 0) CollecterCours(Ensemble);
  return false;
}

void CoursOuParents(const TypeEnsembleTrie& Liste, TypeEnsembleTrie& Resultat) {
  // Read first: Resultat may be Liste itself.
  const std::vector<uint32_t> Cours(Liste.Elements, Liste.Elements + std::max(Liste.Nombre, 0));
  EnsembleVider(Resultat);
  TRetourPosition Retour(TableCours);
  for (const uint32_t N : Cours) {
    const bool Present = TableCours.Existe() && XiAllerA(TableCours.Magasin(), N);
    EnsembleEmpiler(Present ? CoursParent() : N, Resultat);
  }
}

void RemplacerCoursDisparus(TypeEnsembleTrie& Liste, const TypeEnsembleTrie& Remplacants) {
  const auto Present = [](uint32_t N) {
    TRetourPosition Retour(TableCours);
    return N != 0 && TableCours.Existe() && XiAllerA(TableCours.Magasin(), N);
  };
  const std::vector<uint32_t> Cours(Liste.Elements, Liste.Elements + std::max(Liste.Nombre, 0));
  std::vector<uint32_t> Entrants;
  for (size_t I = Cours.size(); I-- > 0;) {
    if (Present(Cours[I])) continue;
    EnsembleSupprimerPosition(static_cast<int32_t>(I) + 1, Liste);
    if (I < static_cast<size_t>(std::max(Remplacants.Nombre, 0)) && Present(Remplacants.Elements[I]))
      Entrants.push_back(Remplacants.Elements[I]);
  }
  for (const uint32_t N : Entrants) EnsembleAjouter(N, Liste);
}

bool CoursParentHorsEnsemble(void* Ensemble) {
  int32_t Position = 0;
  return !EnsembleChercher(CoursParent(), *static_cast<const TypeEnsembleTrie*>(Ensemble), Position);
}

bool SiteNommeParUnCours(uint32_t Site) {
  return Site != 0 && ParcourirCoursSi(Site, [](void*) { return true; }, nullptr);
}

namespace {
// The course command that sets the site.
constexpr CodeCommandeModification CodeModifierSiteCours = 0x8019021D;
TypeReporterSiteCours GReportSiteAvant = nullptr;
}  // namespace

bool ModifierSitesCours(const std::vector<uint32_t>& Cours, uint32_t Site) {
  if (!TableCours.Existe()) return Cours.empty();
  TRetourPosition Garde(TableCours);
  bool Succes = true;
  for (const uint32_t C : Cours)
    if (C == 0 || !XiAllerA(TableCours.Magasin(), C))
      Succes = false;
    else if (CoursCourant().Site != Site)
      Succes = TableCours.ModifierLigne(CodeModifierSiteCours, [Site](TypeCours& L) { L.Site = Site; }) && Succes;
  return Succes;
}

void RetirerSiteDesCours(uint32_t Supprime) {
  if (Supprime == 0) return;
  std::vector<uint32_t> Cours;
  ParcourirCoursSi(
      Supprime,
      [](void* Liste) {
        static_cast<std::vector<uint32_t>*>(Liste)->push_back(TableCours.NumeroCourant());
        return false;
      },
      &Cours);
  ModifierSitesCours(Cours, 0);
}

void InscrireCours() {
  TypeInscriptionTable I;
  I.Tampon = GTamponCours;
  I.TailleLigne = TailleLigneCours;
  I.Extension = ".CRS";
  I.ConvertirLecture = ConvertirLectureActuelle;
  I.ConvertirEcriture = ConvertirEcritureCours;
  I.CompleterApresLecture = ApresChargementCours;
  I.AvantModification = AvantModification;
  I.ApresModification = ApresModification;
  I.Trouver = TrouverCours;
  I.TraiterFusion = TraiterFusionCours;
  std::array<TTableUniteBase::TypeDispositionAncienne, NombreDispositionsAnciennesCours> Anciennes{};
  for (size_t i = 0; i < Anciennes.size(); ++i)
    Anciennes[i] = {DispositionsCours[i].Borne, DispositionsCours[i].Taille, ConvertirLectureAncienneCours};
  const int32_t Numero = TableCours.Inscrire(std::move(I), Anciennes, &GDispositionCours);
  RemplacerVerificateur(GVerificateurCours, Numero);
}

void InitialiserUniteCours() {
  TracerModule("Initialisation du module Cours.");
  TableCours.Demarrer();
  GControleSiteCoursAvant = DefinirControleSiteNomme(NS_Cours, SiteNommeParUnCours);
  GReportSiteAvant = DefinirReportSiteCours(RetirerSiteDesCours);
}

void FinaliserUniteCours() {
  TracerModule("Finalisation du module Cours.");
  DefinirControleSiteNomme(NS_Cours, GControleSiteCoursAvant);
  DefinirReportSiteCours(std::exchange(GReportSiteAvant, nullptr));
  GControleSiteCoursAvant = nullptr;
  GVerificateurCours.reset();
  TableCours.Arreter();
  GMarquageSuspendu = 0;
}
