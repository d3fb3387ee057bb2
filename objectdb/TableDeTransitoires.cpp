/*
 * Keeps working copies of stored articles in tables listed by article class, at most one listed
 * table per class, made on first request. A row holds the copy's values, and a separate origin
 * champ, FChampOrigine, designates the stored article it came from. Storing or deleting through a
 * copy follows that link to the stored table. In the other direction, a stored table that loses an
 * article, or goes itself, clears the links through a hook installed by
 * InitialiserUniteTableDeTransitoires. That function must therefore run before stored articles are
 * deleted, and its Finaliser counterpart frees the tables.
 */
#include "objectdb/TableDeTransitoires.h"

#include <stdexcept>
#include <utility>

#include "objectdb/Article.h"
#include "objectdb/ServiceCollectables.h"
#include "objectdb/Table.h"
#include "runtime/Unites.h"

namespace {

// Null until the first table is requested, and again after Finaliser, so callers must test the
// pointer before using it.
std::unique_ptr<TArrayOfTableDeTransitoires>& TablesTransitoires() {
  static std::unique_ptr<TArrayOfTableDeTransitoires> Tables;
  return Tables;
}

TCustomTable* TableTransitoiresDeClasse(const TClasse& Classe) {
  return TGestionnaireTablesTransitoires::ObtenirTableTransitoires(Classe);
}

// A stored article deleted (Indice), or a stored table going (MaxInt): its copies designate nothing.
void OublierOriginalStocke(TTable& Table, int32_t Indice) {
  // TableExistante rather than ObtenirTableTransitoires: deleting a stored article of a class that
  // has no working copies must not create a table for it.
  if (TTableDeTransitoires* Transitoires = TGestionnaireTablesTransitoires::TableExistante(Table.ClasseArticle()))
    Transitoires->OublierOriginal(Indice, &Table);
}

}  // namespace

// --- the table ---------------------------------------------------------------------------------------

TTableDeTransitoires::TTableDeTransitoires(const TClasse& ClasseArticle, TBase*, int32_t Capacite)
    : TCustomTable(ClasseArticle, nullptr, Capacite, true) {
  SetFabrique(std::make_unique<TFabriqueTransitoires>(this));
  // The origin champ stands outside the numbered champs, so a loop over Champ(i) does not meet it.
  // That is why the row operations below handle it in a step of their own.
  FChampOrigine = std::make_unique<TChampReference>(std::string(NomChampOrigine), this, ClasseArticle, Capacite, true,
                                                    RSR_ValeurParDefaut, true);
  // Without an existence champ from the article class, the origin champ takes that role too. The
  // destructor has to undo this before it frees the champ.
  if (!ChampExistence()) SetChampExistence(FChampOrigine.get());
  TServiceCollectablesApplication::Enregistrer(static_cast<ICollectable*>(this));
}

TTableDeTransitoires::~TTableDeTransitoires() {
  // Only the listed table may remove the entry: another table of the same class must leave it
  // alone. Under Finaliser the entry is already gone, so the test fails and nothing is removed.
  if (TGestionnaireTablesTransitoires::TableExistante(ClasseArticle()) == this)
    TGestionnaireTablesTransitoires::Retirer(ClasseArticle());
  // The copies are freed with the factory, their rows go with the table; a transient article held
  // elsewhere designates nothing from now on.
  FEnDestruction = true;
  for (TArticle* Article : FCopiesVivantes) Article->OublierTable();
  FCopiesVivantes.clear();
  SetFabrique(nullptr);
  TServiceCollectablesApplication::Desenregistrer(static_cast<ICollectable*>(this));
  TRamasseMiettes::Desenregistrer(this);
  FCollectables.reset();
  // The existence champ is a plain pointer to the origin champ here. It is cleared first so that
  // the base class is not left pointing at a freed champ.
  if (ChampExistence() == FChampOrigine.get()) SetChampExistence(nullptr);
  FChampOrigine.reset();
}

