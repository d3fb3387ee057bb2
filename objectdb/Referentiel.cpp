/*
 * Keeps a tree of nodes, one per registered article class, that follows the class hierarchy and
 * records which table of which base holds the articles of each class. TReferentiel finds or makes
 * the node of a class; the node stores the table and passes its base up to its ancestors, so that
 * a walk limited to one base can skip branches. Searches, counts, deletions and checks run as
 * visitors over this tree. The order of the nodes matters, since designated classes are to come
 * before the classes that designate them. The root is made on first need and freed by
 * TReferentielManager::Finaliser.
 */
#include "objectdb/Referentiel.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "objectdb/Article.h"
#include "objectdb/Base.h"
#include "objectdb/ChampReference.h"
#include "objectdb/CustomTable.h"
#include "objectdb/FiltreArticle.h"
#include "objectdb/ListeArticles.h"
#include "runtime/Unites.h"

namespace {

// Owns the root, and through it the whole tree. Null before the first call of Racine and again
// from Finaliser on.
std::unique_ptr<TNoeudReferentiel> RacineReferentiel;
// The classes whose node is being made, so that classes that designate each other end.
std::vector<const TClasse*> ClassesEnCreation;
bool ReferentielAVerifier = true;
// Per base, the last value of one counter that every registration or unregistration of a table
// draws, so that a value never comes back (not even for a base made at a freed one's address).
std::map<const TBase*, uint64_t> EnregistrementsParBase;
// Incremented before use, so the first value drawn is 1 and 0 stays free to mean "no
// registration". Finaliser empties the map but leaves this counter, so that values do not come
// back afterwards either.
uint64_t DernierEnregistrement = 0;

// The counter is shared by the bases: two registrations in base A and then one in base B leave A
// at 2 and B at 3, and the next one in A gives 4.
void CompterEnregistrement(const TCustomTable* Table) { EnregistrementsParBase[Table->Base()] = ++DernierEnregistrement; }

const TClasse& ClasseArticle() { return ClasseDe<TArticle>(); }

bool EstClasseArticle(const TClasse& Classe) { return Classe.HeriteDe(ClasseArticle()); }

bool EnCreation(const TClasse& Classe) {
  return std::find(ClassesEnCreation.begin(), ClassesEnCreation.end(), &Classe) != ClassesEnCreation.end();
}

// The class's published champs through its class-level operations.
std::unique_ptr<TListeChampsPublies> ChampsDeClasse(const TClasse& Classe) {
  return TOperationsClasseArticle::De(Classe).ListeChampsPublies(Classe);
}

std::unique_ptr<TListeChampsPublies> ListeVide() { return std::make_unique<TListeChampsPublies>(); }

// The probe carries no table because entries are matched by base alone. Answers the position in
// the sorted order, or -1.
int32_t Position(const TArrayOfBaseEtTable& Entrees, TBase* Base) {
  int32_t Trouvee = -1;
  return Entrees.Rechercher(TypeBaseEtTable{Base, nullptr}, Trouvee, -1) ? Trouvee : -1;
}

}  // namespace

// --- nodes ---------------------------------------------------------------------------------------

TNoeudReferentiel::TNoeudReferentiel(const TClasse& Classe)
    : FClasse(&Classe),
      FChampsPropres(ListeVide()),
      FClassesBases(std::make_unique<TArrayOfClasses>(TCustomArray::ElementsParPageParDefaut, true, false)),
      FBasesEtTables(std::make_unique<TArrayOfBaseEtTable>(TCustomArray::ElementsParPageParDefaut, true, false)) {
  // Set while the arrays are still empty. Refusing duplicates is what limits a node to one entry
  // per base, and AjouterTable relies on that refusal.
  FClassesBases->SetToujoursTrie(true);
  FClassesBases->SetAvecDoublons(false);
  FBasesEtTables->SetToujoursTrie(true);
  FBasesEtTables->SetAvecDoublons(false);
}

// The flag goes up first: while the children leave, it stops the renumbering, the marking for
// verification and the making of a new verifier. The loop ends only because a deleted child takes
// itself out of its parent's children. FChampsPropres goes before FChampsClasse, the list its
// elements were taken from.
TNoeudReferentiel::~TNoeudReferentiel() {
  FEnDestruction = true;
  while (NombreEnfants() > 0) delete Enfant(NombreEnfants() - 1);
  FChampsReferencant.reset();
  FVerificateur.reset();
  FBasesEtTables.reset();
  FClassesBases.reset();
  FChampsPropres.reset();
  FChampsClasse.reset();
}

