/*
 * Keeps the memberships of modules in cursus and carries out the requests that link, unlink and
 * check them. A request brings identifiers, which are turned into record numbers before the work
 * is done, while the file side turns records back into identifiers. The one working record of the
 * table is both the current row and the key of the searches, so a routine that searches or walks
 * pushes the position first and pops it afterwards. Walks first collect the record numbers, then
 * visit them, which lets the action delete the row it stands on. Changes need the right to modify
 * cursus and run under a pushed command code.
 */
#include "model/tables/RelationsCursusModule.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/resources/RelationsApportPeriode.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/Cursus.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Arbres.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeRelationCursusModule> TableRelationsCursusModule(CT_RCM);

namespace {

uint8_t GTamponRelationsCursusModule[TailleLigneRelationCursusModule];
// Filled when the table is registered and released before the table stops.
std::unique_ptr<TVerificateurRelationCursusModule> GVerificateurRelationsCursusModule;

TypeRelationCursusModule& RelationCursusModuleCourante() {
  return TableRelationsCursusModule.Ligne();
}

uint32_t NumeroCursusDIdent(uint32_t Ident) {
  return TableCursus.ChercherIdent(IndexIdentCursus, offsetof(TypeCursus, Ident), Ident);
}
// The modules are searched with the index number and field offset of the cursus, so both tables
// must keep the same row layout and the same numbering of their indexes.
uint32_t NumeroModuleDIdent(uint32_t Ident) {
  return TableModules.ChercherIdent(IndexIdentCursus, offsetof(TypeCursus, Ident), Ident);
}
// A record counts as present when its identifier is not 0.
bool CursusExiste(uint32_t Cursus) {
  return TableCursus.IdentDe(Cursus, offsetof(TypeCursus, Ident)) != 0;
}
bool ModuleExiste(uint32_t Module) {
  return TableModules.IdentDe(Module, offsetof(TypeCursus, Ident)) != 0;
}

// The file holds identifiers and memory holds record numbers, so the cursus and the modules must
// be loaded before this table. A file row (12, 40) becomes the record whose identifier is 12 and
// the record whose identifier is 40. A deletion needs no conversion.
bool ConvertirLectureRelationsCursusModule(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  const uint32_t Cursus = NumeroCursusDIdent(LireLE<uint32_t>(Tampon + DecalageRelationCursus));
  const uint32_t Module = NumeroModuleDIdent(LireLE<uint32_t>(Tampon + DecalageRelationModule));
  if (Cursus == 0 || Module == 0) return false;
  RelationCursusModuleCourante() = TypeRelationCursusModule{static_cast<int32_t>(Ident), Cursus, Module};
  return true;
}

// The reverse of the read: both records are written as their identifiers. The file row has no
// field for its own identifier, so the slot's identifier is put in the working record here, where
// LierModuleACursus had left 0.
bool ConvertirEcritureRelationsCursusModule(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeRelationCursusModule& R = RelationCursusModuleCourante();
  EcrireLE<int32_t>(Tampon + DecalageRelationCursus, TableCursus.IdentDe(R.Cursus, offsetof(TypeCursus, Ident)));
  EcrireLE<int32_t>(Tampon + DecalageRelationModule, TableModules.IdentDe(R.Module, offsetof(TypeCursus, Ident)));
  R.Ident = static_cast<int32_t>(Ident);
  return true;
}

// The routine handed over makes no row: it only pushes and pops its code.
bool CompleterRelationsCursusModuleApresLecture() {
  return CompleterTableApresLecture(CreerRelationsCursusModuleParDefaut);
}

// Action on each relation of Numeros still there, until one answers True; the position put back.
bool VisiterRelationsCursusModule(const std::vector<uint32_t>& Numeros, TypeRoutineXi Action,
                                  void* Argument) {
  // A row that an earlier action deleted fails the move and is passed over without ending the
  // walk. The current row is left wherever the last move put it; the push and pop are made by the
  // callers.
  bool Arrete = false;
  for (size_t i = 0; i < Numeros.size() && !Arrete; ++i)
    if (XiAllerA(TableRelationsCursusModule.Magasin(), Numeros[i])) Arrete = Action(Argument);
  return Arrete;
}

// The relations of one cursus (index 1) or of one module (index 2).
std::vector<uint32_t> RelationsDuCursusOuModule(bool DuCursus, uint32_t Numero) {
  // The working record serves as the search key, so its former content is lost and callers push
  // first. Clearing it leaves the second key part at 0: for cursus 7 the key is (7, 0), which
  // sorts before (7, 1) and the following relations, and the condition ends the collection at the
  // first row of cursus 8.
  TypeRelationCursusModule& R = RelationCursusModuleCourante();
  R = TypeRelationCursusModule{};
  (DuCursus ? R.Cursus : R.Module) = Numero;
  return TableRelationsCursusModule.Collecter(DuCursus ? IndexCursusModule : IndexModuleCursus,
                                              [&](const TypeRelationCursusModule& L) {
                                                return (DuCursus ? L.Cursus : L.Module) == Numero;
                                              });
}

bool ParcourirRelationsDe(bool DuCursus, uint32_t Numero, TypeRoutineXi Action, void* Argument) {
  // A number of 0 means no current cursus or module. The answer is then the same False as for a
  // walk that no action stopped.
  if (!TableRelationsCursusModule.Existe() || Numero == 0) return false;
  // The three positions are saved so that the action may move any of these tables, and popped in
  // reverse order. The walk moves only the relations: it does not make the relation's cursus or
  // module current.
  EmpilerRelationCursusModuleCourante();
  EmpilerCursusCourant();
  EmpilerModuleCourant();
  const bool Arrete =
      VisiterRelationsCursusModule(RelationsDuCursusOuModule(DuCursus, Numero), Action, Argument);
  DepilerModuleCourant();
  DepilerCursusCourant();
  DepilerRelationCursusModuleCourante();
  return Arrete;
}

// True as soon as one (subject, typology) pair is in both lists. An empty list shares nothing.
bool PartagentUnCouple(const std::vector<std::pair<uint32_t, uint32_t>>& A,
                       const std::vector<std::pair<uint32_t, uint32_t>>& B) {
  for (const auto& Couple : A)
    if (std::find(B.begin(), B.end(), Couple) != B.end()) return true;
  return false;
}

}  // namespace

