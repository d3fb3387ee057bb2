/*
 * Stores the rows of one article class as parallel columns, one champ per published champ, and
 * implements creating, storing, deleting, comparing and tracing a row by passing its index to the
 * champs. Construction builds the champs from the referential's description and registers the
 * table last; a copy instead starts in the zero state, is filled by Assigner and may be registered
 * later by EnregistrerDans. Champ 0 decides whether a row exists, so operations that test
 * existence go through ArticleExiste. Freed rows wait in FIndicesLibres, which together with
 * FNombreArticles determines the next index. Expected failures return false and leave a code in
 * FCodeErreur, while structural mismatches throw.
 */
#include "objectdb/CustomTable.h"

#include <stdexcept>

#include "objectdb/Article.h"
#include "objectdb/ChampInterface.h"
#include "objectdb/ChampReference.h"
#include "objectdb/ChampObject.h"
#include "objectdb/FiltreArticle.h"
#include "objectdb/ListeArticles.h"
#include "objectdb/ParametreAssignationChamp.h"
#include "objectdb/Referentiel.h"
#include "objectdb/TraiterArticle.h"
#include "runtime/Arbres.h"
#include "runtime/Unites.h"

// These four hold 0 until InitialiserUniteCustomTable runs, so that call must come before anything
// subscribes or publishes with them.
TypeEventId IdEvtAvantStockerArticle = 0;
TypeEventId IdEvtApresStockerArticle = 0;
TypeEventId IdEvtAvantSupprimerArticle = 0;
TypeEventId IdEvtApresSupprimerArticle = 0;

namespace {

// Shared by all tables. While it is null, CreerChamps refuses an article-typed champ, so the maker
// must be handed over before such a class gets its table.
TCustomTable::TypeCreerChampReference CreationChampReference = nullptr;

// The stored tables record the changed champs as numbers 0 to 255.
constexpr int32_t NombreMaximumChamps = 256;

std::unique_ptr<TArrayOfCardinal> CreerIndicesLibres() {
  return std::make_unique<TArrayOfCardinal>(TCustomArray::ElementsParPageParDefaut, true, false);
}

std::unique_ptr<TArrayOfChamp> CreerTableauChamps() {
  return std::make_unique<TArrayOfChamp>(TCustomArray::ElementsParPageParDefaut, true, false);
}

// Being noreturn, it lets CreerChamps use the maker or the champ class right after testing it for
// null.
[[noreturn]] void RefuserChamp(const TClasse& Classe, const TChampPublie& Publie, const char* Raison) {
  throw std::logic_error(std::string(Classe.Nom()) + "." + Publie.Libelle() + " (" + Publie.NomDuType() +
                         "): " + Raison);
}

}  // namespace

void TCustomTable::DefinirCreationChampReference(TypeCreerChampReference Creer) { CreationChampReference = Creer; }

TCustomTable::TypeCreerChampReference TCustomTable::CreationChampReferenceDefinie() { return CreationChampReference; }

TCustomTable::TCustomTable(const TClasse& ClasseArticle, TBase* Base, int32_t Capacite, bool ChampsTransitoires)
    : TCustomTable() {
  // The delegated constructor has already finished here, so an exception from Construire still
  // runs ~TCustomTable. That is why the destructor tests FEnregistree before leaving the
  // referential.
  Construire(ClasseArticle, Base, Capacite, ChampsTransitoires);
}

// The fields come first because the champs receive this table while they are being made and may
// query it. Registration comes last, so a class whose champs are refused leaves no half-built
// table in the referential.
void TCustomTable::Construire(const TClasse& ClasseArticle, TBase* Base, int32_t Capacite, bool ChampsTransitoires) {
  FClasseArticle = &ClasseArticle;
  FBase = Base;
  FChampsTransitoires = ChampsTransitoires;
  CreerChamps(Capacite);
  TReferentiel::EnregistrerTable(this);
  FEnregistree = true;
}

// TArticle serves as a placeholder class so that ClasseArticle() can dereference its pointer even
// before Assigner.
TCustomTable::TCustomTable()
    : FClasseArticle(&ClasseDe<TArticle>()), FChamps(CreerTableauChamps()), FIndicesLibres(CreerIndicesLibres()) {}