// Pairs champs by number, so Source must number its champs as this table does. A missing one
// throws, and the champs before it have then already been copied. Calculated champs are skipped.
bool TTableDeTransitoires::CopierValeursArticle(const TCustomTable& Source, int32_t IndiceSource,
                                                int32_t IndiceDestination) {
  for (int32_t i = 0; i < NombreChamps(); ++i) {
    TCustomChamp* Champ = this->Champ(i);
    if (Champ->EstCalcule()) continue;
    const TCustomChamp* ChampSource = Source.Champ(i);
    if (!ChampSource) throw std::out_of_range("CopierValeursArticle : champ absent de la source");
    // The two notifications must enclose the copy: the first runs while the old value is still in
    // the row, the second once the new one is there.
    Champ->AvantModificationValeur(IndiceDestination, false);
    Champ->CopierValeur(*ChampSource, IndiceSource, IndiceDestination);
    Champ->ApresModificationValeur(IndiceDestination);
  }
  return true;
}

void TTableDeTransitoires::Assigner(const TCustomTable&, TBase*, TBase*) {}

// Answers the stored article behind the row, not the row itself.
void TTableDeTransitoires::Reference(int32_t Indice, TypeReferenceArticle& Reference) {
  if (!FChampOrigine) {
    Reference = ReferenceArticleNulle;
    SetCodeErreur(CET_PasDeChampOriginal);
    return;
  }
  Reference = FChampOrigine->Reference(Indice);
}

bool TTableDeTransitoires::CreerArticle(int32_t& Indice) {
  if (!TCustomTable::CreerArticle(Indice)) return false;
  if (FChampOrigine) FChampOrigine->InitialiserPourNouvelArticle(Indice);
  return true;
}

// Numero counts from 1 and rows from 0, so Numero 5 is row 4. The range test comes before the
// subtraction, which keeps 0 and MaxInt from being taken for rows. Once the destructor has set
// FEnDestruction, every request is refused.
bool TTableDeTransitoires::DetruireArticle(int32_t Numero) {
  if (FEnDestruction) return false;
  const bool Existe = Numero >= 1 && Numero < MaxInt && ArticleExiste(Numero - 1);
  if (Existe) {
    // The row leaves every back-reference index while its values are still there.
    for (int32_t i = 0; i < NombreChamps(); ++i) Champ(i)->AvantModificationValeur(Numero - 1, true);
    if (FChampOrigine) FChampOrigine->AvantModificationValeur(Numero - 1, true);
  }
  if (!TCustomTable::DetruireArticle(Numero)) return false;
  // Reached only when the base class has accepted the deletion; after a refusal the row keeps its
  // origin value.
  if (FChampOrigine) FChampOrigine->SupprimerValeur(Numero - 1);
  return true;
}

// Copies the values first and sets the origin only if that succeeded. A stored Article becomes the
// origin itself. A working copy passes on its own origin: if row 2 copies stored row 7 and is
// written into row 5, row 5 then designates stored row 7, not row 2.
bool TTableDeTransitoires::ModifierArticleTransitoire(TArticle& Article, int32_t Indice) {
  if (!ModifierArticle(Article, Indice)) return false;
  if (!FChampOrigine) return true;
  if (Article.ModeArticle() == MA_Transitoire) {
    // A copy stored into another keeps the stored article they both copy.
    auto* Transitoires = dynamic_cast<TTableDeTransitoires*>(Article.Table());
    // A transient article whose table is null or of another kind has no origin to pass on, so the
    // row's link is set to the null reference.
    const TypeReferenceArticle Origine = Transitoires && Transitoires->FChampOrigine
                                             ? Transitoires->FChampOrigine->Reference(Article.IndiceArticle())
                                             : ReferenceArticleNulle;
    FChampOrigine->AffecterReference(Origine.IndiceArticle, Origine.Table, Indice);
  } else {
    FChampOrigine->AffecterArticle(&Article, Indice);
  }
  return true;
}

// Writes Article into the stored article that row Numero - 1 designates; the row itself is not
// changed. For example, Numero 3 reads row 2, and if that designates stored row 9, the stored
// table is called with number 10.
bool TTableDeTransitoires::StockerArticleSansControle(int32_t Numero, TArticle& Article) {
  if (!FChampOrigine) {
    SetCodeErreur(CET_PasDeChampOriginal);
    return false;
  }
  const TypeReferenceArticle Origine =
      Numero >= 1 && Numero < MaxInt && ArticleExiste(Numero - 1) ? FChampOrigine->Reference(Numero - 1)
                                                                   : ReferenceArticleNulle;
  // Writing into a row that is gone would bring it back half-made: an origin must exist.
  if (EstReferenceNulle(Origine) || !Origine.Table->ArticleExiste(Origine.IndiceArticle)) {
    SetCodeErreur(CET_PasDArticleOriginal);
    return false;
  }
  return Origine.Table->StockerArticleSansControle(Origine.IndiceArticle + 1, Article);
}