// Numbers the whole subtree again, not just the direct children, since the level of a moved branch
// changes at every depth. Comparer and Adresse read these numbers, so this must follow each change
// of the children.
void TNoeudReferentiel::Renumeroter() {
  TTraiterAdressageNoeud Adressage(FNiveau + 1);
  PourChaqueEnfant(Adressage);
}

int32_t TNoeudReferentiel::AjouterEnfant(TArbre* Enfant) {
  const int32_t Reponse = TArbre::AjouterEnfant(Enfant);
  Renumeroter();
  TReferentiel::MarquerAVerifier(true);
  return Reponse;
}

// The parent is read before the removal, which may cut the link. A parent in destruction is not
// renumbered, as its remaining children are about to go too.
bool TNoeudReferentiel::RetirerEnfant(TArbre* Noeud) {
  auto* AncienParent = Noeud ? static_cast<TNoeudReferentiel*>(Noeud->Parent()) : nullptr;
  const bool Reponse = TArbre::RetirerEnfant(Noeud);
  if (Reponse && AncienParent && !AncienParent->FEnDestruction) AncienParent->Renumeroter();
  if (!FEnDestruction) TReferentiel::MarquerAVerifier(true);
  return Reponse;
}

std::string TNoeudReferentiel::TracerProprietes(TCustomTraceur* Traceur) const {
  std::string Texte = TArbre::TracerProprietes(Traceur);
  Texte += Traceur->TracerValeur("Classe", FClasse->Nom());
  Texte += Traceur->TracerValeur("Adresse", Adresse());
  Texte += TCustomTracable::TracerObjet(FChampsPropres.get(), false, Traceur);
  Texte += TCustomTracable::TracerObjet(FClassesBases.get(), false, Traceur);
  Texte += TCustomTracable::TracerObjet(FBasesEtTables.get(), false, Traceur);
  return Texte;
}

std::string TNoeudReferentiel::Decrire() const {
  return "Classe = " + std::string(FClasse->Nom()) + "; Adresse = " + Adresse() +
         "; Nombre champs = " + std::to_string(FChampsPropres->GetNombreElements()) +
         "; Nombre tables = " + std::to_string(FBasesEtTables->GetNombreElements());
}

// Goes up to TArticle by recursion, then comes down one level per return, looking for the class
// among the children of its parent's node. It makes nothing: null means that the class, or one of
// its ancestors, has no node yet. Parent() can be followed without a test, because a class that
// inherits from TArticle and is not TArticle has a parent.
TNoeudReferentiel* TNoeudReferentiel::NoeudDeClasse(const TClasse& Classe) {
  if (!TReferentielManager::Existe() || !EstClasseArticle(Classe)) return nullptr;
  if (&Classe == &ClasseArticle()) return RacineReferentiel.get();
  TNoeudReferentiel* Parent = NoeudDeClasse(*Classe.Parent());
  if (!Parent) return nullptr;
  for (int32_t i = 0; i < Parent->NombreEnfants(); ++i)
    if (&Parent->EnfantNoeud(i)->ClasseNoeud() == &Classe) return Parent->EnfantNoeud(i);
  return nullptr;
}

// Makes the nodes of the designated classes first, then the parent's, then the class's own. As
// children are numbered in the order they are added, a designated class thus gets its place before
// the class that designates it, which is the order TVerifierNoeud checks. Classes that designate
// each other cannot both come first: if A designates B and B designates A, asking for A makes B's
// node first, A being skipped as already in creation.
TNoeudReferentiel* TNoeudReferentiel::NoeudDeClasseCree(const TClasse& Classe) {
  if (!EstClasseArticle(Classe)) return nullptr;
  if (&Classe == &ClasseArticle()) return TReferentielManager::Racine();
  if (TNoeudReferentiel* Existant = NoeudDeClasse(Classe)) return Existant;

  // A class can already be in creation here. Say P designates its own descendant D: making P asks
  // for D, and D asks for its parent P again. That inner call makes P's node, and must leave P in
  // the list for the outer call, which is still running.
  const bool DejaEnCreation = EnCreation(Classe);
  if (!DejaEnCreation) ClassesEnCreation.push_back(&Classe);
  // Takes the class out of the list on each way out, exceptions included; a class left there would
  // be skipped by later calls as being in creation.
  struct TSortie {
    const TClasse& Classe;
    bool Retirer;
    ~TSortie() {
      if (Retirer) std::erase(ClassesEnCreation, &Classe);
    }
  } Sortie{Classe, !DejaEnCreation};

  std::unique_ptr<TListeChampsPublies> Champs = ChampsDeClasse(Classe);
  for (int32_t i = 0; i < Champs->GetNombreElements(); ++i) {
    const TChampPublie* Champ = Champs->ChampPublie(i);
    if (!Champ || Champ->Type() != tkClass || !Champ->GetClasse()) continue;
    const TClasse& Designee = *Champ->GetClasse();
    if (EstClasseArticle(Designee) && !EnCreation(Designee)) NoeudDeClasseCree(Designee);
  }
  TNoeudReferentiel* Parent = NoeudDeClasseCree(*Classe.Parent());
  // The walks above may have made this class's node (a descendant designated by the class).
  if (TNoeudReferentiel* Existant = NoeudDeClasse(Classe)) return Existant;
  // Number of champs that come from the ancestors. With 3 inherited champs and 5 in the class's
  // full list, positions 3 and 4 are the class's own. This counts on the full list giving the
  // inherited champs first.
  const int32_t Herites = Parent->ListeChampsPublies()->GetNombreElements();

  auto Noeud = std::make_unique<TNoeudReferentiel>(Classe);
  for (int32_t i = Herites; i < Champs->GetNombreElements(); ++i) Noeud->FChampsPropres->Ajouter(Champs->GetElement(i));
  // The full list is kept with the node because FChampsPropres shares its descriptors.
  Noeud->FChampsClasse = std::move(Champs);
  // From here the parent owns the node and deletes it in its destructor.
  TNoeudReferentiel* Reponse = Noeud.release();
  Parent->AjouterEnfant(Reponse);
  return Reponse;
}