void LibererTableRelationsCursusModule() {
  TableRelationsCursusModule.Liberer();
}

void CreerTableRelationsCursusModule() {
  if (!TableRelationsCursusModule.Creer(3)) return;
  void* T = TableRelationsCursusModule.Magasin();
  // The key parts are given as addresses inside the working record, which is why a search is
  // prepared by filling that record's fields.
  TypeRelationCursusModule& R = RelationCursusModuleCourante();
  // Both orders of the pair are unique, so a second row for the same cursus and module is refused
  // at the insertion, while each order serves the walks from its own side.
  XiDefinirIndex(T, IndexCursusModule, 2, true);
  XiDefinirPartieCle(T, IndexCursusModule, 1, &R.Cursus, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexCursusModule, 2, &R.Module, 4, ComparerCardinal);
  XiDefinirIndex(T, IndexModuleCursus, 2, true);
  XiDefinirPartieCle(T, IndexModuleCursus, 1, &R.Module, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexModuleCursus, 2, &R.Cursus, 4, ComparerCardinal);
  TableRelationsCursusModule.DefinirIndex(IndexIdentCursusModule, false, offsetof(TypeRelationCursusModule, Ident), 4,
                                          ComparerEntier);
}

void EmpilerRelationCursusModuleCourante() {
  TableRelationsCursusModule.Empiler();
}
void DepilerRelationCursusModuleCourante() {
  TableRelationsCursusModule.Depiler();
}

bool TrouverRelationCursusModule(uint32_t Ident) {
  return TableRelationsCursusModule.TrouverIdent(IndexIdentCursusModule, offsetof(TypeRelationCursusModule, Ident),
                                                 Ident);
}

bool ParcourirRelationsCursusModule(TypeRoutineXi Action, void* Argument) {
  if (!TableRelationsCursusModule.Existe()) return false;
  // Only the relations' position is saved here, unlike the walks of one cursus or one module; an
  // action that moves those tables must put them back itself.
  EmpilerRelationCursusModuleCourante();
  const bool Arrete = VisiterRelationsCursusModule(TableRelationsCursusModule.Tous(), Action, Argument);
  DepilerRelationCursusModuleCourante();
  return Arrete;
}
bool ParcourirRelationsDuCursus(uint32_t Cursus, TypeRoutineXi Action, void* Argument) {
  return ParcourirRelationsDe(true, Cursus, Action, Argument);
}
bool ParcourirRelationsDuCursusCourant(TypeRoutineXi Action, void* Argument) {
  return ParcourirRelationsDuCursus(TableCursus.NumeroCourant(), Action, Argument);
}
bool ParcourirRelationsDuModule(uint32_t Module, TypeRoutineXi Action, void* Argument) {
  return ParcourirRelationsDe(false, Module, Action, Argument);
}
bool ParcourirRelationsDuModuleCourant(TypeRoutineXi Action, void* Argument) {
  return ParcourirRelationsDuModule(TableModules.NumeroCourant(), Action, Argument);
}

