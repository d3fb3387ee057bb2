#include "model/resources/Matieres.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "model/resources/CommandesCours.h"
#include "model/resources/Cours.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/Ensembles.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/RelationsMatieres.h"
#include "model/tables/RelationsRessourceMatiere.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Casse.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeMatiere> TableMatieres(CT_MAT);

namespace {

TypeMatiere& MatiereCourante() {
  return TableMatieres.Ligne();
}
uint32_t& CompteurTableMatieres() {
  return CompteursTables[CompteurMatieres];
}

// The disk layouts of a subject by base version, the oldest first, the current one last. Offsets of
// the row; Absent where a layout lacks the field (zero or empty then). The code and the label were
// shorter in some layouts: their widths are the layout's.
using disposition::Absent;
struct TypeDispositionMatiere {
  TypeBorneVersion Borne;  // read for bases older than this (the current layout: none)
  uint32_t Taille;
  uint16_t Code, LongueurCode, Identifiant, Libelle, LongueurLibelle, NomComplet, Couleur, Coefficient,
      MaxHeuresJour, MaxHeuresHebdo, NonImprimable, Proprietaire, Numero;
  bool CoefficientEnUnites;  // stored in whole units, kept in hundredths
};
using disposition::X;
// clang-format off
constexpr TypeDispositionMatiere DispositionsMatiere[] = {
  // bound               size code /16  id   lib  /30  nom  coul coef jour hebdo nimp own  num  units
  {{2, 0, 2},             112,  0,   8,   X,   9,  30,  40, 108,  X,   X,   X,    X,   X,   X, false},
  {{2, 0, 3},             116,  0,   8,   X,   9,  30,  40, 108,  X,   X,   X,    X,   X,   X, false},
  {{2, 0, 67},            108,  0,   6,   X,   7,  18,  26,  92,  X,  96,   X,    X,   X,   X, false},
  {{2, 0, 68},             56,  0,   8,   X,   9,  30,   X,  40,  X,  44,   X,    X,   X,   X, false},
  {{2, 0, 104},           124,  0,   8,   X,   9,  30,  40, 108,  X, 112,   X,    X,   X,   X, false},
  {{3, 0, 0},             128,  0,   8,   X,   9,  30,  40, 108,  X, 112,   X,  124,   X,   X, false},
  {{3, 1, 14, 0, 4},      132,  0,   8,   X,   9,  30,  40, 108,  X, 112, 116,  128,   X,   X, false},
  // The numbers of these rows are given anew: numbers are read from the next layout on.
  {{3, 1, 99},            140,  0,   8,   X,   9,  30,  40, 108,  X, 112, 116,  128, 129,   X, false},
  {{4, 0, 6},             148,  0,  16,   X,  17,  30,  48, 116,  X, 120, 124,  136, 137, 144, false},
  {{4, 0, 7},             152,  0,  16,   X,  17,  30,  48, 116, 120, 124, 128, 140, 141, 148, true},
  {{4, 0, 9},             152,  0,  16,   X,  17,  30,  48, 116, 120, 124, 128, 140, 141, 148, false},
  {{4, 0, 99},            232,  0,  16,  17,  98,  30, 129, 196, 200, 204, 208, 220, 221, 228, false},
  // the current layout
  {{},                    228,  0,  16,  17,  98,  30, 129, 196, 200, 204, 208, 216, 217, 224, false},
};
// clang-format on
constexpr size_t PositionActuelleMatiere = std::size(DispositionsMatiere) - 1;
constexpr TypeDispositionMatiere ActuelleMatiere = DispositionsMatiere[PositionActuelleMatiere];
static_assert(ActuelleMatiere.Taille == TailleLigneMatiere && ActuelleMatiere.Code == DecalageMatiereCode &&
              ActuelleMatiere.Identifiant == DecalageMatiereIdentifiant &&
              ActuelleMatiere.Libelle == DecalageMatiereLibelle &&
              ActuelleMatiere.NomComplet == DecalageMatiereNomComplet &&
              ActuelleMatiere.Couleur == DecalageMatiereCouleur &&
              ActuelleMatiere.Coefficient == DecalageMatiereCoefficient &&
              ActuelleMatiere.MaxHeuresJour == DecalageMatiereMaxJour &&
              ActuelleMatiere.MaxHeuresHebdo == DecalageMatiereMaxHebdo &&
              ActuelleMatiere.NonImprimable == DecalageMatiereNonImprimable &&
              ActuelleMatiere.Proprietaire == DecalageMatiereProprietaire &&
              ActuelleMatiere.Numero == DecalageMatiereNumero &&
              ActuelleMatiere.LongueurCode == LongueurCodeMatiere &&
              ActuelleMatiere.LongueurLibelle == LongueurLibelleMatiere);
static_assert(std::size(DispositionsMatiere) == 13);
// The layout the registration chose: the current one unless an older base is read.
size_t GDispositionMatiere = PositionActuelleMatiere;
constexpr uint32_t TailleMaximale = [] {
  uint32_t T = 0;
  for (const TypeDispositionMatiere& L : DispositionsMatiere) T = std::max(T, L.Taille);
  return T;
}();
uint8_t GTamponMatieres[TailleMaximale];

using disposition::Chaine;
using disposition::Entier;

// The fields that layout L stores, from its row at Tampon; those it lacks cleared. The identifier, the
// number and the sorts kept in memory are not touched.
void LireChamps(const TypeDispositionMatiere& L, const uint8_t* Tampon, TypeMatiere& M) {
  M.Code[0] = M.Identifiant[0] = M.Libelle[0] = M.NomComplet[0] = M.Proprietaire[0] = 0;
  M.NonImprimable = 0;
  Chaine(M.Code, Tampon, L.Code, L.LongueurCode);
  Chaine(M.Identifiant, Tampon, L.Identifiant);
  Chaine(M.Libelle, Tampon, L.Libelle, L.LongueurLibelle);
  Chaine(M.NomComplet, Tampon, L.NomComplet);
  M.Couleur = Entier(Tampon, L.Couleur);
  M.CoefficientLUXO = Entier(Tampon, L.Coefficient);
  if (L.CoefficientEnUnites) M.CoefficientLUXO = static_cast<int32_t>(static_cast<uint32_t>(M.CoefficientLUXO) * 100u);
  M.MaxHeuresJour = Entier(Tampon, L.MaxHeuresJour);
  M.MaxHeuresHebdo = Entier(Tampon, L.MaxHeuresHebdo);
  if (L.NonImprimable != Absent) M.NonImprimable = Tampon[L.NonImprimable];
  Chaine(M.Proprietaire, Tampon, L.Proprietaire);
}

bool ConvertirLectureMatieres(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  const TypeDispositionMatiere& L = DispositionsMatiere[GDispositionMatiere];
  TypeMatiere& M = MatiereCourante();
  M = TypeMatiere{};
  M.Ident = static_cast<int32_t>(Ident);
  LireChamps(L, Tampon, M);
  if (L.Numero != Absent) {
    M.Numero = LireLE<uint32_t>(Tampon + L.Numero);
    if (CompteurTableMatieres() < M.Numero) CompteurTableMatieres() = M.Numero;
  } else {
    M.Numero = ++CompteurTableMatieres();  // in file order
  }
  M.TriSecondaire = 0;
  M.TriPrincipal = 1;
  return true;
}

bool ConvertirEcritureMatieres(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeMatiere& M = MatiereCourante();
  PoserChaineCourte(Tampon + DecalageMatiereCode, M.Code);
  PoserChaineCourte(Tampon + DecalageMatiereIdentifiant, M.Identifiant);
  PoserChaineCourte(Tampon + DecalageMatiereLibelle, M.Libelle);
  PoserChaineCourte(Tampon + DecalageMatiereNomComplet, M.NomComplet);
  EcrireLE<int32_t>(Tampon + DecalageMatiereCouleur, M.Couleur);
  EcrireLE<int32_t>(Tampon + DecalageMatiereCoefficient, M.CoefficientLUXO);
  EcrireLE<int32_t>(Tampon + DecalageMatiereMaxJour, M.MaxHeuresJour);
  EcrireLE<int32_t>(Tampon + DecalageMatiereMaxHebdo, M.MaxHeuresHebdo);
  Tampon[DecalageMatiereNonImprimable] = M.NonImprimable;
  PoserChaineCourte(Tampon + DecalageMatiereProprietaire, M.Proprietaire);
  EcrireLE<uint32_t>(Tampon + DecalageMatiereNumero, M.Numero);
  M.Ident = static_cast<int32_t>(Ident);
  return true;
}

// A label that stands for a subject to be given: the translated text, or its French fallback.
bool EstLibelleGenerique(std::string_view Libelle, std::string_view Cle, std::string_view Repli) {
  std::string Texte = TraduireCle(Cle);
  if (Texte.empty()) Texte = Repli;
  return Libelle == Texte;
}

// The kind of the subjects' table among the entities of the families.
constexpr uint8_t GenreEntiteMatiere = 0;

// The text fields of the field commands, by code.
struct TypeChampTexteMatiere {
  uint32_t Code;
  size_t Decalage;
  uint32_t Largeur;
};
constexpr TypeChampTexteMatiere ChampsTextesMatiere[] = {
    {CM_MODIFIER_IDENT_MATIERE, offsetof(TypeMatiere, Code), LongueurCodeMatiere},
    {CM_MODIFIER_LIBELLE_MATIERE, offsetof(TypeMatiere, Libelle), LongueurLibelleMatiere},
    {CM_MODIFIER_NOM_COMPLET_MATIERE, offsetof(TypeMatiere, NomComplet), LongueurNomCompletMatiere},
    {CM_MODIFIER_PROPRIETAIRE_MATIERE, offsetof(TypeMatiere, Proprietaire), LongueurProprietaireMatiere},
    {CM_MODIFIER_IDENTIFIANT_MATIERE, offsetof(TypeMatiere, Identifiant), LongueurIdentifiantMatiere},
};
// The value fields, by code; Octet for the one-byte flag.
struct TypeChampValeurMatiere {
  uint32_t Code;
  size_t Decalage;
  bool Octet;
};
constexpr TypeChampValeurMatiere ChampsValeursMatiere[] = {
    {CM_MODIFIER_MAXHEURESJOUR_MATIERE, offsetof(TypeMatiere, MaxHeuresJour), false},
    {CM_MODIFIER_MAXHEURESHEBDO_MATIERE, offsetof(TypeMatiere, MaxHeuresHebdo), false},
    {CM_MODIFIER_COULEUR_MATIERE, offsetof(TypeMatiere, Couleur), false},
    {CM_MODIFIER_COEFF_LUXO_MATIERE, offsetof(TypeMatiere, CoefficientLUXO), false},
    {CM_MODIFIER_NON_IMPRIMABLE_MATIERE, offsetof(TypeMatiere, NonImprimable), true},
};
uint8_t* AdresseDansMatiere(TypeMatiere& M, size_t Decalage) {
  return reinterpret_cast<uint8_t*>(&M) + Decalage;
}

// Some course names subject record Matiere.
bool CoursNommeMatiere(uint32_t Matiere) {
  if (!TableCours.Existe()) return false;
  TRetourPosition Retour(TableCours);
  TableCours.Ligne().Matiere = Matiere;
  XiChercher(TableCours.Magasin(), IndexMatiereCours);
  return XiResultat == XiCleEgale;
}

// A set form of a change: nothing (True) for an empty set; without the right to modify subjects
// False; otherwise pushes Code, runs Changer on each subject of the set, answers status True with the
// subjects changed for the colours, an empty set for the others, and pops. The colours answer True,
// the others the last change's result.
template <class F>
bool ChangerMatieres(CodeCommandeModification Code, const std::vector<uint32_t>& Matieres, F&& Changer) {
  if (Matieres.empty()) return true;
  if (!DroitsRequete().PeutModifierMatiere()) return false;
  EmpilerCommande(Code);
  std::vector<int32_t> Changees;
  const bool Dernier = SurChaqueLigne(TableMatieres, Matieres, [&](uint32_t) {
    const int32_t Ident = MatiereCourante().Ident;
    const bool Change = Changer();
    if (Change) Changees.push_back(Ident);
    return Change;
  });
  const bool Couleurs = Code == CM_MODIFIER_COULEUR_MATIERES_DU_TABLEAU;
  RepondreEnsemble(Code, Couleurs ? Changees : std::vector<int32_t>{});
  DepilerCommande();
  return Couleurs || Dernier;
}

}  // namespace