// Deletes the stored article behind the copy, while the copy's row stays and merely loses its
// link. A copy with no origin has nothing to delete and answers True. An Article of another table
// gets row MaxInt.
bool TTableDeTransitoires::SupprimerArticle(TArticle& Article) {
  if (!FChampOrigine) return false;
  const int32_t Ligne = Article.Table() == this ? Article.IndiceArticle() : MaxInt;
  const TypeReferenceArticle Origine = ArticleExiste(Ligne) ? FChampOrigine->Reference(Ligne) : ReferenceArticleNulle;
  if (EstReferenceNulle(Origine)) return true;
  if (!Origine.Table->SupprimerIndice(Origine.IndiceArticle + 1)) {
    SetCodeErreur(CET_SuppressionImpossible);
    return false;
  }
  // The row is tested again because deleting the stored article publishes events and makes its
  // copies forget it, so the state read earlier may no longer hold.
  if (ArticleExiste(Ligne)) FChampOrigine->AffecterReference(MaxInt, nullptr, Ligne);
  return true;
}

std::string TTableDeTransitoires::TexteErreur() const {
  switch (CodeErreur()) {
    case CET_PasDArticleOriginal:
      return "TableDeTransitoires : Pas d'article original";
    case CET_PasDeChampOriginal:
      return "TableDeTransitoires : Pas de champ original";
    default:
      return TCustomTable::TexteErreur();
  }
}

TArticle* TTableDeTransitoires::CreerArticle(TCustomTable* Table, int32_t Numero) {
  return FabriqueTransitoires().ObtenirCopie(Table, Numero);
}

// Ignores null and any article the factory does not hold under its handle. The link is cleared
// before the copy is handed back, while Article can still be asked for its row.
void TTableDeTransitoires::LibererArticle(TArticle* Article) {
  if (!Article || !FabriqueTransitoires().Detient(Article, Article->Handle())) return;
  if (FChampOrigine && ArticleExiste(Article->IndiceArticle()))
    FChampOrigine->AffecterReference(MaxInt, nullptr, Article->IndiceArticle());
  FabriqueTransitoires().RendreCopie(Article);
}

// Links an existing row to an original and, with Copier, brings over its values. A null table or
// IndiceOriginal MaxInt leaves nothing to copy from, so only the link is written.
bool TTableDeTransitoires::AttacherOriginal(int32_t IndiceOriginal, TCustomTable* TableOriginale, int32_t Indice,
                                            bool Copier) {
  if (!FChampOrigine) {
    SetCodeErreur(CET_PasDeChampOriginal);
    return false;
  }
  if (!ArticleExiste(Indice)) {
    SetCodeErreur(CET_ArticleInexistant);
    return false;
  }
  FChampOrigine->AffecterReference(IndiceOriginal, TableOriginale, Indice);
  if (Copier && TableOriginale && IndiceOriginal != MaxInt) CopierValeursArticle(*TableOriginale, IndiceOriginal, Indice);
  return true;
}

TCustomTable* TTableDeTransitoires::TableOrigine(int32_t Indice) const {
  return FChampOrigine ? FChampOrigine->Reference(Indice).Table : nullptr;
}

// Answers a number counted from 1, or MaxInt for a row without origin: stored row 6 gives 7.
// Unlike TableOrigine, it sets an error code when the origin champ is absent.
int32_t TTableDeTransitoires::NumeroOrigine(int32_t Indice) {
  if (!FChampOrigine) {
    SetCodeErreur(CET_PasDeChampOriginal);
    return MaxInt;
  }
  const TypeReferenceArticle Origine = FChampOrigine->Reference(Indice);
  return EstReferenceNulle(Origine) ? MaxInt : Origine.IndiceArticle + 1;
}

