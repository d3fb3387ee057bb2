/*
 * Stores one article reference per row and can keep a back-reference index beside the values, to
 * find the rows that designate a given article. A write goes through AvantModificationValeur, Put
 * and ApresModificationValeur, so that the row leaves the index under its old value and returns
 * under the new one. Searches use the index when there is one and the champ has a table, and
 * otherwise scan the cells. The champ is registered in the referential under the class it
 * references, and that registration must follow the class when Assigner changes it.
 */
#include "objectdb/ChampReference.h"

#include "objectdb/Article.h"
#include "objectdb/ChampPublie.h"
#include "objectdb/CustomTable.h"
#include "objectdb/FiltreArticle.h"
#include "objectdb/Index.h"
#include "objectdb/ListeArticles.h"
#include "objectdb/Referentiel.h"
#include "runtime/Unites.h"

template class _CHAMP_CLASS_<TMethodesReferenceArticle, TParametreReferenceArticle>;

TChampReference::TChampReference(std::string Nom, TCustomTable* Table, const TClasse& ClasseReferencee,
                                 int32_t& Capacite, bool ReferenceNulle,
                                 TypeRegleSuppressionReference RegleSuppressionReference, bool ReferenceIndexee)
    : _CHAMP_CLASS_(std::move(Nom), Table, Capacite, 0, false),
      FClasseReferencee(&ClasseReferencee),
      FReferenceNulle(ReferenceNulle),
      FRegleSuppressionReference(RegleSuppressionReference) {
  TReferentiel::EnregistrerChampReference(this, ClasseReferencee);
  // The destructor and Assigner test this flag, so that only a registered champ is taken out of
  // the referential.
  FEnregistre = true;
  if (ReferenceIndexee) FIndexReferences = CreerPourChampReference(*this);
}

// This is the general signature of the champ classes: the reserve and the ownership flag are
// ignored, and the champ accepts an article of any class, accepts null and is indexed.
TChampReference::TChampReference(std::string Nom, TCustomTable* Table, int32_t& Capacite, int32_t, bool)
    : TChampReference(std::move(Nom), Table, ClasseDe<TArticle>(), Capacite, true, RSR_ValeurParDefaut, true) {}

// A champ made this way is neither registered nor indexed until Assigner gives it the settings of
// another one.
TChampReference::TChampReference() : FClasseReferencee(&ClasseDe<TArticle>()) {}

TChampReference::~TChampReference() {
  // The class given here must be the one used at registration, which is why FClasseReferencee
  // changes only in Assigner, between the two calls.
  if (FEnregistre) TReferentiel::DesenregistrerChampReference(this, *FClasseReferencee);
  FIndexReferences.reset();
}

const TClasseChamp& TChampReference::ClasseChamp() const { return ClasseChampDe<TChampReference>(); }

std::string TChampReference::NomType() const { return std::string(FClasseReferencee->Nom()); }

void TChampReference::Assigner(const TCustomChamp& Source, TBase* BaseSource, TBase* BaseDestination,
                               TCustomTable* TableSource, TCustomTable* TableDestination) {
  // A source of another champ class makes the cast throw std::bad_cast before anything has
  // changed.
  const auto& Champ = dynamic_cast<const TChampReference&>(Source);
  if (&Champ == this) return;
  _CHAMP_CLASS_::Assigner(Source, BaseSource, BaseDestination, TableSource, TableDestination);
  // The champ is unregistered while FClasseReferencee still names the old class; after the change,
  // the entry under that class could no longer be found.
  if (FEnregistre) TReferentiel::DesenregistrerChampReference(this, *FClasseReferencee);
  FClasseReferencee = Champ.FClasseReferencee;
  FReferenceNulle = Champ.FReferenceNulle;
  FRegleSuppressionReference = Champ.FRegleSuppressionReference;
  FIndexReferences.reset();
  // The index follows the source: without one there, this champ ends without one too. Otherwise a
  // new index is tied to this champ and then filled from the source's.
  if (Champ.FIndexReferences) {
    FIndexReferences = CreerPourChampReference(*this);
    FIndexReferences->Assigner(*Champ.FIndexReferences, BaseSource, BaseDestination, TableSource, TableDestination);
  }
  TReferentiel::EnregistrerChampReference(this, *FClasseReferencee);
  FEnregistre = true;
}