void LibererTableMatieres() {
  TableMatieres.Liberer();
}

void CreerTableMatieres() {
  if (!TableMatieres.Creer(9)) return;
  void* T = TableMatieres.Magasin();
  TypeMatiere& M = MatiereCourante();
  constexpr int32_t Code = LongueurCodeMatiere + 1, Libelle = LongueurLibelleMatiere + 1;
  XiDefinirIndex(T, IndexLibelleMatiere, 2, true);
  XiDefinirPartieCle(T, IndexLibelleMatiere, 1, M.Libelle, Libelle, ComparerChainesCourtes);
  XiDefinirPartieCle(T, IndexLibelleMatiere, 2, M.Code, Code, ComparerChainesCourtes);
  XiDefinirIndex(T, IndexCodeMatiere, 2, false);
  XiDefinirPartieCle(T, IndexCodeMatiere, 1, M.Code, Code, ComparerChainesCourtes);
  XiDefinirPartieCle(T, IndexCodeMatiere, 2, M.Libelle, Libelle, ComparerChainesCourtes);
  XiDefinirIndex(T, IndexTriMatiere, 4, false);
  XiDefinirPartieCle(T, IndexTriMatiere, 1, &M.TriPrincipal, 1, ComparerOctetDecroissant);
  XiDefinirPartieCle(T, IndexTriMatiere, 2, &M.TriSecondaire, 1, ComparerOctetDecroissant);
  XiDefinirPartieCle(T, IndexTriMatiere, 3, &M.Ordre, 4, ComparerEntier);
  XiDefinirPartieCle(T, IndexTriMatiere, 4, M.Libelle, Libelle, ComparerChainesCourtes);
  TableMatieres.DefinirIndex(IndexIdentMatiere, false, offsetof(TypeMatiere, Ident), 4, ComparerEntier);
  TableMatieres.DefinirIndex(IndexOrdreMatiere, false, offsetof(TypeMatiere, Ordre), 4, ComparerEntier);
  TableMatieres.DefinirIndex(IndexNomCompletMatiere, false, offsetof(TypeMatiere, NomComplet),
                             LongueurNomCompletMatiere + 1, ComparerChainesCourtes);
  TableMatieres.DefinirIndex(IndexNumeroMatiere, true, offsetof(TypeMatiere, Numero), 4, ComparerCardinal);
  XiDefinirIndex(T, IndexPrincipalMatiere, 3, false);
  XiDefinirPartieCle(T, IndexPrincipalMatiere, 1, &M.TriPrincipal, 1, ComparerOctetDecroissant);
  XiDefinirPartieCle(T, IndexPrincipalMatiere, 2, M.Libelle, Libelle, ComparerChainesCourtes);
  XiDefinirPartieCle(T, IndexPrincipalMatiere, 3, M.Code, Code, ComparerChainesCourtes);
  TableMatieres.DefinirIndex(IndexIdentifiantMatiere, false, offsetof(TypeMatiere, Identifiant),
                             LongueurIdentifiantMatiere + 1, ComparerChainesCourtes);
}

