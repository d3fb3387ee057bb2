#include "model/resources/Cours.h"

#include <cstring>
#include <memory>
#include <string>

#include "model/placement/Sites.h"
#include "model/resources/Matieres.h"
#include "model/resources/MemosCours.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RegroupementsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/TypologiesCours.h"
#include "model/tables/Voisinage.h"
#include "runtime/DateHeure.h"
#include "runtime/Arbres.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeCours> TableCours(CT_CRS);
int32_t PlaceNonPlacee = 20;
bool VerrouPiecesDuParent = true;

namespace {

namespace D = disque_cours;

uint8_t GTampon[TailleLigneCours];
std::unique_ptr<TVerificateurCours> GVerificateur;
int32_t GMarquageSuspendu = 0;
TypeSiteNomme GControleSiteAvant = nullptr;

TypeCours& Courant() { return TableCours.Ligne(); }

// The record of the row that Trouver finds for Ident in the table of Unite, 0 when none or for
// identifier 0; its position kept.
template <class F>
uint32_t Chercher(TTableUniteBase& Unite, F&& Trouver, uint32_t Ident) {
  if (!Unite.Existe() || Ident == 0) return 0;
  Unite.Empiler();
  const uint32_t Numero = Trouver(Ident) ? Unite.NumeroCourant() : 0;
  Unite.Depiler();
  return Numero;
}

// A reference of the file that names no row was replaced: a base being read is then modified.
void Remplacee() {
  if (LectureTablesEnCours) MarquerBaseModifiee();
}

// A weighting identifier of the file as a record; the default row (1) when it names none.
uint32_t PonderationLue(uint32_t Ident) {
  const uint32_t P = Chercher(TablePonderations, TrouverPonderation, Ident);
  if (P != 0 && P <= static_cast<uint32_t>(TablePonderations.NombreLignes())) return P;
  if (Ident != 0) Remplacee();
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

bool ConvertirLecture(const uint8_t* T, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  InitialiserCours();
  TypeCours& C = Courant();
  C.Ident = static_cast<int32_t>(Ident);
  C.GenreCours = T[D::GenreCours];
  C.Etat = T[D::Etat];
  C.SemainesPlacees = LireDomaineSemaines(T + D::SemainesPlacees);
  C.Semaines = LireDomaineSemaines(T + D::Semaines);
  C.Flottant = T[D::Flottant];
  C.Differences = T[D::Differences];
  C.ModeSemaines = T[D::ModeSemaines];
  C.Place = LireLE<uint16_t>(T + D::Place);
  C.Duree = LireLE<uint16_t>(T + D::Duree);
  C.NombreSemaines = LireLE<uint16_t>(T + D::NombreSemaines);
  C.Cout = LireLE<int32_t>(T + D::Cout);
  C.Complement = LireLE<int32_t>(T + D::Complement);
  C.ModeAcces = T[D::ModeAcces];
  CopierChaineCourte(C.Proprietaire, T + D::Proprietaire);
  C.Effectif = LireLE<int32_t>(T + D::Effectif);
  CopierChaineCourte(C.ModifiePar, T + D::ModifiePar);
  C.ModifieLe = LireDoubleLE(T + D::ModifieLe);
  C.CommandeModification = LireLE<uint32_t>(T + D::CommandeModification);

  const uint32_t Matiere = LireLE<uint32_t>(T + D::Matiere);
  C.Matiere = Chercher(TableMatieres, TrouverMatiere, Matiere);
  if (C.Matiere == 0) {
    C.Matiere = 1;
    if (Matiere != 0) Remplacee();
  }
  C.Ponderation = PonderationLue(LireLE<uint32_t>(T + D::Ponderation));
  C.Ponderation2 = PonderationLue(LireLE<uint32_t>(T + D::Ponderation2));
  const int32_t Typologie = LireLE<int32_t>(T + D::Typologie);
  C.Typologie = Typologie > 0 ? Chercher(TableTypologiesCours, TrouverTypologieCours, static_cast<uint32_t>(Typologie)) : 0;
  if (C.Typologie == 0) {
    if (Typologie > 0) Remplacee();
    C.Typologie = TypologieCoursParDefaut();
  }
  const uint32_t Regroupement = LireLE<uint32_t>(T + D::Regroupement);
  C.Regroupement = Chercher(TableRegroupementsCours, TrouverRegroupementCours, Regroupement);
  if (C.Regroupement == 0 && Regroupement != 0) Remplacee();
  const uint32_t Memo = LireLE<uint32_t>(T + D::Memo);
  C.Memo = Memo != 0 ? ChercherMemo(Memo) : 0;
  if (C.Memo == 0 && Memo != 0) Remplacee();
  const int32_t Site = LireLE<int32_t>(T + D::Site);
  if (!InstanceSites().SiteOuDefaut(Site, C.Site, GC_Piece) && Site != 0) Remplacee();

  if (PlaceHorsGrille(C.Place, C.Duree)) {
    TracerTables("Cours " + std::to_string(Ident) + " : la place " + std::to_string(C.Place) + " (dur\xE9" "e " +
                 std::to_string(C.Duree) + ") sort de la grille ; le cours est lu non plac\xE9.");
    C.PlaceProposee = C.Place;
    C.Place = PlaceNonPlacee;
    C.Etat = EC_Echec;
    if (LectureTablesEnCours) MarquerBaseModifiee();
  }
  if (Operation == OperationInsertion) C.TriSecondaire = 0;
  // The row has no record yet and the parent relations are read after the courses: a piece keeps
  // its lock here.
  CalculerVerrouDesSemaines(C);
  return true;
}

bool ConvertirEcriture(void*, uint8_t* T, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeCours& C = Courant();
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

void AvantModification(int32_t, int32_t, uint32_t) { MarquerCoursCourant(); }
void ApresModification(int32_t, int32_t, uint32_t) {}

}  // namespace

bool TVerificateurCours::VerifierArticle(TErreur*& Erreur) {
  Erreur = nullptr;
  const uint32_t Typologie = Courant().Typologie;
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
  TypeCours& C = Courant();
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
  TypeCours& C = Courant();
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
  CalculerVerrouDesSemaines(Courant());
  return TableCours.Inserer();
}

void CreerCoursParDefaut() {
  EmpilerCommande(CM_CREER_COURS_PAR_DEFAUT);
  DepilerCommande();
}

void CalculerVerrouCoursCourant() {
  if (!TableCours.Existe()) return;
  TypeCours& C = Courant();
  if (C.GenreCours == GC_Piece && VerrouPiecesDuParent && !C.Semaines.EstVide()) {
    // The parent's lock; a piece whose parent cannot be found keeps its own. The working record may
    // hold changes not yet written: it is put back as it was, with the lock.
    const TypeCours Sauve = C;
    uint8_t Verrou = C.Verrou;
    EmpilerCoursCourant();
    if (TrouverCoursParent() && Courant().GenreCours == GC_Parent) {
      CalculerVerrouDesSemaines(Courant());
      Verrou = Courant().Verrou;
    }
    DepilerCoursCourant();
    Courant() = Sauve;
    Courant().Verrou = Verrou;
    return;
  }
  CalculerVerrouDesSemaines(C);
}

TypeDomaineHebdomadaire DomaineEffectifCoursCourant() {
  if (TableCours.NumeroCourant() == 0) return {};
  const TypeCours& C = Courant();
  return EstEtatPlace(C.Etat) ? C.SemainesPlacees : C.Semaines;
}

TypeEtatCours StatutCoursPrioritaire(TypeEtatCours A, TypeEtatCours B) {
  // By value: failed 6, locked 2, placed 4, to be placed 5, kept out 1, soft-locked 3.
  static constexpr uint8_t Priorites[NombreEtatsCours] = {6, 2, 4, 5, 1, 3};
  const auto Priorite = [](TypeEtatCours E) { return E < NombreEtatsCours ? Priorites[E] : 0; };
  return Priorite(A) > Priorite(B) ? A : B;
}

uint32_t CoursCourantSite() { return TableCours.NumeroCourant() != 0 ? Courant().Site : 0; }

void MarquerCoursCourant() {
  if (GMarquageSuspendu > 0 || TableCours.NumeroCourant() == 0) return;
  TypeCours& C = Courant();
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
  return ((O & AvecPremierePonderation) != 0 && Courant().Ponderation == P) ||
         ((O & AvecSecondePonderation) != 0 && Courant().Ponderation2 == P);
}

bool CoursAvecTypologie(void*) {
  const uint32_t T = TableTypologiesCours.NumeroCourant();
  return T != 0 && TableCours.NumeroCourant() != 0 && Courant().Typologie == T;
}

bool CoursAvecRegroupement(void*) {
  const uint32_t R = TableRegroupementsCours.NumeroCourant();
  return R != 0 && TableCours.NumeroCourant() != 0 && Courant().Regroupement == R;
}

bool CoursDeLaMatiereCourante(void*) {
  const uint32_t M = TableMatieres.NumeroCourant();
  if (M == 0 || TableCours.NumeroCourant() == 0 || Courant().Matiere != M) return false;
  return Courant().GenreCours != GC_Parent || PiecesDeMemeMatiere();
}

bool PiecesDeMemeMatiere() {
  if (TableCours.NumeroCourant() == 0 || (Courant().Differences & 4) == 0) return true;
  struct TypeArgument {
    uint32_t Matiere;
    uint32_t Parent;
  } Argument{Courant().Matiere, TableCours.NumeroCourant()};
  const auto AutreMatiere = [](void* A) {
    const auto* Arg = static_cast<const TypeArgument*>(A);
    return TableCours.NumeroCourant() != Arg->Parent && Courant().Matiere != Arg->Matiere;
  };
  return !ParcourirCoursEtFils(AutreMatiere, &Argument, false);
}

bool ParcourirCoursSi(uint32_t Site, TypeRoutineXi Action, void* Argument) {
  if (!TableCours.Existe()) return false;
  const auto DuSite = [](void* S) { return Courant().Site == *static_cast<const uint32_t*>(S); };
  return XiParcourir(TableCours.Magasin(), 0, Action, Argument, DuSite, &Site, true);
}

bool CollecterCours(void* Ensemble) {
  EnsembleAjouter(TableCours.NumeroCourant(), *static_cast<TypeEnsembleTrie*>(Ensemble));
  return false;
}

bool CollecterCoursParent(void* Ensemble) {
  if (Courant().GenreCours == GC_Parent) CollecterCours(Ensemble);
  return false;
}

bool CollecterCoursSansSite(void* Ensemble) {
  if (Courant().Site == 0) CollecterCours(Ensemble);
  return false;
}

bool CoursParentHorsEnsemble(void* Ensemble) {
  int32_t Position = 0;
  return !EnsembleChercher(CoursParent(), *static_cast<const TypeEnsembleTrie*>(Ensemble), Position);
}

bool SiteNommeParUnCours(uint32_t Site) {
  return Site != 0 && ParcourirCoursSi(Site, [](void*) { return true; }, nullptr);
}

void InscrireCours() {
  TypeInscriptionTable I;
  I.Tampon = GTampon;
  I.TailleLigne = TailleLigneCours;
  I.Extension = ".CRS";
  I.ConvertirLecture = ConvertirLecture;
  I.ConvertirEcriture = ConvertirEcriture;
  I.CompleterApresLecture = ApresChargementCours;
  I.AvantModification = AvantModification;
  I.ApresModification = ApresModification;
  I.Trouver = TrouverCours;
  I.TraiterFusion = TraiterFusionCours;
  const int32_t Numero = TableCours.Inscrire(std::move(I));
  RemplacerVerificateur(GVerificateur, Numero);
}

void InitialiserUniteCours() {
  TracerModule("Initialisation du module Cours.");
  TableCours.Demarrer();
  GControleSiteAvant = DefinirControleSiteNomme(NS_Cours, SiteNommeParUnCours);
}

void FinaliserUniteCours() {
  TracerModule("Finalisation du module Cours.");
  DefinirControleSiteNomme(NS_Cours, GControleSiteAvant);
  GControleSiteAvant = nullptr;
  GVerificateur.reset();
  TableCours.Arreter();
  GMarquageSuspendu = 0;
}