// The chain is gathered from this node up to the root and read backwards, so the champs of the
// most distant ancestor come first. A champ therefore has the same position in the list of its
// class and in those of the descendants.
std::unique_ptr<TListeChampsPublies> TNoeudReferentiel::ListeChampsPublies() const {
  std::vector<const TNoeudReferentiel*> Chaine;
  for (const TNoeudReferentiel* N = this; N; N = N->ParentNoeud()) Chaine.push_back(N);
  std::unique_ptr<TListeChampsPublies> Liste = ListeVide();
  for (auto N = Chaine.rbegin(); N != Chaine.rend(); ++N)
    for (int32_t i = 0; i < (*N)->FChampsPropres->GetNombreElements(); ++i)
      Liste->Ajouter((*N)->FChampsPropres->GetElement(i));
  return Liste;
}

// The numbers from the root down, joined by dots: a node numbered 2, under a node numbered 1,
// under a root numbered 0, gives "0.1.2".
std::string TNoeudReferentiel::Adresse() const {
  const TNoeudReferentiel* Parent = ParentNoeud();
  return Parent ? Parent->Adresse() + "." + std::to_string(FNumero) : std::to_string(FNumero);
}

// Compares places in the tree, with the sign opposite to the usual one: 1 means that A comes
// before B. The deeper node is first raised to the level of the other, then both go up until they
// share a parent, and their numbers decide. For 0.1.3 and 0.2, A is raised to 0.1, and 1 being
// less than 2 the answer is 1. A null node, or a node and its own ancestor, gives 0.
int8_t TNoeudReferentiel::Comparer(const TNoeudReferentiel* A, const TNoeudReferentiel* B) {
  if (!A || !B || A == B) return 0;
  while (A->FNiveau > B->FNiveau && A->ParentNoeud()) A = A->ParentNoeud();
  while (B->FNiveau > A->FNiveau && B->ParentNoeud()) B = B->ParentNoeud();
  if (A == B) return 0;
  while (A->ParentNoeud() != B->ParentNoeud() && A->ParentNoeud() && B->ParentNoeud()) {
    A = A->ParentNoeud();
    B = B->ParentNoeud();
  }
  if (A->FNumero == B->FNumero) return 0;
  return A->FNumero < B->FNumero ? 1 : -1;
}

const TypeBaseEtTable* TNoeudReferentiel::EntreeDeBase(TBase* Base) const {
  const int32_t Trouvee = Position(*FBasesEtTables, Base);
  if (Trouvee < 0) return nullptr;
  // This is the address of the cell inside the array, not of a copy: use it before any entry is
  // added or removed.
  return &FBasesEtTables->GetCellule(FBasesEtTables->IndicePhysique(Trouvee));
}

// Treats the node before its children and stops at the first answer that is not 0. Skipping a
// whole branch when the node has no entry for Base works because AjouterTable records the base in
// the ancestors as well.
int32_t TNoeudReferentiel::TraiterNoeuds(TCustomTraiterInstance& Traitement, TBase* Base) {
  if (Base && !EntreeDeBase(Base)) return 0;
  int32_t Reponse = Traitement.Traiter(this);
  for (int32_t i = 0; Reponse == 0 && i < NombreEnfants(); ++i) Reponse = EnfantNoeud(i)->TraiterNoeuds(Traitement, Base);
  return Reponse;
}

