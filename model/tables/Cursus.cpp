/*
 * Serves two tables of the same row type, cursus and modules, with one set of routines that take a
 * constant descriptor of what differs: the table, its command codes, its kinds and its lookup. A
 * request is decoded by the dispatcher, which puts the table on the row named by its identifier;
 * the routines that modify or delete then work on that current row. Rights are tested before a
 * command is pushed, and each command pushed here is popped before the routine returns. A deletion
 * first removes what refers to the record, then the record itself.
 */
#include "model/tables/Cursus.h"

#include <string>
#include <utility>

#include "model/resources/ParcoursRessources.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsCursusModule.h"
#include "model/tables/RelationsFamilles.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeCursus> TableCursus(CT_CUR);
constinit TTableUnite<TypeCursus> TableModules(CT_MDL);

namespace {

// One row buffer for each table, handed over with the row size when the table is registered.
uint8_t GTamponCursus[TailleLigneCursus];
uint8_t GTamponModule[TailleLigneCursus];

// What differs between the two tables.
struct TypeTableCursus {
  // A reference, so that a constant descriptor still gives access to a table that can be changed.
  TTableUnite<TypeCursus>& Table;
  CodeCommandeModification CodeCreer, CodeModifier, CodeModifierLibelle, CodeModifierCode, CodeSupprimer,
      CodeSupprimerTous;
  uint8_t GenreApport;   // the kind of its contributions
  uint8_t GenreFamille;  // the kind of its families
  // The lookup by identifier that the dispatcher uses to reach the row a request names.
  TypeTrouver Trouver;
};
// Declared ahead because the descriptors below take the addresses of these two functions.
bool TrouverCursusDIdent(uint32_t Ident);
bool TrouverModuleDIdent(uint32_t Ident);
// The descriptors are also template arguments, by reference: each one yields its own set of
// functions, and comparing the address of C with that of Cursus is settled at compile time.
constexpr TypeTableCursus Cursus{TableCursus,
                                 CM_CREER_CURSUS,
                                 CM_MODIFIER_CURSUS,
                                 CM_MODIFIER_LIBELLE_CURSUS,
                                 CM_MODIFIER_CODE_CURSUS,
                                 CM_SUPPRIMER_CURSUS,
                                 CM_SUPPRIMER_TOUS_CURSUS,
                                 GA_Cursus,
                                 5,
                                 TrouverCursusDIdent};
constexpr TypeTableCursus Modules{TableModules,
                                  CM_CREER_MODULEAVECCODE,
                                  CM_MODIFIER_MODULE,
                                  CM_MODIFIER_LIBELLE_MODULE,
                                  CM_MODIFIER_CODE_MODULE,
                                  CM_SUPPRIMER_MODULE,
                                  CM_SUPPRIMER_TOUS_MODULE,
                                  GA_Module,
                                  6,
                                  TrouverModuleDIdent};

// The table is a template argument because the callback's signature has no room for it; each table
// thus gets its own function.
template <const TypeTableCursus& C>
bool ConvertirLectureCursus(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  // A deletion brings no content to convert: neither the buffer nor the row is touched.
  if (Operation == OperationSuppression) return true;
  TypeCursus& R = C.Table.Ligne();
  // The row is cleared first, so that no field keeps a value from the row held before.
  R = TypeCursus{};
  R.Ident = static_cast<int32_t>(Ident);
  CopierChaineCourte(R.Nom, Tampon + DecalageCursusNom);
  CopierChaineCourte(R.Code, Tampon + DecalageCursusCode);
  // The buffer does not supply this field: it is set to 1 here, as it is on creation and on
  // modification.
  R.Indicateur = 1;
  return true;
}

// A cursus of a base older than 4.0.99: its name alone, in 31 bytes.
bool ConvertirLectureCursus31(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  // The reset leaves the code empty, and it stays so since this layout has none to copy.
  TypeCursus& R = TableCursus.Ligne();
  R = TypeCursus{};
  R.Ident = static_cast<int32_t>(Ident);
  CopierChaineCourte(R.Nom, Tampon + DecalageCursusNom);
  R.Indicateur = 1;
  return true;
}
// Only the cursus table is registered with this older layout; the modules are registered without
// one.
constexpr TTableUniteBase::TypeDispositionAncienne AnciennesCursus[] = {{{4, 0, 99}, 31, ConvertirLectureCursus31}};

template <const TypeTableCursus& C>
bool ConvertirEcritureCursus(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeCursus& R = C.Table.Ligne();
  PoserChaineCourte(Tampon + DecalageCursusNom, R.Nom);
  PoserChaineCourte(Tampon + DecalageCursusCode, R.Code);
  // The identifier is not put in the buffer: it comes as a parameter and is noted in the row in
  // memory.
  R.Ident = static_cast<int32_t>(Ident);
  return true;
}

// The key parts are bound to the addresses of the fields of the table's own row, so the indexes
// can be defined only once the table has been created.
void CreerTableCursusOuModules(TTableUnite<TypeCursus>& Table) {
  if (!Table.Creer(4)) return;
  void* T = Table.Magasin();
  TypeCursus& R = Table.Ligne();
  // One more than the longest text, for the length byte that a short string keeps before its
  // characters.
  constexpr int32_t Nom = LongueurNomCursus + 1, Code = LongueurCodeCursus + 1;
  // Names order the rows and the code separates equal names; the index on the code below does the
  // reverse.
  XiDefinirIndex(T, IndexNomCursus, 2, true);
  XiDefinirPartieCle(T, IndexNomCursus, 1, R.Nom, Nom, ComparerChainesCourtes);
  XiDefinirPartieCle(T, IndexNomCursus, 2, R.Code, Code, ComparerChainesCourtes);
  Table.DefinirIndex(IndexIdentCursus, false, offsetof(TypeCursus, Ident), 4, ComparerEntier);
  XiDefinirIndex(T, IndexCodeCursus, 2, true);
  XiDefinirPartieCle(T, IndexCodeCursus, 1, R.Code, Code, ComparerChainesCourtes);
  XiDefinirPartieCle(T, IndexCodeCursus, 2, R.Nom, Nom, ComparerChainesCourtes);
  // The flag sorts in descending order, so a row with 1 comes before a row with 0, and rows of
  // equal flag follow their names.
  XiDefinirIndex(T, IndexIndicateurCursus, 2, false);
  XiDefinirPartieCle(T, IndexIndicateurCursus, 1, &R.Indicateur, 1, ComparerOctetDecroissant);
  XiDefinirPartieCle(T, IndexIndicateurCursus, 2, R.Nom, Nom, ComparerChainesCourtes);
}

bool Trouver(TTableUnite<TypeCursus>& Table, uint32_t Ident) {
  return Table.TrouverIdent(IndexIdentCursus, offsetof(TypeCursus, Ident), Ident);
}

// Looks for the exact pair of name and code. The table is left on the row found, or back on the
// row it had before when there is none. The code comes before the name here, the opposite of the
// creation and modification routines; both are string views, so the compiler will not notice a
// swap.
bool TrouverParNom(TTableUnite<TypeCursus>& Table, std::string_view Code, std::string_view Nom) {
  if (!Table.Existe()) return false;
  const uint32_t Avant = Table.NumeroCourant();
  // The key sought is written into the current row, where the index reads its parts. This
  // overwrites the row in memory, which is why a failed search must go back to the previous
  // record.
  EcrireChaineCourte(Table.Ligne().Nom, Nom);
  EcrireChaineCourte(Table.Ligne().Code, Code);
  XiChercher(Table.Magasin(), IndexNomCursus);
  // Only an equal key counts as found; a search that ends on a neighbouring key is a failure.
  if (XiResultat == XiCleEgale) return true;
  XiAllerA(Table.Magasin(), Avant);
  return false;
}

// Visits the rows in the order of their names; False when the table does not exist.
bool ParcourirTable(TTableUnite<TypeCursus>& Table, TypeRoutineXi Action, void* Argument) {
  return Table.Existe() &&
         XiParcourir(Table.Magasin(), IndexNomCursus, Action, Argument, nullptr, nullptr, true);
}

// The command is a parameter of its own, not taken from the descriptor, because a module can be
// created under two codes: with its code, or by its name alone. Without the right to create,
// nothing is pushed and no answer is prepared.
bool CreerLigne(const TypeTableCursus& C, CodeCommandeModification Commande, std::string_view Nom,
                std::string_view Code) {
  if (!DroitsRequete().PeutCreerCursus()) return false;
  EmpilerCommande(Commande);
  bool Succes = false;
  if (C.Table.Existe()) {
    TypeCursus& R = C.Table.Ligne();
    R = TypeCursus{};
    EcrireChaineCourte(R.Nom, Nom);
    EcrireChaineCourte(R.Code, Code);
    R.Indicateur = 1;
    Succes = C.Table.Inserer();
  }
  // The answer is given on failure too, a missing table included, and while the command is still
  // on the stack.
  C.Table.RepondreCreation(Commande, Succes);
  DepilerCommande();
  return Succes;
}

// Common path of the modifications: the right is tested first, then Changer edits the row inside
// the table's own modification routine, and the flag is set to 1 whichever field changed.
template <class F>
bool ModifierLigne(const TypeTableCursus& C, CodeCommandeModification Code, F&& Changer) {
  if (!DroitsRequete().PeutModifierCursus()) return false;
  return C.Table.ModifierLigne(Code, [&](TypeCursus& R) {
    Changer(R);
    R.Indicateur = 1;
  });
}

bool ModifierNomEtCode(const TypeTableCursus& C, std::string_view Nom, std::string_view Code) {
  return ModifierLigne(C, C.CodeModifier, [&](TypeCursus& R) {
    EcrireChaineCourte(R.Nom, Nom);
    EcrireChaineCourte(R.Code, Code);
  });
}
// Changes the name alone; the code stays as it is in the row.
bool ModifierLibelle(const TypeTableCursus& C, std::string_view Nom) {
  return ModifierLigne(C, C.CodeModifierLibelle, [&](TypeCursus& R) { EcrireChaineCourte(R.Nom, Nom); });
}
bool ModifierCode(const TypeTableCursus& C, std::string_view Code) {
  return ModifierLigne(C, C.CodeModifierCode, [&](TypeCursus& R) { EcrireChaineCourte(R.Code, Code); });
}

// Tells whether a walk has anything to visit: the action answers True at the first element, which
// ends the walk and becomes its result.
bool Utilise(bool (*Parcourir)(TypeRoutineXi, void*)) {
  return Parcourir([](void*) { return true; }, nullptr);
}

// The deletion of the current row of C, once its own refusals are passed.
bool SupprimerLigne(const TypeTableCursus& C, bool Nomme) {
  // The number is kept because the removals below are made by record, and the row is deleted by
  // that number whatever the current row has become.
  const uint32_t Supprime = C.Table.NumeroCourant();
  if (Supprime == 0 || !DroitsRequete().PeutSupprimerCursus() || Nomme) return false;
  // Asked for a cursus only. A module that still has relations arrives here with Nomme true and
  // has already been refused.
  const bool AvecRelations = C.GenreApport == GA_Cursus ? Utilise(ParcourirRelationsDuCursusCourant) : false;
  // Without the right to modify cursus its contributions and relations would stay, naming a freed
  // record that the next row created would take.
  if (!DroitsRequete().PeutModifierCursus() &&
      (AvecRelations || !MatieresTypologiesElement(Supprime, C.GenreApport).empty()))
    return false;
  // The order matters: contributions, relations and family links name the record by its number, so
  // they go while that number still belongs to it, and the row goes last.
  EmpilerCommande(C.CodeSupprimer);
  SupprimerApportsMatiereElement(Supprime, C.GenreApport);
  if (AvecRelations) SupprimerRelationsDuCursus(Supprime);
  SupprimerRelationsFamilleDeEntite(Supprime, C.GenreFamille);
  const bool Succes = C.Table.SupprimerEnregistrement(Supprime);
  DepilerCommande();
  return Succes;
}

template <const TypeTableCursus& C>
bool SupprimerTous() {
  if (!DroitsRequete().PeutSupprimerCursus()) return false;
  EmpilerCommande(C.CodeSupprimerTous);
  // Each row goes through the same deletion as a single one, with its own refusals, so a row still
  // in use stays. The action answers False even then, so that the walk goes on to the next row.
  ParcourirTable(
      C.Table,
      [](void*) {
        if constexpr (&C == &Cursus)
          SupprimerCursusCourant();
        else
          SupprimerModuleCourant();
        return false;
      },
      nullptr);
  DepilerCommande();
  // True means that the right was held and the walk was made, not that the table is now empty.
  return true;
}

// The dispatcher of either table; the creation codes differ.
template <const TypeTableCursus& C>
bool Executer(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  // Runs an operation on the row whose identifier is Valeur. Creation is the one request here that
  // does not use it.
  const auto SurLaLigne = [Valeur](auto&& Operation) {
    return C.Table.AppliquerDIdent(C.Trouver, Valeur, Operation);
  };
  const auto LireLigne = [&Lecteur](std::string& Nom, std::string& Code) {
    // The name precedes the code in the parameter, and the reader advances with each call, so
    // these two reads must keep their order.
    Nom = Lecteur.ChaineCourteEntiere(LongueurNomCursus, true);
    Code = Lecteur.ChaineCourte(LongueurCodeCursus);
  };
  std::string Nom, Code;
  if (Requete == C.CodeCreer) {
    LireLigne(Nom, Code);
    return CreerLigne(C, C.CodeCreer, Nom, Code);
  }
  if (Requete == C.CodeModifier) {
    // The parameter is read before the row is looked up, so the texts are ready when the operation
    // runs.
    LireLigne(Nom, Code);
    return SurLaLigne([&] { return ModifierNomEtCode(C, Nom, Code); });
  }
  if (Requete == C.CodeModifierLibelle) {
    Nom = Lecteur.ChaineCourte(LongueurNomCursus);
    return SurLaLigne([&] { return ModifierLibelle(C, Nom); });
  }
  if (Requete == C.CodeModifierCode) {
    Code = Lecteur.ChaineCourte(LongueurCodeCursus);
    return SurLaLigne([&] { return ModifierCode(C, Code); });
  }
  if (Requete == C.CodeSupprimer) {
    // A row still needed stays, and the peer is told so: a refused deletion answers False, as
    // every other family's does.
    return SurLaLigne([] {
      if constexpr (&C == &Cursus)
        return SupprimerCursusCourant();
      else
        return SupprimerModuleCourant();
    });
  }
  if (Requete == C.CodeSupprimerTous) return SupprimerTous<C>();
  // A code that belongs to neither this table nor the cases treated by the callers is answered
  // False.
  return false;
}

bool TrouverCursusDIdent(uint32_t Ident) {
  return Trouver(TableCursus, Ident);
}
bool TrouverModuleDIdent(uint32_t Ident) {
  return Trouver(TableModules, Ident);
}

// Hands the creation of the defaults to the shared step that completes a table after it is read.
bool CompleterCursusApresLecture() {
  return CompleterTableApresLecture(CreerCursusParDefaut);
}
bool CompleterModulesApresLecture() {
  return CompleterTableApresLecture(CreerModulesParDefaut);
}

}  // namespace