void ViderMatiereCourante() {
  if (!TableMatieres.Existe()) return;
  TypeMatiere& M = MatiereCourante();
  M = TypeMatiere{};
  M.TriSecondaire = 1;
  M.TriPrincipal = 1;
  EcrireChaineCourte(M.Proprietaire, DroitsRequete().CodeUtilisateurCourant());
  M.Couleur = CouleurMatiereParDefaut;
}

void EmpilerMatiereCourante() {
  TableMatieres.Empiler();
}
void DepilerMatiereCourante() {
  TableMatieres.Depiler();
}

bool TrouverMatiere(uint32_t Ident) {
  return TableMatieres.TrouverIdent(IndexIdentMatiere, offsetof(TypeMatiere, Ident), Ident);
}

uint32_t ChercherMatiere(uint32_t Ident) {
  EmpilerMatiereCourante();
  const uint32_t Numero = TrouverMatiere(Ident) ? TableMatieres.NumeroCourant() : 0;
  DepilerMatiereCourante();
  return Numero;
}

uint32_t LigneMatiere(uint32_t Numero) {
  if (!TableMatieres.Existe() || Numero == 0) return 0;
  EmpilerMatiereCourante();
  const uint32_t Ident =
      XiAllerA(TableMatieres.Magasin(), Numero) ? static_cast<uint32_t>(MatiereCourante().Ident) : 0;
  DepilerMatiereCourante();
  return Ident;
}