int32_t TNoeudReferentiel::TraiterTables(TCustomTraiterInstance& Traitement, TBase* Base) {
  int32_t Reponse = 0;
  if (Base) {
    const TypeBaseEtTable* Entree = EntreeDeBase(Base);
    // The walk does not go below a node that holds the base's table: by the rule TVerifierNoeud
    // checks, no child has an entry for the same base.
    if (Entree && Entree->Table) return Traitement.Traiter(Entree->Table);
  } else {
    // The tables are gathered first: a visitor may free the table it is given.
    std::vector<TCustomTable*> Tables;
    for (int32_t i = 0; i < FBasesEtTables->GetNombreElements(); ++i)
      if (TCustomTable* Table = FBasesEtTables->GetElement(i).Table) Tables.push_back(Table);
    for (size_t i = 0; Reponse == 0 && i < Tables.size(); ++i) Reponse = Traitement.Traiter(Tables[i]);
  }
  // The children can be walked directly, since taking a table out removes entries and leaves the
  // nodes in place.
  for (int32_t i = 0; Reponse == 0 && i < NombreEnfants(); ++i) Reponse = EnfantNoeud(i)->TraiterTables(Traitement, Base);
  return Reponse;
}

int32_t TNoeudReferentiel::NombreTables(TBase* Base) {
  TCompterInstances Compteur;
  TraiterTables(Compteur, Base);
  return Compteur.Nombre();
}

std::unique_ptr<TListeObjetsInterfacable> TNoeudReferentiel::ListeTables(TBase* Base) {
  TTrouverTables Trouver;
  TraiterTables(Trouver, Base);
  return Trouver.Extraire();
}

// Refused when the node already has an entry for the base, even one without table that a
// descendant's registration put there. Tables without base share the null base as key, so a node
// takes one of them at most, and it is not announced to the ancestors.
bool TNoeudReferentiel::AjouterTable(TCustomTable* Table) {
  if (!Table) return false;
  TBase* Base = Table->Base();
  if (FBasesEtTables->Ajouter(TypeBaseEtTable{Base, Table}) < 0) return false;
  if (Base) {
    if (&Base->Classe() != &ClasseDe<TBase>()) FClassesBases->Ajouter(&Base->Classe());
    if (TNoeudReferentiel* Parent = ParentNoeud()) Parent->AjouterBase(Base);
  }
  return true;
}

// The entry must hold this very table: one that AjouterTable refused cannot take out the entry of
// another. The entry goes before the parent is asked, because RetirerBase counts the tables left
// below it.
bool TNoeudReferentiel::RetirerTable(TCustomTable* Table) {
  if (!Table) return false;
  TBase* Base = Table->Base();
  const int32_t Trouvee = Position(*FBasesEtTables, Base);
  if (Trouvee < 0 || FBasesEtTables->GetElement(Trouvee).Table != Table) return false;
  FBasesEtTables->Supprimer(Trouvee, false);
  if (TNoeudReferentiel* Parent = ParentNoeud()) Parent->RetirerBase(Base);
  return true;
}

// Puts an entry without table in each ancestor, meaning that the base is present further down. It
// stops at the first node that knows the base, as those above were told when that entry was made.
void TNoeudReferentiel::AjouterBase(TBase* Base) {
  if (!Base || EntreeDeBase(Base)) return;
  FBasesEtTables->Ajouter(TypeBaseEtTable{Base, nullptr});
  if (TNoeudReferentiel* Parent = ParentNoeud()) Parent->AjouterBase(Base);
}

// The reverse climb: the entry stays as long as a table of the base remains in the subtree, and an
// entry that holds a table is left to RetirerTable. When the climb stops at a node, the ancestors
// keep theirs too.
void TNoeudReferentiel::RetirerBase(TBase* Base) {
  if (!Base || NombreTables(Base) != 0) return;
  const int32_t Trouvee = Position(*FBasesEtTables, Base);
  if (Trouvee < 0 || FBasesEtTables->GetElement(Trouvee).Table) return;
  FBasesEtTables->Supprimer(Trouvee, false);
  if (TNoeudReferentiel* Parent = ParentNoeud()) Parent->RetirerBase(Base);
}

// The list is made at the first champ, so it is null for a class that no champ designates. A champ
// already in the list changes nothing and does not ask for a new verification.
void TNoeudReferentiel::AjouterChampReference(TCustomChamp* Champ) {
  if (!Champ) return;
  if (!FChampsReferencant) {
    FChampsReferencant = std::make_unique<TArrayOfChamp>(TCustomArray::ElementsParPageParDefaut, true, false);
    FChampsReferencant->SetParametreComparaison(1);
    FChampsReferencant->SetAvecDoublons(false);
  }
  if (FChampsReferencant->Contient(Champ)) return;
  FChampsReferencant->Ajouter(Champ);
  TReferentiel::MarquerAVerifier(true);
}

