/*
 * Implements articles, objects that stand for one row of a table through a table pointer and a
 * zero-based index. The mode given to Initialiser governs the rest: a transient article has a row
 * of its own in a table of transients and gives it back when destroyed, while the others only
 * point at a row. Values are read and written through the table's champs, and whole-article
 * changes go through the table, a failure of Creer, Modifier or Supprimer coming back as a
 * TErreur. Behaviour that belongs to a class is kept in a shared registry, searched from the class
 * up through its parents.
 */
#include "objectdb/Article.h"
#include "objectdb/TableDeTransitoires.h"

#include <map>
#include <set>
#include <utility>
#include <stdexcept>
#include <typeinfo>

#include "objectdb/ChampCardinal.h"
#include "objectdb/ChampInteger.h"
#include "objectdb/ChampObject.h"
#include "objectdb/ChampString.h"
#include "objectdb/CustomTable.h"
#include "objectdb/FiltreArticle.h"
#include "objectdb/ListeArticles.h"
#include "objectdb/Referentiel.h"
#include "objectdb/Table.h"
#include "objectdb/TraiterArticle.h"
#include "runtime/Arbres.h"
#include "runtime/Classes.h"
#include "runtime/Unites.h"

template class _CUSTOM_ARRAY_CLASS_<TMethodesArticle>;
template class _ARRAY_CLASS_<TMethodesArticle>;

namespace {

// One counter for every article class; the first article made is 1.
int32_t DernierHandle = 0;

TArticle::TypeTableTransitoires AccesTablesTransitoires = nullptr;

const TOperationsClasseArticle OperationsArticle;

// The map is built at its first use, so classes can register whatever the order in which units
// start. It holds bare pointers and frees nothing: registered operations must outlive their entry.
std::map<const TClasse*, const TOperationsClasseArticle*>& OperationsParClasse() {
  static std::map<const TClasse*, const TOperationsClasseArticle*> Operations;
  return Operations;
}

}  // namespace

// --- class-level operations ---------------------------------------------------------------------

std::unique_ptr<TListeChampsPublies> TOperationsClasseArticle::ListeChampsPublies(const TClasse& Classe) const {
  return std::make_unique<TListeChampsPublies>(&Classe, &ClasseDe<TChampPublie>());
}

// These base operations do nothing or answer null, so a class overrides just those it needs.
void TOperationsClasseArticle::InitialiserTable(TCustomTable&) const {}

void TOperationsClasseArticle::CreerArticlesParDefaut(TCustomTable&) const {}

TArticle* TOperationsClasseArticle::ArticleParDefaut(TCustomTable&) const { return nullptr; }

TObjetInterfacable* TOperationsClasseArticle::Requete() const { return nullptr; }

// The nearest registered ancestor wins: a class without an entry takes its parent's operations.
// The search looks at TArticle itself before stopping there, and falls back on OperationsArticle
// when nothing is found.
const TOperationsClasseArticle& TOperationsClasseArticle::De(const TClasse& Classe) {
  const auto& Operations = OperationsParClasse();
  for (const TClasse* C = &Classe; C; C = C->Parent()) {
    const auto Trouvee = Operations.find(C);
    if (Trouvee != Operations.end()) return *Trouvee->second;
    if (C == &ClasseDe<TArticle>()) break;
  }
  return OperationsArticle;
}

// Null Operations add no entry, so the class keeps using those of its nearest registered ancestor.
// Registering operations again for the same class replaces the earlier ones.
void EnregistrerClasseArticle(const TClasse& Classe, std::span<const TypeInfoPropriete> Proprietes,
                              const TOperationsClasseArticle* Operations) {
  EnregistrerProprietesPubliees(Classe, Proprietes);
  TGestionnaireNomsDeClasse::Enregistrer(Classe);
  if (Operations) OperationsParClasse()[&Classe] = Operations;
}