bool TrouverMatiereParIdentifiant(std::string_view Identifiant) {
  if (!TableMatieres.Existe()) return false;
  const uint32_t Avant = TableMatieres.NumeroCourant();
  EcrireChaineCourte(MatiereCourante().Identifiant, Identifiant);
  XiChercher(TableMatieres.Magasin(), IndexIdentifiantMatiere);
  if (XiResultat == XiCleEgale) return true;
  XiAllerA(TableMatieres.Magasin(), Avant);
  return false;
}

bool ParcourirMatieres(TypeRoutineXi Action, void* Argument) {
  if (!TableMatieres.Existe()) return false;
  void* T = TableMatieres.Magasin();
  EmpilerMatiereCourante();
  // The subjects in label order noted first: the action may delete the one it is given.
  std::vector<uint32_t> Numeros;
  for (bool Ok = XiAllerAuPremier(T, IndexLibelleMatiere); Ok && XiNumeroCourant(T) != 0;
       Ok = XiAllerAuSuivant(T, IndexLibelleMatiere)) {
    if (!Numeros.empty() && XiNumeroCourant(T) == Numeros.front()) break;  // wrapped round
    Numeros.push_back(XiNumeroCourant(T));
  }
  bool Arrete = false;
  for (size_t i = 1; i < Numeros.size() && !Arrete; ++i)
    if (XiAllerA(T, Numeros[i])) Arrete = Action(Argument);
  DepilerMatiereCourante();
  return Arrete;
}