void TNoeudReferentiel::RetirerChampReference(TCustomChamp* Champ) {
  if (FChampsReferencant && FChampsReferencant->RetirerValeur(Champ)) TReferentiel::MarquerAVerifier(true);
}

// Made on demand, but not during destruction, where the answer can be null; callers must test it.
TVerifierReferentiel* TNoeudReferentiel::Verificateur() {
  if (!FVerificateur && !FEnDestruction) FVerificateur = std::make_unique<TVerifierReferentiel>();
  return FVerificateur.get();
}

// The verifier answers for IVerifiable in place of the node. Going through an IVerifiable
// reference makes the pointer returned the one of that interface within the object.
IInterface* TNoeudReferentiel::QueryInterface(const TypeGUID& Iid) {
  if (Iid == IVerifiable::IID) {
    TVerifierReferentiel* Verif = Verificateur();
    if (!Verif) return nullptr;
    IVerifiable& Verifiable = *Verif;
    return &Verifiable;
  }
  return TArbre::QueryInterface(Iid);
}

// --- the referential -------------------------------------------------------------------------------

bool TReferentiel::EnregistrerClasse(const TClasse& Classe) { return TNoeudReferentiel::NoeudDeClasseCree(Classe); }

void TReferentiel::EnregistrerTable(TCustomTable* Table) {
  if (!Table) return;
  // The counter moves only when the node accepted the table, so a refused registration leaves the
  // base's value unchanged.
  if (TNoeudReferentiel* Noeud = TNoeudReferentiel::NoeudDeClasseCree(Table->ClasseArticle()))
    if (Noeud->AjouterTable(Table)) CompterEnregistrement(Table);
}

// Looks the node up without making it. The answer matters to TSupprimerTable, which deletes a
// table only when this is true.
bool TReferentiel::DesenregistrerTable(TCustomTable* Table) {
  if (!Table) return false;
  TNoeudReferentiel* Noeud = TNoeudReferentiel::NoeudDeClasse(Table->ClasseArticle());
  if (!Noeud || !Noeud->RetirerTable(Table)) return false;
  CompterEnregistrement(Table);
  return true;
}

void TReferentiel::EnregistrerChampReference(TCustomChamp* Champ, const TClasse& Classe) {
  if (TNoeudReferentiel* Noeud = TNoeudReferentiel::NoeudDeClasseCree(Classe)) Noeud->AjouterChampReference(Champ);
}

void TReferentiel::DesenregistrerChampReference(TCustomChamp* Champ, const TClasse& Classe) {
  if (TNoeudReferentiel* Noeud = TNoeudReferentiel::NoeudDeClasse(Classe)) Noeud->RetirerChampReference(Champ);
}

// Does not make the node: a class that was not registered gives an empty list, never null.
std::unique_ptr<TListeChampsPublies> TReferentiel::ChampsPublies(const TClasse& Classe) {
  TNoeudReferentiel* Noeud = TNoeudReferentiel::NoeudDeClasse(Classe);
  return Noeud ? Noeud->ListeChampsPublies() : ListeVide();
}

const TInfosAcces* TReferentiel::InfosAccesDeChamp(const TClasse& Classe, int32_t NumeroChamp) {
  const std::unique_ptr<TListeChampsPublies> Champs = ChampsPublies(Classe);
  const TChampPublie* Champ = Champs->ChampPublie(NumeroChamp);
  return Champ ? Champ->InfosAcces() : nullptr;
}

std::unique_ptr<TListeObjetsInterfacable> TReferentiel::TablesDeClasse(const TClasse& Classe, TBase* Base) {
  TNoeudReferentiel* Noeud = TNoeudReferentiel::NoeudDeClasse(Classe);
  return Noeud ? Noeud->ListeTables(Base) : std::make_unique<TListeObjetsInterfacable>(false);
}

int32_t TReferentiel::Traiter(TCustomTraiterInstance& Traitement, TBase* Base) {
  // Existe is asked first because Racine would make the tree just to walk it empty.
  return TReferentielManager::Existe() ? TReferentielManager::Racine()->TraiterTables(Traitement, Base) : 0;
}