// With a row index, the origin champ clears the references to that one stored article. With MaxInt
// the whole stored table is going, so each existing row is checked for a link to it.
void TTableDeTransitoires::OublierOriginal(int32_t Indice, TCustomTable* Table) {
  if (!FChampOrigine || !Table) return;
  if (Indice != MaxInt) {
    FChampOrigine->EffacerReferencesA(TypeReferenceArticle{nullptr, Indice, Table});
    return;
  }
  // Vues counts only existing rows, so gaps do not end the walk early: with articles in rows 0, 4
  // and 9, it goes on to row 9.
  for (int32_t Ligne = 0, Vues = 0; Vues < NombreArticles() && Ligne < MaxInt; ++Ligne) {
    if (!ArticleExiste(Ligne)) continue;
    ++Vues;
    if (FChampOrigine->Reference(Ligne).Table == Table) FChampOrigine->AffecterReference(MaxInt, nullptr, Ligne);
  }
}

// Made on first use, which is why the const getters below cast their constness away.
TCustomCollectable& TTableDeTransitoires::Collectables() {
  if (!FCollectables) FCollectables = std::make_unique<TCustomCollectable>(false);
  return *FCollectables;
}

TypeOptionsCollecte TTableDeTransitoires::GetOptionsCollecte() const {
  return const_cast<TTableDeTransitoires*>(this)->Collectables().GetOptionsCollecte();
}
void TTableDeTransitoires::SetOptionsCollecte(TypeOptionsCollecte Options) { Collectables().SetOptionsCollecte(Options); }
bool TTableDeTransitoires::GetCollecteActive() const {
  return const_cast<TTableDeTransitoires*>(this)->Collectables().GetCollecteActive();
}
void TTableDeTransitoires::SetCollecteActive(bool Valeur) { Collectables().SetCollecteActive(Valeur); }
void TTableDeTransitoires::AjouterOptions(TypeOptionsCollecte Options) { Collectables().AjouterOptions(Options); }
void TTableDeTransitoires::RetirerOptions(TypeOptionsCollecte Options) { Collectables().RetirerOptions(Options); }

// Deletes nothing itself: an empty table only enters itself with TRamasseMiettes, and the
// destructor withdraws it. The options passed in play no part.
void TTableDeTransitoires::Collecter(TypeOptionsCollecte, TErreur*&) {
  if (NombreArticles() == 0 && !FEnDestruction) TRamasseMiettes::Enregistrer(this);
}

IInterface* TTableDeTransitoires::QueryInterface(const TypeGUID& Iid) {
  if (Iid == ICollectable::IID) return static_cast<ICollectable*>(this);
  return TCustomTable::QueryInterface(Iid);
}

// --- the manager's array -----------------------------------------------------------------------------

int8_t TArrayOfTableDeTransitoires::Comparer(const TypeTableDeTransitoires& A, const TypeTableDeTransitoires& B) {
  // Orders entries by class name, with a null class first. Two different classes of the same name
  // give 1 whichever comes first, so 0 means the very same class. Position relies on this.
  if (A.Classe == B.Classe) return 0;
  if (!A.Classe || !B.Classe) return A.Classe ? 1 : -1;
  const int8_t Reponse = ComparerTexteAscii(A.Classe->Nom(), B.Classe->Nom());
  return Reponse == 0 ? int8_t{1} : Reponse;
}

// The binary search stops at the first entry whose name is not below the sought one, because equal
// names count as not below. The scan then compares class addresses among the namesakes. When
// nothing matches, the answer is the insertion point that keeps the array sorted.
size_t TArrayOfTableDeTransitoires::Position(const TClasse& Classe, bool& Trouve) const {
  const TypeTableDeTransitoires Cle{&Classe, nullptr};
  size_t Bas = 0;
  size_t Haut = FElements.size();
  while (Bas < Haut) {
    const size_t Milieu = Bas + (Haut - Bas) / 2;
    if (Comparer(FElements[Milieu], Cle) < 0)
      Bas = Milieu + 1;
    else
      Haut = Milieu;
  }
  // Classes whose names compare equal sit together: the entry is among them.
  for (size_t i = Bas; i < FElements.size() && ComparerTexteAscii(FElements[i].Classe->Nom(), Classe.Nom()) == 0; ++i)
    if (FElements[i].Classe == &Classe) {
      Trouve = true;
      return i;
    }
  Trouve = false;
  return Bas;
}