bool MatiereCouranteEstGenerique() {
  if (TableMatieres.NumeroCourant() == 0) return false;
  const TypeMatiere& M = MatiereCourante();
  if (!VueChaineCourte(M.Code).empty()) return false;
  const std::string_view Libelle = VueChaineCourte(M.Libelle);
  return Libelle.empty() ||
         EstLibelleGenerique(Libelle, "SupMatiereMatiereAPreciser", "Mati\xE8re \xE0 preciser") ||
         EstLibelleGenerique(Libelle, "SupMatiereRéservationSalles", "R\xE9servation de salles");
}

bool CreerMatiere(std::string_view Code, std::string_view Libelle) {
  if (!DroitsRequete().PeutCreerMatiere()) return false;
  EmpilerCommande(CM_CREER_MATIERE);
  bool Succes = false;
  if (TableMatieres.Existe()) {
    ViderMatiereCourante();
    EcrireChaineCourte(MatiereCourante().Code, Code);
    EcrireChaineCourte(MatiereCourante().Libelle, Libelle);
    MatiereCourante().Numero = CompteurTableMatieres() + 1;
    Succes = TableMatieres.Inserer();
    if (Succes) {
      CompteurTableMatieres() = MatiereCourante().Numero;
      const uint32_t Numero = TableMatieres.NumeroCourant();
      EmpilerMatiereCourante();
      RelierMatiereASoi(Numero);
      DepilerMatiereCourante();
    }
  }
  TableMatieres.RepondreCreation(CM_CREER_MATIERE, Succes);
  DepilerCommande();
  return Succes;
}

void CreerMatieresParDefaut() {
  EmpilerCommande(CM_CREER_MATIERES_PAR_DEFAUT);
  CreerMatiere("", "");
  DepilerCommande();
}

bool ModifierTexteMatiere(uint32_t Code, std::string_view Texte) {
  const TypeChampTexteMatiere* C = ChampDe(ChampsTextesMatiere, Code);
  if (!C || !DroitsRequete().PeutModifierMatiere() || TableMatieres.NumeroCourant() == 0) return false;
  std::string Valeur(Texte.substr(0, C->Largeur));
  if (Code == CM_MODIFIER_PROPRIETAIRE_MATIERE) Valeur = plateforme::Majuscules1252Locale(Valeur, "fr");
  const bool Inchange =
      VueChaineCourte(AdresseDansMatiere(MatiereCourante(), C->Decalage), C->Largeur) == Valeur;
  if (Inchange && (Code == CM_MODIFIER_IDENT_MATIERE || Code == CM_MODIFIER_LIBELLE_MATIERE ||
                   Code == CM_MODIFIER_NOM_COMPLET_MATIERE))
    return true;
  if (Code == CM_MODIFIER_IDENTIFIANT_MATIERE && !Valeur.empty()) {
    // The search fills the working record: the position's return reloads the row.
    TRetourPosition Retour(TableMatieres);
    if (TrouverMatiereParIdentifiant(Valeur)) return false;
  }
  return TableMatieres.ModifierLigne(static_cast<CodeCommandeModification>(Code), [&](TypeMatiere& M) {
    EcrireChaineCourte(AdresseDansMatiere(M, C->Decalage), C->Largeur, Valeur);
  });
}