// Asks the reference champs registered on the article's class and on each ancestor up to the root,
// since a champ declared for a parent class can designate an article of a descendant.
std::unique_ptr<TListeArticles> TReferentiel::ListeReferencants(const TypeReferenceArticle& Reference,
                                                                TCustomFiltreArticle* Filtre, TBase* Base,
                                                                bool AvecDoublons) {
  auto Liste = std::make_unique<TListeArticles>();
  if (EstReferenceNulle(Reference) || !TReferentielManager::Existe()) return Liste;
  // Set before anything is added: without duplicates, an article that designates the reference
  // through two champs is listed once.
  Liste->SetAvecDoublons(AvecDoublons);
  std::unique_ptr<TCustomFiltreArticle> FiltreParDefaut;
  if (!Filtre) {
    FiltreParDefaut = std::make_unique<TCustomFiltreArticle>();
    Filtre = FiltreParDefaut.get();
  }
  for (TNoeudReferentiel* Noeud = TNoeudReferentiel::NoeudDeClasse(Reference.Table->ClasseArticle()); Noeud;
       Noeud = Noeud->ParentNoeud()) {
    if (!Noeud->ChampsReferencant()) continue;
    // Taken first: the list of champs is not to be walked while the champs are asked.
    std::vector<TChampReference*> Champs;
    for (int32_t i = 0; i < Noeud->ChampsReferencant()->GetNombreElements(); ++i)
      if (auto* Champ = dynamic_cast<TChampReference*>(Noeud->ChampsReferencant()->GetElement(i)))
        Champs.push_back(Champ);
    for (TChampReference* Champ : Champs) {
      const TCustomTable* Table = Champ->Table();
      if (Filtre->IgnorerTransitoires() && Table && Table->EstTransitoire()) continue;
      // With a base given, a champ without table is left out, as it cannot be tied to that base;
      // without one it is asked.
      if (Base && (!Table || Table->Base() != Base)) continue;
      const std::unique_ptr<TListeArticles> Referencants = Champ->ListeReferencants(Reference, Filtre);
      for (int32_t p = 0; p < Referencants->GetNombreElements(); ++p) Liste->Ajouter(Referencants->GetElement(p));
    }
  }
  return Liste;
}

std::unique_ptr<TListeArticles> TReferentiel::ListeReferencantsArticle(const TArticle& Article,
                                                                       TCustomFiltreArticle* Filtre, TBase* Base,
                                                                       bool AvecDoublons) {
  return ListeReferencants(Article.GetReference(), Filtre, Base, AvecDoublons);
}

bool TReferentiel::SupprimerBase(TBase* Base) {
  if (!TReferentielManager::Existe()) return true;
  // Every node is asked, not only the walk of the tables: a table of Base under a node that holds
  // one too is still freed.
  struct TTablesDeBase : TCustomTraiterInstance {
    TBase* Base = nullptr;
    std::vector<TCustomTable*> Tables;
    int32_t Traiter(TObjetInterfacable* Instance) override {
      // The cast is unchecked: this visitor must be given to TraiterNoeuds, which hands over
      // nodes, and not to TraiterTables.
      if (const TypeBaseEtTable* Entree = static_cast<TNoeudReferentiel*>(Instance)->EntreeDeBase(Base))
        if (Entree->Table) Tables.push_back(Entree->Table);
      return 0;
    }
  } Trouver;
  Trouver.Base = Base;
  // The null base turns off the skipping of branches, so each node is visited. The tables are
  // deleted only after the walk, because each deletion changes the entries.
  TReferentielManager::Racine()->TraiterNoeuds(Trouver, nullptr);
  TSupprimerTable Supprimer;
  for (TCustomTable* Table : Trouver.Tables) Supprimer.Traiter(Table);
  return true;
}

// Replaces the tables of Destination with copies of those of Source. The list of tables is taken
// before anything is registered, so the copies do not add to the walk.
void TReferentiel::CopierBase(TBase* Source, TBase* Destination) {
  if (!Source || !Destination || Source == Destination) return;
  const std::unique_ptr<TListeObjetsInterfacable> Tables = TablesDeClasse(ClasseArticle(), Source);
  // Checked for all the tables before SupprimerBase, so that a table that cannot be created stops
  // the copy while Destination is still intact.
  for (int32_t i = 0; i < Tables->Nombre(); ++i)
    if (!Tables->Element(i)->Classe().Instanciable())
      throw std::logic_error(std::string(Tables->Element(i)->NomClasse()) + " : table non copiable");
  SupprimerBase(Destination);
  for (int32_t i = 0; i < Tables->Nombre(); ++i) {
    const auto& Table = static_cast<const TCustomTable&>(*Tables->Element(i));
    // The unique_ptr holds the copy until it is registered: an exception in Assigner or
    // EnregistrerDans frees it.
    std::unique_ptr<TObjetInterfacable> Objet = Table.Classe().Creer();
    auto* Copie = dynamic_cast<TCustomTable*>(Objet.get());
    if (!Copie) throw std::logic_error(std::string(Table.NomClasse()) + " : table non copiable");
    Copie->Assigner(Table, Source, Destination);
    Copie->EnregistrerDans(Destination);
    // The destination base owns it now: its destruction frees it through the referential.
    Objet.release();
  }
}