void LibererTableCursus() {
  TableCursus.Liberer();
}
void LibererTableModules() {
  TableModules.Liberer();
}
void CreerTableCursus() {
  CreerTableCursusOuModules(TableCursus);
}
void CreerTableModules() {
  CreerTableCursusOuModules(TableModules);
}

void EmpilerCursusCourant() {
  TableCursus.Empiler();
}
void DepilerCursusCourant() {
  TableCursus.Depiler();
}
void EmpilerModuleCourant() {
  XiEmpiler(TableModules.Magasin());
}
void DepilerModuleCourant() {
  XiDepiler(TableModules.Magasin());
}

bool TrouverCursus(uint32_t Ident) {
  return Trouver(TableCursus, Ident);
}
bool TrouverModule(uint32_t Ident) {
  return Trouver(TableModules, Ident);
}
bool TrouverCursusParNom(std::string_view Code, std::string_view Nom) {
  return TrouverParNom(TableCursus, Code, Nom);
}
bool TrouverModuleParNom(std::string_view Code, std::string_view Nom) {
  return TrouverParNom(TableModules, Code, Nom);
}

// The name of a record given by its number, not by its identifier; empty for 0, for a missing
// table or for a record that cannot be reached.
std::string NomCursus(uint32_t Numero) {
  if (!TableCursus.Existe() || Numero == 0) return {};
  EmpilerCursusCourant();
  std::string Nom;
  // The text is copied into a string before the position is restored, since the view points into
  // the row that the restoring may replace.
  if (XiAllerA(TableCursus.Magasin(), Numero)) Nom = VueChaineCourte(TableCursus.Ligne().Nom);
  DepilerCursusCourant();
  return Nom;
}