void DesenregistrerOperationsClasseArticle(const TClasse& Classe) { OperationsParClasse().erase(&Classe); }

// --- articles -------------------------------------------------------------------------------------

void TArticle::DefinirTablesTransitoires(TypeTableTransitoires Acces) { AccesTablesTransitoires = Acces; }

// Numero counts from 1 and the index from 0: Numero 5 gives index 4, while 0, a negative number or
// MaxInt gives MaxInt, no article. A transient article ignores Numero, as its table picks the row.
void TArticle::Initialiser(TCustomTable* Table, uint8_t Mode, int32_t Numero, TObjetInterfacable*) {
  // A transient table handed in is the copy's own (its factory makes it); else the class's.
  const bool TableTransitoire = Mode == MA_Transitoire && Table && Table->EstTransitoire();
  // Tested before the handle is taken, so a refused article uses up no number.
  if (Mode == MA_Transitoire && !TableTransitoire && !AccesTablesTransitoires)
    throw std::logic_error(std::string(NomClasse()) + " : pas de table de transitoires");
  FHandle = ++DernierHandle;
  FEtat = EI_Valide;
  FModeArticle = Mode;
  if (Mode == MA_Transitoire) {
    FTable = TableTransitoire ? Table : AccesTablesTransitoires(Classe());
    int32_t Indice = MaxInt;
    // The index is taken over only when the table really made the row.
    if (FTable && FTable->CreerArticle(Indice)) FIndiceArticle = Indice;
    // Makes the article known to its table of transients; the destructor undoes this with
    // RetirerCopie.
    if (auto* Transitoires = dynamic_cast<TTableDeTransitoires*>(FTable)) Transitoires->InscrireCopie(this);
  } else {
    FIndiceArticle = Numero > 0 && Numero < MaxInt ? Numero - 1 : MaxInt;
    FTable = Table;
  }
}

// The factory yields a general object, so its class is checked before ownership moves to Reponse.
// If the cast fails Objet frees the object, and if Initialiser throws Reponse does.
std::unique_ptr<TArticle> TArticle::Creer(const TClasse& Classe, TCustomTable* Table, uint8_t Mode, int32_t Numero,
                                          TObjetInterfacable* Fabrique) {
  std::unique_ptr<TObjetInterfacable> Objet = Classe.Creer();
  auto* Article = dynamic_cast<TArticle*>(Objet.get());
  if (!Article) throw std::bad_cast();
  Objet.release();
  std::unique_ptr<TArticle> Reponse(Article);
  Reponse->Initialiser(Table, Mode, Numero, Fabrique);
  return Reponse;
}

// The order matters: the copy leaves its table's list and its row is deleted while FTable and
// FIndiceArticle still hold, since Invalider resets the index. DetruireArticle takes a number
// counted from 1, hence the + 1. The delegate goes before the article it refers to.
TArticle::~TArticle() {
  if (FModeArticle == MA_Transitoire && FTable) {
    if (auto* Transitoires = dynamic_cast<TTableDeTransitoires*>(FTable)) Transitoires->RetirerCopie(this);
    if (FIndiceArticle < MaxInt) FTable->DetruireArticle(FIndiceArticle + 1);
  }
  FDelegueVerifiable.reset();
  Invalider();
  FTable = nullptr;
}

// With the table pointer cleared, the destructor no longer calls on the table, so a transient
// article's row is not given back by it.
void TArticle::OublierTable() {
  Invalider();
  FTable = nullptr;
}

void TArticle::Invalider() {
  FEtat = EI_Detruite;
  FIndiceArticle = MaxInt;
}

// A transient article is valid as soon as it has a table, even if no row could be made; the other
// modes ask the table whether the row still exists.
bool TArticle::EstValide() const {
  if (FEtat != EI_Valide || !FTable) return false;
  return FModeArticle == MA_Transitoire || FTable->ArticleExiste(FIndiceArticle);
}