// Answers 0 for a base that has had no registration. Two equal answers at different times mean
// that no table was registered or unregistered for the base in between.
uint64_t TReferentiel::CompteurEnregistrements(const TBase* Base) {
  const auto Trouve = EnregistrementsParBase.find(Base);
  return Trouve == EnregistrementsParBase.end() ? 0 : Trouve->second;
}

bool TReferentiel::AVerifier() { return ReferentielAVerifier; }

void TReferentiel::MarquerAVerifier(bool Valeur) { ReferentielAVerifier = Valeur; }

// --- the manager -----------------------------------------------------------------------------------

TNoeudReferentiel* TReferentielManager::Racine() {
  // Since Finaliser leaves the pointer null, a later call builds a new tree and enrols it again.
  if (!RacineReferentiel) {
    RacineReferentiel = std::make_unique<TNoeudReferentiel>(ClasseArticle());
    TVerifierReferentiel* Verificateur = RacineReferentiel->Verificateur();
    // One verifier, the root's, is enrolled for the whole tree. This handler only traces the error
    // it receives and does not free it.
    Verificateur->SetSurErreurVerification([](IVerifiable*, TErreur* Erreur) {
      if (Erreur) Erreur->Tracer(true, TraceurParDefaut());
    });
    IVerifiable& Verifiable = *Verificateur;
    TServiceVerifiablesApplication::Enregistrer(&Verifiable);
    TClasseFinalisable::EnregistrerClasse(ClasseDe<TReferentielManager>());
  }
  return RacineReferentiel.get();
}

bool TReferentielManager::Existe() { return RacineReferentiel != nullptr; }

// The verifier leaves the application's service first, because it belongs to the root and the
// service would keep a pointer to a freed object. While the nodes are being freed
// RacineReferentiel is already null, so Existe answers false and NoeudDeClasse null.
void TReferentielManager::Finaliser() {
  if (!RacineReferentiel) return;
  if (TVerifierReferentiel* Verificateur = RacineReferentiel->Verificateur()) {
    IVerifiable& Verifiable = *Verificateur;
    TServiceVerifiablesApplication::Desenregistrer(&Verifiable);
  }
  ClassesEnCreation.clear();
  EnregistrementsParBase.clear();
  // The tree is taken out first: freeing a node asks nothing of the referential.
  std::unique_ptr<TNoeudReferentiel> Racine = std::move(RacineReferentiel);
  Racine.reset();
}

// --- verification ----------------------------------------------------------------------------------

void TVerifierReferentiel::Verifier(TypeOptionsVerification Options, TErreur*& Erreur) {
  if (TReferentielManager::Existe()) {
    TVerifierNoeud Visiteur;
    TReferentielManager::Racine()->TraiterNoeuds(Visiteur, nullptr);
    // Extraire hands the errors over: they become children of the error received, or the error
    // itself when there was none. Left in the visitor, they would be freed with it.
    if (TErreur* Trouvee = Visiteur.Extraire()) {
      if (Erreur)
        Erreur->AjouterEnfant(Trouvee);
      else
        Erreur = Trouvee;
    }
  }
  TCustomVerifiable::Verifier(Options, Erreur);
  // Cleared last, and also when errors were found: it says that the check was made, not that it
  // succeeded.
  TReferentiel::MarquerAVerifier(false);
}

TVerifierNoeud::~TVerifierNoeud() { delete FErreur; }

TErreur* TVerifierNoeud::Extraire() { return std::exchange(FErreur, nullptr); }

// The first message becomes the head error and the following ones its children, so a single
// pointer carries them all.
void TVerifierNoeud::Ajouter(std::string Message) {
  if (!FErreur)
    FErreur = new TErreur(Message);
  else
    FErreur->AjouterEnfant(new TErreur(Message));
}