void TCustomTable::CreerChamps(int32_t Capacite) {
  TReferentiel::EnregistrerClasse(*FClasseArticle);
  const std::unique_ptr<TListeChampsPublies> Publies = TReferentiel::ChampsPublies(*FClasseArticle);
  const int32_t Nombre = Publies->GetNombreElements();
  // Exactly 256 champs pass, numbered 0 to 255; a 257th is refused before any champ is made.
  if (Nombre > NombreMaximumChamps)
    throw std::logic_error(std::string(FClasseArticle->Nom()) + ": plus de 256 champs publi\xE9s");
  for (int32_t i = 0; i < Nombre; ++i) {
    const TChampPublie* Publie = Publies->ChampPublie(i);
    if (!Publie) throw std::logic_error(std::string(FClasseArticle->Nom()) + ": champ publi\xE9 vide");
    std::unique_ptr<TCustomChamp> Champ;
    // The article test must precede the general tkClass one, which would otherwise turn references
    // into plain object champs. A class champ whose GetClasse() is null also falls through to
    // TChampObject.
    if (Publie->Type() == tkClass && Publie->GetClasse() && Publie->GetClasse()->HeriteDe(ClasseDe<TArticle>())) {
      // The literal is split because a hex escape takes every hex digit that follows: the f would
      // otherwise be read as part of the character code.
      if (!CreationChampReference) RefuserChamp(*FClasseArticle, *Publie, "aucun champ r\xE9" "f\xE9rence");
      // The maker takes Capacite by non-const reference, so a change it makes carries over to the
      // champs created after it.
      Champ = CreationChampReference(Publie->Libelle(), this, Capacite, *Publie);
    } else if (Publie->Type() == tkClass) {
      Champ = ClasseChampDe<TChampObject>().Creer(Publie->Libelle(), this, Capacite, 0, false);
    } else if (Publie->Type() == tkInterface) {
      Champ = ClasseChampDe<TChampInterface>().Creer(Publie->Libelle(), this, Capacite, 0, false);
    } else {
      const TClasseChamp* Classe = TCustomChamp::ChercherClasseChamp(Publie->NomDuType());
      if (!Classe) RefuserChamp(*FClasseArticle, *Publie, "aucune classe de champ pour ce type");
      Champ = Classe->Creer(Publie->Libelle(), this, Capacite, 0, false);
    }
    AjouterChamp(std::move(Champ));
  }
}

// FChampsPossedes owns the champ while FChamps holds a bare pointer to it. Adding to both here
// keeps position i the same champ in each. The first champ added becomes the existence champ.
void TCustomTable::AjouterChamp(std::unique_ptr<TCustomChamp> Champ) {
  FChamps->Ajouter(Champ.get());
  if (!FChampExistence) FChampExistence = Champ.get();
  FChampsPossedes.push_back(std::move(Champ));
}

TCustomTable::~TCustomTable() {
  // The table leaves the referential while its class, base and champs are still intact. FChamps
  // and FChampExistence are then cleared before the champs are freed, so neither is left pointing
  // at a dead one.
  if (FEnregistree) TReferentiel::DesenregistrerTable(this);
  FDelegueVerifiable.reset();
  FChamps->Vider();
  FChampExistence = nullptr;
  FChampsPossedes.clear();
}

bool TCustomTable::CopierValeursArticle(const TCustomTable& Source, int32_t IndiceSource, int32_t IndiceDestination) {
  for (int32_t i = 0; i < NombreChamps(); ++i) {
    TCustomChamp& Champ = *FChampsPossedes[static_cast<size_t>(i)];
    // The skip precedes the source lookup, so a computed champ needs no counterpart in Source. An
    // exception further on leaves the champs already copied in place.
    if (Champ.EstCalcule()) continue;
    const TCustomChamp* ChampSource = Source.Champ(i);
    if (!ChampSource) throw std::out_of_range("CopierValeursArticle: champ absent de la source");
    Champ.CopierValeur(*ChampSource, IndiceSource, IndiceDestination);
  }
  return true;
}