void TChampReference::AvantModificationValeur(int32_t Indice, bool) {
  // This must run while the cell still holds the old value, because the row is indexed under that
  // value.
  if (FIndexReferences && Table()) FIndexReferences->Retirer(Indice, {}, true);
}

bool TChampReference::ApresModificationValeur(int32_t Indice) {
  if (!FIndexReferences || !Table()) return true;
  // A null that the champ does not accept answers false before the insertion, so the row stays out
  // of the index.
  if (!FReferenceNulle && ValeurStockee(Indice).Table == nullptr) return false;
  return FIndexReferences->Inserer(Indice, {}, false, true);
}

TypeReferenceArticle TChampReference::Reference(int32_t Indice) const { return ValeurStockee(Indice); }

void TChampReference::Reinitialiser(int32_t Indice) {
  // Only a row that holds an article has its index entry removed and put back; for another row the
  // cell alone is reset.
  const bool Existe = Table() && Table()->ArticleExiste(Indice);
  if (Existe) AvantModificationValeur(Indice, false);
  _CHAMP_CLASS_::Reinitialiser(Indice);
  if (Existe) ApresModificationValeur(Indice);
}

// Unlike Reinitialiser, this resets the cell alone and leaves the index as it is.
void TChampReference::InitialiserPourNouvelArticle(int32_t Indice) { _CHAMP_CLASS_::Reinitialiser(Indice); }

void TChampReference::AffecterReference(int32_t IndiceArticle, TCustomTable* Table, int32_t Indice) {
  TypeReferenceArticle Valeur{nullptr, IndiceArticle, Table};
  // Whatever EstReferenceNulle counts as null is stored in the single form ReferenceArticleNulle,
  // so cells and index hold one kind of null.
  if (EstReferenceNulle(Valeur)) Valeur = ReferenceArticleNulle;
  AvantModificationValeur(Indice, false);
  Put(Indice, Valeur);
  ApresModificationValeur(Indice);
}

void TChampReference::AffecterArticle(const TArticle* Article, int32_t Indice) {
  // No article is written as row MaxInt with no table, which AffecterReference receives as the
  // null reference.
  if (Article)
    AffecterReference(Article->IndiceArticle(), Article->Table(), Indice);
  else
    AffecterReference(MaxInt, nullptr, Indice);
}

// A champ that accepts null accepts everything. Otherwise a table is required, and under
// RSR_ValeurParDefaut that table must also have a default article to fall back on; under another
// rule the table is enough.
bool TChampReference::ReferenceAcceptee(const TypeReferenceArticle& Valeur) const {
  if (FReferenceNulle) return true;
  if (!Valeur.Table) return false;
  if (FRegleSuppressionReference != RSR_ValeurParDefaut) return true;
  return TOperationsClasseArticle::De(*FClasseReferencee).ArticleParDefaut(*Valeur.Table) != nullptr;
}

// Gives the first occupied row from Depuis on that holds Valeur, or MaxInt when there is none. A
// negative Depuis counts as 0, and free cells are skipped because what they contain is not a
// value.
int32_t TChampReference::ParcourirDepuis(const TypeReferenceArticle& Valeur, int32_t Depuis) const {
  const auto& Cellules = Valeurs();
  const int32_t Fin = Cellules.GetNombreTotalElements();
  for (int32_t i = Depuis < 0 ? 0 : Depuis; i < Fin; ++i)
    if (!Cellules.CelluleLibre(i) && MemeReference(Cellules.GetCellule(i), Valeur)) return i;
  return MaxInt;
}

std::vector<int32_t> TChampReference::LignesParParcours(const TypeReferenceArticle& Valeur) const {
  std::vector<int32_t> Lignes;
  // Each search resumes one row after the last match: with matches in rows 2 and 5, the starts are
  // 0, 3 and 6, the last gives MaxInt, and the answer is 2, 5.
  for (int32_t i = ParcourirDepuis(Valeur, 0); i != MaxInt; i = ParcourirDepuis(Valeur, i + 1)) Lignes.push_back(i);
  return Lignes;
}