bool ModifierValeurMatiere(uint32_t Code, int32_t Valeur) {
  const TypeChampValeurMatiere* C = ChampDe(ChampsValeursMatiere, Code);
  if (!C || !DroitsRequete().PeutModifierMatiere()) return false;
  return TableMatieres.ModifierLigne(static_cast<CodeCommandeModification>(Code), [&](TypeMatiere& M) {
    if (C->Octet)
      *AdresseDansMatiere(M, C->Decalage) = static_cast<uint8_t>(Valeur);
    else
      std::memcpy(AdresseDansMatiere(M, C->Decalage), &Valeur, sizeof Valeur);
  });
}

bool ModifierMatiere(std::span<const uint8_t, TailleLigneMatiere> Ligne) {
  if (!DroitsRequete().PeutModifierMatiere()) return false;
  return TableMatieres.ModifierLigne(CM_MODIFIER_MATIERE, [&](TypeMatiere& M) {
    LireChamps(ActuelleMatiere, Ligne.data(), M);
  });
}

namespace {

// Deletes every course of subject record Matiere that the courses' subject filter accepts (a parent
// only when its pieces all teach it), whole, the locked ones too, in record-number order.
void SupprimerCoursDeMatiere(uint32_t Matiere) {
  if (!TableCours.Existe()) return;
  std::vector<uint32_t> Cours;
  {
    TRetourPosition Retour(TableMatieres);
    TRetourPosition RetourCours(TableCours);
    if (!XiAllerA(TableMatieres.Magasin(), Matiere)) return;
    for (const uint32_t N : TableCours.Tous())
      if (XiAllerA(TableCours.Magasin(), N) && CoursDeLaMatiereCourante(nullptr)) Cours.push_back(N);
  }
  TRetourPosition Retour(TableCours);
  for (const uint32_t N : Cours)
    if (XiAllerA(TableCours.Magasin(), N)) SupprimerCoursCourant(true, EtatsImposeEtTjsPose, false);
}

}  // namespace

bool SupprimerMatiereCourante() {
  const uint32_t Matiere = TableMatieres.NumeroCourant();
  if (Matiere == 0 || MatiereCouranteEstGenerique() || !DroitsRequete().PeutSupprimerMatiere()) return false;
  // Without the right to modify cursus its contributions would stay, naming a freed record that the
  // next subject created would take.
  if (!DroitsRequete().PeutModifierCursus() && ParcourirApportsDeMatiereCourante([](void*) { return true; }, nullptr))
    return false;
  EmpilerCommande(CM_SUPPRIMER_MATIERE);
  SupprimerCoursDeMatiere(Matiere);
  // A course the filter passed by (a parent whose pieces teach other subjects) still names it: the
  // subject stays, or its record number, given to the next subject, would change that course's.
  if (CoursNommeMatiere(Matiere)) {
    DepilerCommande();
    return false;
  }
  SupprimerRelationsMatieresDeMatiere(Matiere);
  SupprimerApportsMatiereDeMatiere(Matiere);
  SupprimerRelationsFamilleDeEntite(Matiere, GenreEntiteMatiere);
  SupprimerRelationsRessourceDeMatiere(Matiere);
  const bool Succes = TableMatieres.SupprimerEnregistrement(Matiere);
  DepilerCommande();
  return Succes;
}

bool SupprimerToutesMatieres() {
  if (!DroitsRequete().PeutSupprimerMatiere()) return false;
  EmpilerCommande(CM_SUPPRIMER_TOUTES_MATIERES);
  SurChaqueLigne(TableMatieres, TableMatieres.Tous(), [](uint32_t) { return SupprimerMatiereCourante(); });
  DepilerCommande();
  return true;
}