bool TCustomTable::StockerArticle(TArticle& Article, int32_t& Indice) {
  // No error code is set here; ModifierArticle turns this refusal into CET_AssignationImpossible.
  if (!Article.Table()) return false;
  return CopierValeursArticle(*Article.Table(), Article.IndiceArticle(), Indice);
}

// Source must be another table, since this one's champs are freed before Source's are read. FBase,
// FCodeErreur and the registration state stay as they were.
void TCustomTable::Assigner(const TCustomTable& Source, TBase* BaseSource, TBase* BaseDestination) {
  FClasseArticle = Source.FClasseArticle;
  FChamps->Vider();
  FChampExistence = nullptr;
  FChampsPossedes.clear();
  TParametreAssignationChamp Parametre(BaseSource, BaseDestination, const_cast<TCustomTable*>(&Source), this);
  TArrayOfChamp Copie(TCustomArray::ElementsParPageParDefaut, true, false);
  Copie.Assigner(*Source.FChamps, &Parametre);
  // AjouterChamp takes ownership of each copied champ, and the first one becomes the new existence
  // champ.
  for (int32_t i = 0; i < Copie.GetNombreElements(); ++i) AjouterChamp(std::unique_ptr<TCustomChamp>(Copie.GetElement(i)));
  Copie.Vider();
  // The free indices and the count must be copied together, otherwise the next CreerArticle could
  // pick an occupied row or skip one.
  FIndicesLibres->Assigner(*Source.FIndicesLibres, nullptr);
  FNombreArticles = Source.FNombreArticles;
}

void TCustomTable::Reference(int32_t Indice, TypeReferenceArticle& Reference) {
  Reference.IndiceArticle = Indice;
  Reference.Table = this;
}

// Live rows plus free indices equal the rows used so far, so with no free index the count is the
// first unused row. With rows 0, 1 and 2, deleting number 2 frees index 1 and leaves a count of 2;
// the next creation reuses 1, and the one after takes 3. Subclasses that change the count or the
// free list must keep this balance.
bool TCustomTable::CreerArticle(int32_t& Indice) {
  const int32_t NombreLibres = FIndicesLibres->GetNombreElements();
  if (NombreLibres > 0) {
    const uint32_t Libre = FIndicesLibres->GetElement(NombreLibres - 1);
    // Clamping keeps a large unsigned value from becoming a negative index; it ends up as MaxInt
    // and is refused below.
    Indice = Libre >= static_cast<uint32_t>(MaxInt) ? MaxInt : static_cast<int32_t>(Libre);
  } else {
    Indice = FNombreArticles;
  }
  // Tested before the free list or a champ is touched, so a full table changes nothing but its
  // error code.
  if (Indice == MaxInt) {
    FCodeErreur = CET_TablePleine;
    return false;
  }
  if (NombreLibres > 0) FIndicesLibres->Supprimer(NombreLibres - 1, false);
  for (const auto& Champ : FChampsPossedes) Champ->InitialiserPourNouvelArticle(Indice);
  ++FNombreArticles;
  return true;
}

bool TCustomTable::DetruireArticle(int32_t Numero) {
  // Number 5 designates row 4. Zero and negative numbers become -1, which ArticleExiste rejects.
  const int32_t Indice = Numero > 0 ? Numero - 1 : -1;
  if (!ArticleExiste(Indice)) {
    FCodeErreur = CET_ArticleInexistant;
    return false;
  }
  // Emptying champ 0 along with the others makes the row stop existing, so a second deletion is
  // refused and the index cannot enter the free list twice.
  for (const auto& Champ : FChampsPossedes) Champ->SupprimerValeur(Indice);
  FIndicesLibres->Ajouter(static_cast<uint32_t>(Indice));
  --FNombreArticles;
  return true;
}

bool TCustomTable::ModifierArticle(TArticle& Article, int32_t Indice) {
  if (!ArticleExiste(Indice)) {
    FCodeErreur = CET_ArticleInexistant;
    return false;
  }
  const bool Reponse = StockerArticle(Article, Indice);
  if (!Reponse) FCodeErreur = CET_AssignationImpossible;
  return Reponse;
}