int32_t TChampReference::ChercherLigne(const TypeReferenceArticle& Valeur) {
  if (FIndexReferences && Table()) {
    int32_t Position = MaxInt;
    bool Trouve = false;
    FIndexReferences->ChercherReference(Valeur, Position, Trouve);
    // The index answers a position in its own order, which has to be turned into a row of the
    // table.
    return Trouve ? FIndexReferences->IndiceALaPosition(Position) : MaxInt;
  }
  // The scan goes on after the row found last, and starts over from the first row after a miss.
  const int32_t Depuis = FDerniereLigne == MaxInt ? 0 : FDerniereLigne + 1;
  // With 10 rows and row 6 found last, rows 7 to 9 are tried first, then all of them from 0, so
  // row 6 can be found again if it is the only match. A caller that loops must therefore change
  // each row it gets.
  int32_t Ligne = ParcourirDepuis(Valeur, Depuis);
  if (Ligne == MaxInt && Depuis > 0) Ligne = ParcourirDepuis(Valeur, 0);
  // The row is remembered whatever value was sought, so a search for another value also starts
  // after it; a miss stores MaxInt, which sends the next search back to row 0.
  FDerniereLigne = Ligne;
  return Ligne;
}

bool TChampReference::EffacerReferencesA(const TypeReferenceArticle& Valeur) {
  // The null reference designates nothing; rows set to null would be found again for ever.
  if (EstReferenceNulle(Valeur)) return false;
  bool Change = false;
  for (int32_t Ligne = ChercherLigne(Valeur); Ligne != MaxInt; Ligne = ChercherLigne(Valeur)) {
    // Setting the row to null is what moves the loop on: the row no longer matches Valeur, so each
    // pass leaves one fewer to find.
    AffecterReference(MaxInt, nullptr, Ligne);
    Change = true;
  }
  return Change;
}

std::unique_ptr<TListeArticles> TChampReference::ListeReferencants(const TypeReferenceArticle& Valeur,
                                                                   TCustomFiltreArticle* Filtre) {
  // Declared outside the test because Filtre points to this object until the end of the method.
  std::unique_ptr<TCustomFiltreArticle> FiltreParDefaut;
  if (!Filtre) {
    FiltreParDefaut = std::make_unique<TCustomFiltreArticle>();
    Filtre = FiltreParDefaut.get();
  }
  // The null reference designates nothing, whatever rows hold it.
  if (EstReferenceNulle(Valeur)) return std::make_unique<TListeArticles>(false, TCustomArray::ElementsParPageParDefaut, true);
  if (FIndexReferences && Table()) return FIndexReferences->ListeReferencants(Valeur, *Filtre);
  auto Liste = std::make_unique<TListeArticles>(false, TCustomArray::ElementsParPageParDefaut, true);
  for (const int32_t Ligne : LignesParParcours(Valeur)) {
    const TypeReferenceArticle Referencant{nullptr, Ligne, Table()};
    // The filter judges the row set here, so it must be given each referencing row before Accepter
    // is called.
    Filtre->SetReference(Referencant);
    if (Filtre->Accepter(*this)) Liste->Ajouter(Referencant);
  }
  return Liste;
}

std::unique_ptr<TCustomChamp> CreerChampReference(std::string Nom, TCustomTable* Table, int32_t& Capacite,
                                                  const TChampPublie& Publie) {
  const TClasse* Classe = Publie.GetClasse();
  // A descriptor without a class gives a champ that references TArticle, the same default as the
  // general constructor.
  return std::make_unique<TChampReference>(std::move(Nom), Table, Classe ? *Classe : ClasseDe<TArticle>(), Capacite,
                                           Publie.ReferenceNulle(), Publie.RegleSuppressionReference(),
                                           Publie.ReferenceIndexee());
}

void InitialiserUniteChampReference() {
  TracerModule("Initialisation du module ChampReference.");
  TCustomChamp::EnregistrerClasseChamp(ClasseChampDe<TChampReference>());
  // Tables make their reference champs through this function pointer, so it must be set before a
  // table with such a champ is created.
  TCustomTable::DefinirCreationChampReference(&CreerChampReference);
}

// Clears the pointer, so no reference champ can be made through it until the unit is initialised
// again.
void FinaliserUniteChampReference() { TCustomTable::DefinirCreationChampReference(nullptr); }