// Answers 0 even after an error, so that the walk goes on and one pass gathers the errors of all
// the nodes.
int32_t TVerifierNoeud::Traiter(TObjetInterfacable* Instance) {
  auto* Noeud = dynamic_cast<TNoeudReferentiel*>(Instance);
  if (!Noeud) return 0;
  const TClasse& Classe = Noeud->ClasseNoeud();
  TNoeudReferentiel* Parent = Noeud->ParentNoeud();
  // 1. The parent node is the node of the class's parent class.
  if (Parent && &Parent->ClasseNoeud() != Classe.Parent())
    Ajouter("La classe du noeud parent (" + std::string(Parent->ClasseNoeud().Nom()) +
            ") n'est pas un anc\xEAtre de la classe du noeud (" +
            std::string(Classe.Parent() ? Classe.Parent()->Nom() : std::string_view("NIL")) + ")");
  // 2. The entries agree with the parent's and the children's.
  const TArrayOfBaseEtTable& Entrees = Noeud->BasesEtTables();
  for (int32_t i = 0; i < Entrees.GetNombreElements(); ++i) {
    const TypeBaseEtTable Entree = Entrees.GetElement(i);
    if (Entree.Base) {
      if (Parent && !Parent->EntreeDeBase(Entree.Base))
        Ajouter("Le p\xE8re du noeud devrait avoir la m\xEAme base : " + Noeud->Decrire());
      if (Entree.Table) {
        for (int32_t e = 0; e < Noeud->NombreEnfants(); ++e)
          if (Noeud->EnfantNoeud(e)->EntreeDeBase(Entree.Base)) {
            Ajouter("Un fils du noeud ne doit pas avoir la m\xEAme base : " + Noeud->Decrire());
            // One message for each entry is enough, even when several children have the base.
            break;
          }
      }
    } else if (!Entree.Table) {
      Ajouter("Table et Base \xE0 NIL pour le noeud : " + Noeud->Decrire());
    }
    if (Entree.Table) {
      const std::unique_ptr<TListeChampsPublies> Champs = TReferentiel::ChampsPublies(Entree.Table->ClasseArticle());
      for (int32_t c = 0; c < Champs->GetNombreElements(); ++c) {
        const TChampPublie* Champ = Champs->ChampPublie(c);
        if (!Champ || Champ->Type() != tkClass || !Champ->GetClasse() || !EstClasseArticle(*Champ->GetClasse()))
          continue;
        // Positive means that this node comes before the one of the class it designates. A
        // designated class without node, or one that is an ancestor or a descendant, compares as 0
        // and is accepted.
        if (TNoeudReferentiel::Comparer(Noeud, TNoeudReferentiel::NoeudDeClasse(*Champ->GetClasse())) > 0) {
          // The literal is cut after \xE9 because f is a hexadecimal digit and would be read as
          // part of the escape.
          Ajouter("Erreur d'ordonnancement des tables dans le r\xE9" "f\xE9rentiel : " + std::string(Classe.Nom()) +
                  " --> " + std::string(Champ->GetClasse()->Nom()));
          break;
        }
      }
    }
  }
  // 3. The access paths of the class's published champs.
  const std::string Chemin = CheminIncorrect(Classe);
  if (!Chemin.empty()) Ajouter(Chemin);
  return 0;
}

// --- visitors --------------------------------------------------------------------------------------

int32_t TVerifierPresenceBase::Traiter(TObjetInterfacable* Instance) {
  auto* Noeud = dynamic_cast<TNoeudReferentiel*>(Instance);
  const bool Present = Noeud && Noeud->EntreeDeBase(FBase);
  return (Present != FAbsent) ? 1 : 0;
}

int32_t TTraiterAdressageNoeud::Traiter(TObjetInterfacable* Instance) {
  auto* Noeud = dynamic_cast<TNoeudReferentiel*>(Instance);
  if (!Noeud) return 0;
  // FNumero advances from one sibling to the next, while the children get a visitor of their own
  // and so a fresh numbering one level down.
  Noeud->SetAdressage(FNiveau, FNumero++);
  TTraiterAdressageNoeud Enfants(FNiveau + 1);
  Noeud->PourChaqueEnfant(Enfants);
  return 0;
}

int32_t TTrouverTables::Traiter(TObjetInterfacable* Instance) {
  if (FTables) FTables->Ajouter(Instance);
  return 0;
}

// Unregistered before being deleted, so that no entry is left pointing at freed memory. A table
// that the referential does not hold is not deleted.
int32_t TSupprimerTable::Traiter(TObjetInterfacable* Instance) {
  auto* Table = dynamic_cast<TCustomTable*>(Instance);
  if (Table && TReferentiel::DesenregistrerTable(Table)) delete Table;
  return 0;
}

void InitialiserUniteReferentiel() {
  TracerModule("Initialisation du module Referentiel.");
  TClasseFinalisable::EnregistrerClasse(ClasseDe<TReferentielManager>());
}

// Only leaves a trace: the tree is freed by TReferentielManager::Finaliser, through the
// registration made at initialisation.
void FinaliserUniteReferentiel() { TracerModule("Finalisation du module Referentiel."); }