// Taking the pointer by value is what destroys the article when the call is over.
void TArticle::LibererInstance(std::unique_ptr<TArticle> Article, TObjetInterfacable*) {
  if (Article && Article->FModeArticle == MA_Stocke) Article->FTable = nullptr;
}

// Gives the null reference for an invalid article or one without a row. A transient article lets
// its table fill the reference in rather than naming its own row; the others name the row they
// point at.
TypeReferenceArticle TArticle::GetReference() const {
  TypeReferenceArticle Reference;
  if (!EstValide() || FIndiceArticle == MaxInt) return Reference;
  if (FModeArticle == MA_Transitoire) {
    FTable->Reference(FIndiceArticle, Reference);
  } else {
    Reference.IndiceArticle = FIndiceArticle;
    Reference.Table = FTable;
  }
  return Reference;
}

// The result places Autre relative to this article, not the reverse: called on a "TBeta" article
// with a "TAlpha" one, it compares "TAlpha" with "TBeta" and gives -1. A null Autre comes first in
// the same way. Articles of one class are compared by the table, so this one must have a table.
int8_t TArticle::ComparerA(const TArticle* Autre) const {
  if (!Autre) return -1;
  if (&Autre->Classe() == &Classe()) {
    if (Autre == this) return 0;
    if (!FTable) throw std::out_of_range("ComparerA: article sans table");
    return FTable->ComparerArticle(FIndiceArticle, *Autre);
  }
  return ComparerTexteAscii(Autre->NomClasse(), NomClasse());
}

// A transient article keeps its own table and row, and only the original it is tied to changes.
// Any other article is simply aimed at the new row, and CopierValeurs plays no part.
void TArticle::AttacherA(TCustomTable* Table, int32_t Numero, bool CopierValeurs) {
  if (FModeArticle == MA_Transitoire) {
    if (auto* Transitoires = dynamic_cast<TTableDeTransitoires*>(FTable))
      Transitoires->AttacherOriginal(Numero > 0 && Numero < MaxInt ? Numero - 1 : MaxInt, Table, FIndiceArticle,
                                     CopierValeurs);
    return;
  }
  FIndiceArticle = Numero > 0 && Numero < MaxInt ? Numero - 1 : MaxInt;
  FTable = Table;
}

void TArticle::Detacher() {
  if (FModeArticle != MA_Transitoire) return;
  // A null table with index MaxInt ties the copy to no original; its own row and values are not
  // asked to change.
  if (auto* Transitoires = dynamic_cast<TTableDeTransitoires*>(FTable))
    Transitoires->AttacherOriginal(MaxInt, nullptr, FIndiceArticle, false);
}

// Null when there is no table of transients for the class.
TArticle* TArticle::CreerTransitoire(const TClasse& Classe, TCustomTable* Table, int32_t Numero) {
  TTableDeTransitoires* Transitoires = TGestionnaireTablesTransitoires::ObtenirTableTransitoires(Classe);
  return Transitoires ? Transitoires->CreerArticle(Table, Numero) : nullptr;
}

void TArticle::LibererTransitoire() {
  if (FEtat != EI_Valide || FModeArticle != MA_Transitoire) return;
  if (auto* Transitoires = dynamic_cast<TTableDeTransitoires*>(FTable)) Transitoires->LibererArticle(this);
}

void TArticle::Vider() {
  if (FModeArticle == MA_Transitoire && FTable) FTable->ReinitialiserArticle(FIndiceArticle);
}

// True means that the matter is settled and Reponse is the answer; False means that the caller
// still has to do the assignment. An invalid article or source settles it as a failure. The same
// object, or two non-transient articles on the same row, settles it as a success with nothing to
// write.
bool TArticle::AssignationJugee(const TArticle* Source, bool& Reponse) const {
  Reponse = false;
  if (!EstValide() || !Source || !Source->EstValide()) return true;
  Reponse = true;
  if (Source == this) return true;
  return FModeArticle != MA_Transitoire && Source->FModeArticle != MA_Transitoire && FTable == Source->FTable &&
         FIndiceArticle == Source->FIndiceArticle;
}