std::vector<int32_t> SupprimerTableauMatieres(const std::vector<uint32_t>& Matieres) {
  std::vector<int32_t> Restees;
  EmpilerCommande(CM_SUPPRIMER_TABLEAU_MATIERES);
  SurChaqueLigne(TableMatieres, Matieres, [&Restees](uint32_t) {
    // Noted before the deletion, which frees the identifier.
    const int32_t Ident = MatiereCourante().Ident;
    if (!SupprimerMatiereCourante()) Restees.push_back(Ident);
    return true;
  });
  RepondreEnsemble(CM_SUPPRIMER_TABLEAU_MATIERES, Restees);
  DepilerCommande();
  return Restees;
}

bool ParcourirCoursDeMatiere(TypeRoutineXi Action, void* Argument) {
  if (!TableCours.Existe() || TableMatieres.NumeroCourant() == 0) return false;
  return XiParcourir(TableCours.Magasin(), 0, Action, Argument, CoursDeLaMatiereCourante, nullptr, true);
}

bool ExecuterCommandeMatieres(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  const auto SurLaMatiere = [Valeur](auto&& Operation) {
    return TableMatieres.AppliquerDIdent(TrouverMatiere, Valeur, Operation);
  };
  const auto LireMatieres = [&Lecteur] { return EnregistrementsEnsemble(Lecteur.Ensemble(), ChercherMatiere); };
  if (const TypeChampTexteMatiere* C = ChampDe(ChampsTextesMatiere, Requete)) {
    const std::string Texte = Lecteur.ChaineCourte(C->Largeur);
    return SurLaMatiere([&] { return ModifierTexteMatiere(Requete, Texte); });
  }
  if (const TypeChampValeurMatiere* C = ChampDe(ChampsValeursMatiere, Requete)) {
    const int32_t V = C->Octet ? Lecteur.Octet() : Lecteur.Entier();
    return SurLaMatiere([&] { return ModifierValeurMatiere(Requete, V); });
  }
  // The set forms that give each subject one value.
  const auto ValeurDuTableau = [&](uint32_t CodeChamp, int32_t V) {
    return ChangerMatieres(static_cast<CodeCommandeModification>(Requete), LireMatieres(),
                           [=] { return ModifierValeurMatiere(CodeChamp, V); });
  };
  switch (Requete) {
    case CM_CREER_MATIERES_PAR_DEFAUT:
      CreerMatieresParDefaut();
      return true;
    case CM_CREER_MATIERE: {
      const std::string Code = Lecteur.ChaineCourteEntiere(LongueurCodeMatiere, true);
      const std::string Libelle = Lecteur.ChaineCourte(LongueurLibelleMatiere);
      return CreerMatiere(Code, Libelle);
    }
    case CM_MODIFIER_MATIERE: {
      const std::span<const uint8_t> Ligne = Lecteur.Bloc(TailleLigneMatiere);
      return SurLaMatiere([&] { return ModifierMatiere(Ligne.first<TailleLigneMatiere>()); });
    }
    case CM_MODIFIER_COULEUR_MATIERES_DU_TABLEAU:
      return ValeurDuTableau(CM_MODIFIER_COULEUR_MATIERE, static_cast<int32_t>(Valeur));
    case CM_MODIFIER_MHH_DU_TABLEAU_MATIERE:
      return ValeurDuTableau(CM_MODIFIER_MAXHEURESHEBDO_MATIERE, Lecteur.Entier());
    case CM_MODIFIER_MHJ_DU_TABLEAU_MATIERE:
      return ValeurDuTableau(CM_MODIFIER_MAXHEURESJOUR_MATIERE, Lecteur.Entier());
    case CM_MODIFIER_PROPRIO_DU_TABLEAU_MATIERE: {
      // The code as given: no case rule here.
      const std::string Code = Lecteur.ChaineCourteEntiere(LongueurProprietaireMatiere, true);
      return ChangerMatieres(CM_MODIFIER_PROPRIO_DU_TABLEAU_MATIERE, LireMatieres(), [&] {
        return TableMatieres.ModifierLigne(CM_MODIFIER_PROPRIO_DU_TABLEAU_MATIERE,
                                           [&](TypeMatiere& M) { EcrireChaineCourte(M.Proprietaire, Code); });
      });
    }
    case CM_EFFACER_IDENTIFIANT_TABLEAU_MATIERE:
      return ChangerMatieres(CM_EFFACER_IDENTIFIANT_TABLEAU_MATIERE, LireMatieres(), [] {
        return TableMatieres.ModifierLigne(CM_EFFACER_IDENTIFIANT_TABLEAU_MATIERE,
                                           [](TypeMatiere& M) { M.Identifiant[0] = 0; });
      });
    case CM_SUPPRIMER_TABLEAU_MATIERES: {
      const std::vector<uint32_t> Matieres = LireMatieres();
      if (Matieres.empty()) return true;
      if (!DroitsRequete().PeutSupprimerMatiere()) return false;
      SupprimerTableauMatieres(Matieres);
      return true;
    }
    case CM_SUPPRIMER_MATIERE:
      return SurLaMatiere(SupprimerMatiereCourante);
    case CM_SUPPRIMER_TOUTES_MATIERES:
      return SupprimerToutesMatieres();
    default:
      return false;
  }
}