bool ParcourirCursus(TypeRoutineXi Action, void* Argument) {
  return ParcourirTable(TableCursus, Action, Argument);
}
bool ParcourirModules(TypeRoutineXi Action, void* Argument) {
  return ParcourirTable(TableModules, Action, Argument);
}

bool CreerCursus(std::string_view Nom, std::string_view Code) {
  return CreerLigne(Cursus, CM_CREER_CURSUS, Nom, Code);
}
bool CreerModule(std::string_view Nom, std::string_view Code) {
  return CreerLigne(Modules, CM_CREER_MODULEAVECCODE, Nom, Code);
}
// Creates a module with an empty code, under its own command code, so that the answer carries the
// code of the request received.
bool CreerModuleParNom(std::string_view Nom) {
  return CreerLigne(Modules, CM_CREER_MODULE, Nom, "");
}

void CreerCursusParDefaut() {
  EmpilerCommande(CM_CREER_CURSUS_PAR_DEFAUT);
  DepilerCommande();
}

void CreerModulesParDefaut() {
  EmpilerCommande(CM_CREER_MODULE_PAR_DEFAUT);
  DepilerCommande();
}

bool ModifierCursus(std::string_view Nom, std::string_view Code) {
  return ModifierNomEtCode(Cursus, Nom, Code);
}
bool ModifierModule(std::string_view Nom, std::string_view Code) {
  return ModifierNomEtCode(Modules, Nom, Code);
}
bool ModifierLibelleCursus(std::string_view Nom) {
  return ModifierLibelle(Cursus, Nom);
}
bool ModifierLibelleModule(std::string_view Nom) {
  return ModifierLibelle(Modules, Nom);
}
bool ModifierCodeCursus(std::string_view Code) {
  return ModifierCode(Cursus, Code);
}
bool ModifierCodeModule(std::string_view Code) {
  return ModifierCode(Modules, Code);
}