// A reference article is only aimed at the source's row, no value being copied; a stored or
// transient one has the source's values written into the row it already designates.
bool TArticle::Assigner(TArticle* Source) {
  bool Reponse = false;
  if (AssignationJugee(Source, Reponse)) return Reponse;
  switch (FModeArticle) {
    case MA_Reference:
      FTable = Source->FTable;
      FIndiceArticle = Source->FIndiceArticle;
      return true;
    case MA_Stocke:
    case MA_Transitoire:
      return FTable->ModifierArticle(*Source, FIndiceArticle);
    default:
      return true;
  }
}

namespace {

// A new error Message whose child holds Cause (none when Cause is empty).
TErreur* ErreurAvecCause(const std::string& Message, const std::string& Cause) {
  auto* Erreur = new TErreur(Message);
  if (!Cause.empty()) Erreur->AjouterEnfant(new TErreur(Cause));
  return Erreur;
}

}  // namespace

// Differs from Assigner in the transient case alone, where the table's ModifierArticleTransitoire
// replaces ModifierArticle.
bool TArticle::AssignerEtStocker(TArticle* Source) {
  bool Reponse = false;
  if (AssignationJugee(Source, Reponse)) return Reponse;
  switch (FModeArticle) {
    case MA_Stocke:
      return FTable->ModifierArticle(*Source, FIndiceArticle);
    case MA_Transitoire:
      return FTable->ModifierArticleTransitoire(*Source, FIndiceArticle);
    case MA_Reference:
      FTable = Source->FTable;
      FIndiceArticle = Source->FIndiceArticle;
      return true;
    default:
      return true;
  }
}

// Null means success, as in Modifier and Supprimer. An index of MaxInt from the table says that no
// article was made, and the table's error text then becomes the cause.
TErreur* TArticle::Creer(TTable* Table) {
  if (Table && Table->CreerArticleDepuis(*this) != MaxInt) return nullptr;
  // The literal is cut after \xE9 because the next letter, e, is also a hexadecimal digit and
  // would be read as part of the escape.
  return ErreurAvecCause(std::string(NomClasse()) + ".Creer : Impossible de cr\xE9" "er l'article",
                         Table ? Table->TexteErreur() : std::string());
}

// Without a Source the current values are stored as they are. Outside the transient mode the work
// ends with Assigner; a transient article must still be stored, under its number counted from 1
// (index 4 is passed as 5).
TErreur* TArticle::Modifier(TArticle* Source) {
  if (Source && !Assigner(Source)) return new TErreur("TArticle.Modifier : Impossible d'assigner l'article");
  if (FModeArticle != MA_Transitoire) return nullptr;
  if (FTable && FIndiceArticle != MaxInt && FTable->StockerArticleSansControle(FIndiceArticle + 1, *this)) return nullptr;
  return ErreurAvecCause(std::string(NomClasse()) + ".Creer : Impossible de modifier l'article",
                         FTable ? FTable->TexteErreur() : std::string());
}

TErreur* TArticle::Supprimer() {
  if (FTable && FTable->SupprimerArticle(*this)) {
    // A non-transient article forgets the row that has just gone. A transient one keeps its table
    // and index, which the destructor needs to give its own row back.
    if (FModeArticle != MA_Transitoire) {
      FTable = nullptr;
      FIndiceArticle = MaxInt;
    }
    return nullptr;
  }
  return ErreurAvecCause(std::string(NomClasse()) + ".Supprimer : Impossible de supprimer l'article",
                         FTable ? FTable->TexteErreur() : std::string());
}