bool TCustomTable::ModifierArticleTransitoire(TArticle& Article, int32_t Indice) {
  // The qualified call runs this class's version even if a subclass overrides ModifierArticle; the
  // StockerArticle inside it is still dispatched virtually.
  return TCustomTable::ModifierArticle(Article, Indice);
}

bool TCustomTable::StockerArticleSansControle(int32_t Numero, TArticle& Article) {
  int32_t Indice = Numero - 1;
  return StockerArticle(Article, Indice);
}

bool TCustomTable::SupprimerArticle(TArticle& Article) {
  const int32_t Indice = Article.IndiceArticle();
  // Index 4 becomes number 5. A negative index or MaxInt becomes 0, which avoids overflowing on
  // MaxInt + 1 and lets DetruireArticle report the missing article.
  return DetruireArticle(Indice >= 0 && Indice < MaxInt ? Indice + 1 : 0);
}

bool TCustomTable::SupprimerIndice(int32_t Numero) { return DetruireArticle(Numero); }

std::string TCustomTable::TexteErreur() const {
  switch (FCodeErreur) {
    case CET_ArticleInexistant:
      return "CustomTable : Article inexistant";
    case CET_SuppressionImpossible:
      return "CustomTable : Suppression article impossible";
    case CET_AssignationImpossible:
      return "CustomTable : Assignation impossible";
    case CET_TablePleine:
      return "CustomTable : Table pleine";
    default:
      return {};
  }
}

void TCustomTable::Verifier(TypeOptionsVerification, TErreur*&) {}

std::string TCustomTable::TracerProprietes(TCustomTraceur*) const { return {}; }

std::string TCustomTable::TracerContenu(bool, TCustomTraceur*) const { return {}; }

std::string TCustomTable::Tracer(bool Complet, TCustomTraceur* Traceur) const {
  return TracerBlocClasse(NomClasse(), *this, Complet, Traceur);
}

std::string TCustomTable::Decrire() const {
  if (!GetTracable()) return {};
  return "Table de '" + std::string(FClasseArticle->Nom()) + "' (" + std::to_string(FNombreArticles) +
         " \xE9l\xE9" "ment(s))";
}

void TCustomTable::EnregistrerDans(TBase* Base) {
  if (FEnregistree) return;
  // The base is set before registering because the referential files the table under it. A table
  // already registered keeps its current base.
  FBase = Base;
  TReferentiel::EnregistrerTable(this);
  FEnregistree = true;
}

TCustomChamp* TCustomTable::Champ(int32_t I) const {
  if (I < 0 || I >= NombreChamps()) return nullptr;
  return FChampsPossedes[static_cast<size_t>(I)].get();
}

bool TCustomTable::ArticleExiste(int32_t Indice) const {
  // The range and null tests come first, so EstNul is reached only with a usable index and champ.
  // A table in its zero state therefore has no existing row.
  return Indice >= 0 && Indice < MaxInt && FChampExistence && !FChampExistence->EstNul(Indice);
}

bool TCustomTable::SupprimerReferencants(int32_t Indice) {
  if (!ArticleExiste(Indice)) {
    SetCodeErreur(CET_ArticleInexistant);
    return false;
  }
  TFiltreDestructionReferencant Filtre;
  // The whole list is gathered before the first deletion. A later failure does not undo the resets
  // made by the filter or the deletions already done, so false does not mean unchanged. The
  // article at Indice itself is left for the caller to delete.
  const std::unique_ptr<TListeArticles> Referencants =
      TReferentiel::ListeReferencants({nullptr, Indice, this}, &Filtre, FBase, false);
  TTraiterDestruction Destruction;
  if (Referencants->Traiter(Destruction) == 0) return true;
  SetCodeErreur(CET_SuppressionImpossible);
  return false;
}