// The array owns the tables still listed. Each entry leaves before its table is deleted, so the
// loop advances whatever the table's destructor does.
TArrayOfTableDeTransitoires::~TArrayOfTableDeTransitoires() {
  while (!FElements.empty()) delete RetirerPremier().Table;
}

// The array must not be empty. Ownership of the table passes to the caller.
TypeTableDeTransitoires TArrayOfTableDeTransitoires::RetirerPremier() {
  const TypeTableDeTransitoires Premier = FElements.front();
  FElements.erase(FElements.begin());
  return Premier;
}

// Refuses a second table for a class and then does not take ownership of it.
bool TArrayOfTableDeTransitoires::Ajouter(const TClasse& Classe, TTableDeTransitoires* Table) {
  bool Trouve = false;
  const size_t Ou = Position(Classe, Trouve);
  if (Trouve) return false;
  FElements.insert(FElements.begin() + static_cast<std::ptrdiff_t>(Ou), TypeTableDeTransitoires{&Classe, Table});
  return true;
}

// Drops the entry without freeing the table, since a table calls this, through the manager, from
// its own destructor.
bool TArrayOfTableDeTransitoires::Retirer(const TClasse& Classe) {
  bool Trouve = false;
  const size_t Ou = Position(Classe, Trouve);
  if (Trouve) FElements.erase(FElements.begin() + static_cast<std::ptrdiff_t>(Ou));
  return Trouve;
}

TTableDeTransitoires* TArrayOfTableDeTransitoires::TableDeClasse(const TClasse& Classe) const {
  bool Trouve = false;
  const size_t Ou = Position(Classe, Trouve);
  return Trouve ? FElements[Ou].Table : nullptr;
}

// --- the manager -----------------------------------------------------------------------------------

TTableDeTransitoires* TGestionnaireTablesTransitoires::ObtenirTableTransitoires(const TClasse& Classe) {
  auto& Tables = TablesTransitoires();
  if (!Tables) {
    Tables = std::make_unique<TArrayOfTableDeTransitoires>();
    // Registered whenever the array is made, so a request after Finaliser, which drops the array,
    // registers the class again.
    TClasseFinalisable::EnregistrerClasse(ClasseDe<TGestionnaireTablesTransitoires>());
  }
  if (TTableDeTransitoires* Table = Tables->TableDeClasse(Classe)) return Table;
  // The unique_ptr keeps the table until it is listed: if the insertion throws, the table is
  // freed. After release, the array is the owner.
  auto Table = std::make_unique<TTableDeTransitoires>(Classe, nullptr, TTableDeTransitoires::CapaciteParDefaut);
  Tables->Ajouter(Classe, Table.get());
  return Table.release();
}

TTableDeTransitoires* TGestionnaireTablesTransitoires::TableExistante(const TClasse& Classe) {
  const auto& Tables = TablesTransitoires();
  return Tables ? Tables->TableDeClasse(Classe) : nullptr;
}

void TGestionnaireTablesTransitoires::Retirer(const TClasse& Classe) {
  if (auto& Tables = TablesTransitoires()) Tables->Retirer(Classe);
}

// The count is read again on each turn, so a table listed while another is being destroyed is
// freed too.
void TGestionnaireTablesTransitoires::Finaliser() {
  auto& Tables = TablesTransitoires();
  if (!Tables) return;
  while (Tables->Nombre() > 0) {
    // Out of the array first: the loop ends even if a destructor leaves the entry.
    const TypeTableDeTransitoires Element = Tables->RetirerPremier();
    TRamasseMiettes::Desenregistrer(Element.Table);
    delete Element.Table;
  }
  Tables.reset();
}

// TArticle and TTable reach the working copies only through these two function pointers.
void InitialiserUniteTableDeTransitoires() {
  TracerModule("Initialisation du module TableDeTransitoires.");
  TArticle::DefinirTablesTransitoires(&TableTransitoiresDeClasse);
  TTable::DefinirOublierOriginal(&OublierOriginalStocke);
}

void FinaliserUniteTableDeTransitoires() {
  // The tables go while both hooks are still set. Once the array is dropped, a stored deletion
  // arriving through the hook finds no table and does nothing.
  TGestionnaireTablesTransitoires::Finaliser();
  TArticle::DefinirTablesTransitoires(nullptr);
  TTable::DefinirOublierOriginal(nullptr);
}