namespace {

// The articles whose deletion test is under way: in a cycle of designations the test comes back to
// an article it is testing, which then raises no objection (the test ends).
std::set<std::pair<const TCustomTable*, int32_t>>& TestsEnCours() {
  static std::set<std::pair<const TCustomTable*, int32_t>> EnCours;
  return EnCours;
}

}  // namespace

// Null means that nothing opposes the deletion, which is also the answer for an article that
// designates no row. Otherwise the error names the class and carries the objection met, if there
// is one, as its child.
TErreur* TArticle::TesterSuppression() {
  const TypeReferenceArticle Reference = GetReference();
  if (EstReferenceNulle(Reference)) return nullptr;
  const std::pair<const TCustomTable*, int32_t> Cle(Reference.Table, Reference.IndiceArticle);
  // The insertion fails when this article is already being tested further up the calls. Fin
  // removes the key on every way out, exceptions included; a key left behind would make later
  // tests of this article agree without looking.
  if (!TestsEnCours().insert(Cle).second) return nullptr;
  struct TFinTest {
    std::pair<const TCustomTable*, int32_t> Cle;
    ~TFinTest() { TestsEnCours().erase(Cle); }
  } Fin{Cle};

  TFiltreSuppressionReferencant Filtre;
  const std::unique_ptr<TListeArticles> Referencants =
      TReferentiel::ListeReferencants(Reference, &Filtre, Reference.Table->Base(), false);
  // Stays null when a champ forbids the deletion, and the error then has no child.
  TErreur* Cause = nullptr;
  // A forbidding champ refuses at once: the designating articles are not walked.
  if (!Filtre.Interdit()) {
    TTesterSuppressionImpossible Testeur;
    // A result of 0 means that no designating article objected.
    if (Referencants->Traiter(Testeur) == 0) return nullptr;
    // Taken out now because Testeur ends with this block, while the error has to live on under the
    // one returned.
    Cause = Testeur.ExtraireErreur();
  }
  auto* Erreur = new TErreur("Suppression article Impossible : " + std::string(NomClasse()));
  if (Cause) Erreur->AjouterEnfant(Cause);
  return Erreur;
}

// Lister gathers the articles that may be deleted while it walks Liste. The caller gets a copy,
// since Lister and what it holds end with the call.
std::unique_ptr<TListeArticles> TArticle::ListerSupprimables(TListeArticles& Liste) {
  TListerArticleSupprimable Lister;
  Liste.Traiter(Lister);
  return TListeArticles::CreerCopie(Lister.Liste(), false);
}

// The base article has nothing to check and leaves the error argument as it was.
void TArticle::Verifier(TypeOptionsVerification, TErreur*&) {}

std::string TArticle::TracerProprietes(TCustomTraceur*) const { return {}; }

std::string TArticle::TracerContenu(bool, TCustomTraceur*) const { return {}; }

std::string TArticle::Tracer(bool Complet, TCustomTraceur* Traceur) const {
  if (!GetTracable()) return {};
  // The full trace is the table's work and is empty without a table; the short one is built here
  // from the two parts a derived class can supply.
  if (Complet) return FTable ? FTable->TracerArticle(FIndiceArticle, Complet, Traceur) : std::string();
  return TracerBloc(BaliseClasse, NomClasse(), Traceur, [&](TCustomTraceur& T) {
    return TracerProprietes(&T) + TracerContenu(Complet, &T);
  });
}

std::string TArticle::Decrire() const {
  if (!GetTracable() || !FTable) return {};
  return FTable->TexteArticle(FIndiceArticle);
}

template <class C>
C& TArticle::ChampDe(int32_t Index) const {
  // Each failure has its own exception: std::out_of_range for a missing table or champ, and
  // std::bad_cast from the reference cast below when the champ is of another type than the
  // accessor wants.
  if (!FTable) throw std::out_of_range(std::string(NomClasse()) + " : article sans table");
  TCustomChamp* Champ = FTable->Champ(Index);
  if (!Champ) throw std::out_of_range(std::string(NomClasse()) + " : champ " + std::to_string(Index) + " absent");
  return dynamic_cast<C&>(*Champ);
}