// A cursus that a class still uses is refused. The current record is tested first, so that the
// walk over the classes does not run without one.
bool SupprimerCursusCourant() {
  return SupprimerLigne(Cursus, TableCursus.NumeroCourant() != 0 && Utilise(ParcourirClassesDuCursus));
}
// A module that appears in a relation is refused, whereas a cursus loses its relations along with
// its row.
bool SupprimerModuleCourant() {
  return SupprimerLigne(Modules,
                        TableModules.NumeroCourant() != 0 && Utilise(ParcourirRelationsDuModuleCourant));
}
bool SupprimerTousCursus() {
  return SupprimerTous<Cursus>();
}
bool SupprimerTousModules() {
  return SupprimerTous<Modules>();
}

bool ExecuterCommandeCursus(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  // Handled before the shared dispatcher because the descriptor holds no code for the defaults;
  // neither Valeur nor the parameter is read.
  if (Requete == CM_CREER_CURSUS_PAR_DEFAUT) {
    CreerCursusParDefaut();
    return true;
  }
  return Executer<Cursus>(Requete, Valeur, Taille, Parametre);
}

bool ExecuterCommandeModules(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  switch (Requete) {
    case CM_CREER_MODULE_PAR_DEFAUT:
      CreerModulesParDefaut();
      return true;
    // This request carries the name alone, so no code is read after it; the shared dispatcher
    // handles the form that has both.
    case CM_CREER_MODULE: {
      TLecteurRequete Lecteur(Parametre, Taille);
      const std::string Nom = Lecteur.ChaineCourte(LongueurNomCursus);
      return CreerModuleParNom(Nom);
    }
    default:
      return Executer<Modules>(Requete, Valeur, Taille, Parametre);
  }
}

// Registers the cursus with their conversions both ways, the completion after reading, the lookup
// by identifier and the older layout.
void InscrireCursus() {
  TableCursus.Inscrire(".CUR", GTamponCursus, TailleLigneCursus, ConvertirLectureCursus<Cursus>,
                       ConvertirEcritureCursus<Cursus>, CompleterCursusApresLecture, TrouverCursus,
                       AnciennesCursus);
}
void InscrireModules() {
  TableModules.Inscrire(".MDL", GTamponModule, TailleLigneCursus, ConvertirLectureCursus<Modules>,
                        ConvertirEcritureCursus<Modules>, CompleterModulesApresLecture, TrouverModule);
}

void InitialiserUniteCursus() {
  TracerModule("Initialisation du module Cursus.");
  TableCursus.Demarrer();
  TableModules.Demarrer();
}

// The tables are stopped in the reverse of the order in which they were started.
void FinaliserUniteCursus() {
  TracerModule("Finalisation du module Cursus.");
  TableModules.Arreter();
  TableCursus.Arreter();
}