bool LierModuleACursus(uint32_t Cursus, uint32_t Module) {
  // The right and the records are tested before the push, so these refusals leave no command
  // behind.
  if (!DroitsRequete().PeutModifierCursus()) return false;
  if (!TableRelationsCursusModule.Existe() || !CursusExiste(Cursus) || !ModuleExiste(Module)) return false;
  EmpilerCommande(CM_CREER_RELATIONCURSUSMODULE);
  EmpilerRelationCursusModuleCourante();
  // Read once, then compared with the cursus and with each of its other modules. If the module
  // brings (3, 1) and any of them holds (3, 1), the link is refused.
  const auto DuModule = MatieresTypologiesElement(Module, GA_Module);
  bool Conflit = PartagentUnCouple(DuModule, MatieresTypologiesElement(Cursus, GA_Cursus));
  // The module itself is left out: already linked, it would conflict with its own contributions.
  // That repeat goes on to the insertion, where the unique indexes apply.
  std::vector<uint32_t> Autres;
  for (const uint32_t N : RelationsDuCursusOuModule(true, Cursus))
    if (XiAllerA(TableRelationsCursusModule.Magasin(), N) && RelationCursusModuleCourante().Module != Module)
      Autres.push_back(RelationCursusModuleCourante().Module);
  for (size_t i = 0; i < Autres.size() && !Conflit; ++i)
    Conflit = PartagentUnCouple(DuModule, MatieresTypologiesElement(Autres[i], GA_Module));
  bool Succes = false;
  if (!Conflit) {
    // The collection above used the working record as its key, so the whole row is set again just
    // before the insertion.
    RelationCursusModuleCourante() = TypeRelationCursusModule{0, Cursus, Module};
    Succes = TableRelationsCursusModule.Inserer();
  }
  // A conflict is answered too, with False. The answer comes before the pop, which puts the former
  // relation back in the working record.
  TableRelationsCursusModule.RepondreCreation(CM_CREER_RELATIONCURSUSMODULE, Succes);
  DepilerRelationCursusModuleCourante();
  DepilerCommande();
  return Succes;
}

bool SupprimerRelationCursusModuleCourante() {
  if (!DroitsRequete().PeutModifierCursus() || TableRelationsCursusModule.NumeroCourant() == 0) return false;
  EmpilerCommande(CM_SUPPRIMER_RELATIONCURSUSMODULE);
  // A copy, because the walk over the contributions runs other code that may move the relations.
  // The row is then found again by its identifier, and a row no longer there gives False.
  const TypeRelationCursusModule R = RelationCursusModuleCourante();
  ParcourirApportsElement(R.Module, GA_Module, SupprimerRelationsApportPeriodeDeApportCourant, nullptr);
  bool Succes = false;
  if (TrouverRelationCursusModule(static_cast<uint32_t>(R.Ident)))
    Succes = TableRelationsCursusModule.Supprimer(static_cast<uint32_t>(R.Ident));
  DepilerCommande();
  return Succes;
}

namespace {

// A bulk deletion under its own code.
template <class F>
void SupprimerSous(CodeCommandeModification Code, F&& Parcourir) {
  // Tested before the push, so that without the right no command is recorded; each deletion then
  // tests it again and pushes its own code inside this one.
  if (!DroitsRequete().PeutModifierCursus() || !TableRelationsCursusModule.Existe()) return;
  EmpilerCommande(Code);
  // A successful deletion answers True, which would end the walk after the first row; SansArreter
  // keeps the walk going.
  Parcourir(SansArreter<SupprimerRelationCursusModuleCourante>);
  DepilerCommande();
}

}  // namespace