// In these accessors Index chooses the champ, and the row is the article's own.
uint32_t TArticle::GetCardinal(int32_t Index) const { return ChampDe<TChampCardinal>(Index).Valeur(FIndiceArticle); }
void TArticle::SetCardinal(int32_t Index, uint32_t Valeur) { ChampDe<TChampCardinal>(Index).Put(FIndiceArticle, Valeur); }
int32_t TArticle::GetInteger(int32_t Index) const { return ChampDe<TChampInteger>(Index).Valeur(FIndiceArticle); }
void TArticle::SetInteger(int32_t Index, int32_t Valeur) { ChampDe<TChampInteger>(Index).Put(FIndiceArticle, Valeur); }
std::string TArticle::GetString(int32_t Index) const { return ChampDe<TChampString>(Index).Valeur(FIndiceArticle); }
void TArticle::SetString(int32_t Index, const std::string& Valeur) {
  ChampDe<TChampString>(Index).Put(FIndiceArticle, Valeur);
}
TObjetInterfacable* TArticle::GetObject(int32_t Index) const {
  return ChampDe<TChampObject>(Index).Valeur(FIndiceArticle);
}
void TArticle::SetObject(int32_t Index, TObjetInterfacable* Valeur) {
  ChampDe<TChampObject>(Index).Put(FIndiceArticle, Valeur);
}

// Made at the first request and then kept, so later calls give the same delegate. The const_cast
// is needed because the delegate takes a modifiable article while this method is const.
_TDELEGUE_VERIFIABLE_<TArticle>& TArticle::DelegueVerifiable() const {
  if (!FDelegueVerifiable)
    FDelegueVerifiable = std::make_unique<_TDELEGUE_VERIFIABLE_<TArticle>>(const_cast<TArticle&>(*this));
  return *FDelegueVerifiable;
}

// One delegate serves both interfaces, and each cast selects the part that matches the identifier
// asked for. The pointer is good only while the article lives, since the destructor frees the
// delegate.
IInterface* TArticle::QueryInterface(const TypeGUID& Iid) {
  if (Iid == IVerifiable::IID) return static_cast<IVerifiable*>(&DelegueVerifiable());
  if (Iid == ITracable::IID) return static_cast<ITracable*>(&DelegueVerifiable());
  return TObjetInterfacable::QueryInterface(Iid);
}

// --- arrays of articles ----------------------------------------------------------------------------

int8_t TMethodesArticle::Comparer(const TArticle* A, const TArticle* B, TypeParametreComparaison ParametreComparaison,
                                  int32_t) {
  // Tested before anything else, so with an unknown order even a null and an article count as
  // equal.
  if (ParametreComparaison != 0 && ParametreComparaison != 1) return 0;
  if (A == B) return 0;
  if (!A) return -1;
  if (!B) return 1;
  // Handles grow as articles are initialised, so this is the order of creation: handle 3 comes
  // before handle 7.
  if (ParametreComparaison == 1) return ComparerNombres(A->Handle(), B->Handle());
  // Called on B because ComparerA places its argument relative to the article it is called on,
  // which gives the order of A against B.
  return B->ComparerA(A);
}

std::string TMethodesArticle::Tracer(const TArticle* Article, bool Complet, TCustomTraceur* Traceur) {
  return Article ? Article->Tracer(Complet, Traceur) : std::string();
}

void InitialiserUniteArticle() {
  TracerModule("Initialisation du module Article.");
  TGestionnaireNomsDeClasse::Enregistrer(ClasseDe<TArticle>());
}

void FinaliserUniteArticle() {
  TracerModule("Finalisation du module Article.");
  // Empties the registry without freeing the operations, which it does not own; a later De gives
  // OperationsArticle for every class until one registers again.
  OperationsParClasse().clear();
}