TErreur* TCustomTable::VerifierReferences(int32_t Indice) const {
  TErreur* Parent = nullptr;
  for (const auto& Champ : FChampsPossedes) {
    const auto* Reference = dynamic_cast<const TChampReference*>(Champ.get());
    if (!Reference || Reference->ReferenceAcceptee(Reference->Reference(Indice))) continue;
    // The parent is created at the first refusal only, so a null result means that no reference
    // champ objected.
    if (!Parent) Parent = new TErreur("Erreur de r\xE8" "gle d'int\xE9" "grit\xE9 du champ r\xE9" "f\xE9" "rence");
    Parent->AjouterEnfant(new TErreur("R\xE9" "f\xE9" "rence nulle non autoris\xE9" "e pour le champ " +
                                      std::string(FClasseArticle->Nom()) + "." + Reference->Nom()));
  }
  return Parent;
}

int8_t TCustomTable::ComparerArticle(int32_t Indice, const TArticle& Article) const {
  const TCustomTable* Autre = Article.Table();
  // Checking the champ count up front is what allows Autre->Champ(i) to be dereferenced without a
  // null test in the loop.
  if (!Autre || Autre->NombreChamps() < NombreChamps())
    throw std::out_of_range("ComparerArticle: article d'une autre structure");
  int8_t Reponse = 0;
  for (int32_t i = 0; i < NombreChamps(); ++i) {
    Reponse = FChampsPossedes[static_cast<size_t>(i)]->Comparer(*Autre->Champ(i), Article.IndiceArticle(), Indice, 0, 0);
    if (Reponse == -1 || Reponse == 1) return Reponse;
  }
  return Reponse;
}

void TCustomTable::ReinitialiserArticle(int32_t Indice) {
  if (Indice < 0 || Indice == MaxInt) return;
  for (const auto& Champ : FChampsPossedes) Champ->Reinitialiser(Indice);
}

std::string TCustomTable::TracerArticle(int32_t Indice, bool, TCustomTraceur* Traceur) const {
  if (!ArticleExiste(Indice) || !GetTracable()) return {};
  return TracerBloc(BaliseClasse, FClasseArticle->Nom(), Traceur, [&](TCustomTraceur& T) {
    std::string Texte;
    for (const auto& Champ : FChampsPossedes) Texte += T.TracerValeur(Champ->Nom(), Champ->Texte(Indice));
    return Texte;
  });
}

std::string TCustomTable::TexteArticle(int32_t Indice) const {
  if (!ArticleExiste(Indice)) return {};
  std::string Texte;
  for (size_t i = 0; i < FChampsPossedes.size(); ++i) {
    // Empty texts keep their separators, so a text's position still matches its champ number: "a",
    // "" and "b" give "a |  | b".
    if (i > 0) Texte += " | ";
    Texte += FChampsPossedes[i]->Texte(Indice);
  }
  return Texte;
}

// Even reading the Tracable flag on a const table comes through here and creates the delegate,
// hence the mutable field and the const_cast. The reference stays valid until the table is
// destroyed.
_TDELEGUE_VERIFIABLE_<TCustomTable>& TCustomTable::DelegueVerifiable() const {
  if (!FDelegueVerifiable)
    FDelegueVerifiable =
        std::make_unique<_TDELEGUE_VERIFIABLE_<TCustomTable>>(const_cast<TCustomTable&>(*this));
  return *FDelegueVerifiable;
}

IInterface* TCustomTable::QueryInterface(const TypeGUID& Iid) {
  // The pointer leads into the delegate, which the table owns, so it must not be used after the
  // table is gone.
  if (Iid == IVerifiable::IID) return static_cast<IVerifiable*>(&DelegueVerifiable());
  return TObjetAbonnant::QueryInterface(Iid);
}

void InitialiserUniteCustomTable() {
  TracerModule("Initialisation du module CustomTable.");
  IdEvtAvantStockerArticle = TObjetAbonnant::NouvelEvenement();
  IdEvtApresStockerArticle = TObjetAbonnant::NouvelEvenement();
  IdEvtAvantSupprimerArticle = TObjetAbonnant::NouvelEvenement();
  IdEvtApresSupprimerArticle = TObjetAbonnant::NouvelEvenement();
}

void FinaliserUniteCustomTable() { TracerModule("Finalisation du module CustomTable."); }