void SupprimerRelationsDuCursus(uint32_t Cursus) {
  SupprimerSous(CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS,
                [Cursus](TypeRoutineXi Action) { ParcourirRelationsDuCursus(Cursus, Action, nullptr); });
}
void SupprimerRelationsDuModule(uint32_t Module) {
  SupprimerSous(CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_MODULE,
                [Module](TypeRoutineXi Action) { ParcourirRelationsDuModule(Module, Action, nullptr); });
}
void SupprimerToutesRelationsCursusModule() {
  SupprimerSous(CM_SUPPRIMER_TOUTES_RELATIONCURSUSMODULE,
                [](TypeRoutineXi Action) { ParcourirRelationsCursusModule(Action, nullptr); });
}

bool ExecuterCommandeRelationsCursusModule(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                           const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_RELATIONCURSUSMODULE_PAR_DEFAUT:
      CreerRelationsCursusModuleParDefaut();
      return true;
    case CM_CREER_RELATIONCURSUSMODULE: {
      // The two reads are separate statements because C++ does not fix the order in which
      // arguments are evaluated: inside the call, cursus and module could be exchanged.
      const uint32_t Cursus = Lecteur.Cardinal();
      const uint32_t Module = Lecteur.Cardinal();
      return LierModuleACursus(NumeroCursusDIdent(Cursus), NumeroModuleDIdent(Module));
    }
    case CM_SUPPRIMER_TOUTES_RELATIONCURSUSMODULE:
      SupprimerToutesRelationsCursusModule();
      return true;
    case CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS: {
      const uint32_t Cursus = NumeroCursusDIdent(Lecteur.Cardinal());
      // An unknown identifier is refused here, before the command is pushed.
      if (Cursus == 0) return false;
      SupprimerRelationsDuCursus(Cursus);
      return true;
    }
    case CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_MODULE: {
      const uint32_t Module = NumeroModuleDIdent(Lecteur.Cardinal());
      if (Module == 0) return false;
      SupprimerRelationsDuModule(Module);
      return true;
    }
    case CM_SUPPRIMER_RELATIONCURSUSMODULE:
      // The identifier comes in Valeur, not in the parameter block. The lambda drops the
      // deletion's own status and answers True.
      return TableRelationsCursusModule.AppliquerDIdent(TrouverRelationCursusModule, Valeur, [] {
        SupprimerRelationCursusModuleCourante();
        return true;
      });
    default:
      return false;
  }
}

void CreerRelationsCursusModuleParDefaut() {
  EmpilerCommande(CM_CREER_RELATIONCURSUSMODULE_PAR_DEFAUT);
  DepilerCommande();
}

bool VerifierRelationCursusModuleCourante(bool Reparer) {
  if (TableRelationsCursusModule.NumeroCourant() == 0) return false;
  const bool Fautive = !CursusExiste(RelationCursusModuleCourante().Cursus) ||
                       !ModuleExiste(RelationCursusModuleCourante().Module);
  // The repair goes through the ordinary deletion, so it needs the right too. The answer tells how
  // the row was found: it stays True after a repair.
  if (Fautive && Reparer) SupprimerRelationCursusModuleCourante();
  return Fautive;
}

bool TVerificateurRelationCursusModule::VerifierArticle(TErreur*& Erreur) {
  // Set to null first, so a valid row reports no error; a faulty one hands over a new error object
  // through the reference.
  Erreur = nullptr;
  if (!VerifierRelationCursusModuleCourante(false)) return true;
  Erreur = new TErreur("Erreur sur la RelationCursusModule numero = " +
                       std::to_string(TableRelationsCursusModule.NumeroCourant()));
  return false;
}

void InscrireRelationsCursusModule() {
  // The number returned by the registration ties the verifier to this table.
  const int32_t Numero = TableRelationsCursusModule.Inscrire(
      ".RCM", GTamponRelationsCursusModule, TailleLigneRelationCursusModule,
      ConvertirLectureRelationsCursusModule, ConvertirEcritureRelationsCursusModule,
      CompleterRelationsCursusModuleApresLecture, TrouverRelationCursusModule);
  RemplacerVerificateur(GVerificateurRelationsCursusModule, Numero);
}

void InitialiserUniteRelationsCursusModule() {
  TracerModule("Initialisation du module RelationsCursusModule.");
  TableRelationsCursusModule.Demarrer();
}

void FinaliserUniteRelationsCursusModule() {
  TracerModule("Finalisation du module RelationsCursusModule.");
  GVerificateurRelationsCursusModule.reset();
  TableRelationsCursusModule.Arreter();
}