namespace {

// The record of the subject of empty code and label, 0 when none.
uint32_t MatiereParDefaut() {
  for (const uint32_t M : TableMatieres.Tous())
    if (XiAllerA(TableMatieres.Magasin(), M) && MatiereCourante().Code[0] == 0 && MatiereCourante().Libelle[0] == 0)
      return M;
  return 0;
}

// The default subject made, or moved, to record 1, the record a course with no subject names (and
// that the texts of a course read as none). A file written without it first (the default appended
// after the rows read, or never written) would give record 1 to a real subject. Run once the
// subjects are read and before the tables naming them are, which find subjects by identifier: the
// rows trade records in memory only, each keeping its slot and identifier (which clients and the
// other files know), so that the files stay as they are and every load does the same. Not while an
// older base is converted: the subject relations of its layouts name the subjects' records.
void PlacerMatiereParDefautEnTete() {
  if (!TableMatieres.Existe() || BaseAConvertir) {
    CreerMatieresParDefaut();
    return;
  }
  const uint32_t Defaut = MatiereParDefaut();
  if (Defaut == 1) return;
  // An insertion takes the smallest free record: with record 1 free, the default takes it. The
  // records change under the slots the load noted: the later tables search by identifier.
  OublierNumerosLus(TableMatieres.Numero());
  std::vector<TypeMatiere> Sorties;
  for (const uint32_t M : {uint32_t{1}, Defaut})
    if (M != 0 && XiAllerA(TableMatieres.Magasin(), M)) {
      Sorties.push_back(MatiereCourante());
      XiSupprimer(TableMatieres.Magasin());
    }
  if (Defaut == 0) {
    CreerMatieresParDefaut();
  } else {
    MatiereCourante() = Sorties.back();
    XiInserer(TableMatieres.Magasin());
    Sorties.pop_back();
  }
  for (const TypeMatiere& M : Sorties) {
    MatiereCourante() = M;
    XiInserer(TableMatieres.Magasin());
  }
}

}  // namespace

bool CompleterMatieresApresLecture() {
  return CompleterTableApresLecture(PlacerMatiereParDefautEnTete);
}

void InscrireMatieres() {
  TypeInscriptionTable I;
  I.Tampon = GTamponMatieres;
  I.TailleLigne = TailleLigneMatiere;
  I.Extension = ".MAT";
  I.ConvertirLecture = ConvertirLectureMatieres;
  I.ConvertirEcriture = ConvertirEcritureMatieres;
  I.CompleterApresLecture = CompleterMatieresApresLecture;
  I.Trouver = TrouverMatiere;
  std::array<TTableUniteBase::TypeDispositionAncienne, PositionActuelleMatiere> Anciennes{};
  for (size_t i = 0; i < Anciennes.size(); ++i)
    Anciennes[i] = {DispositionsMatiere[i].Borne, DispositionsMatiere[i].Taille, ConvertirLectureMatieres};
  TableMatieres.Inscrire(std::move(I), Anciennes, &GDispositionMatiere);
}

void InitialiserUniteMatieres() {
  TracerModule("Initialisation du module Matieres.");
  TableMatieres.Demarrer();
}

void FinaliserUniteMatieres() {
  TracerModule("Finalisation du module Matieres.");
  TableMatieres.Arreter();
}
