/*
 * Stores articles as rows and keeps a numbered set of indexes in step with them. A write goes from
 * the article's own table through a champ by champ comparison and the duplicate check, out of the
 * indexes, into the row and back into the indexes; a deletion first passes the article's own test
 * and the cascade over its designators. Rows and index numbers count from 0, article numbers and
 * index positions from 1. Construire or Assigner must have run before articles are asked for,
 * since they install the factory that hands out the stored ones.
 */
#include "objectdb/Table.h"

#include <set>
#include <stdexcept>
#include <utility>

#include "objectdb/Article.h"
#include "objectdb/ChampReference.h"
#include "objectdb/CustomChamp.h"
#include "objectdb/ListeArticles.h"
#include "objectdb/TraiterArticle.h"
#include "runtime/Arbres.h"
#include "runtime/Abonnement.h"

namespace {

// Called with a table and a row just before that row is destroyed, or with MaxInt when the whole
// table goes; while it is null both callers skip it.
TTable::TypeOublierOriginal OublierOriginal = nullptr;

// The articles whose deletion is under way: in a cycle of designations the cascade comes back to an
// article being deleted, which counts as done (the cascade ends).
std::set<std::pair<const TTable*, int32_t>>& SuppressionsEnCours() {
  // One set serves every table, hence the table in the key: row 3 of two tables makes two distinct
  // entries.
  static std::set<std::pair<const TTable*, int32_t>> EnCours;
  return EnCours;
}

std::unique_ptr<TArrayOfIndex> CreerListeIndex() {
  auto Liste = std::make_unique<TArrayOfIndex>(32, true, false);
  Liste->SetAvecDoublons(false);
  return Liste;
}

}  // namespace

void TTable::DefinirOublierOriginal(TypeOublierOriginal Oublier) { OublierOriginal = Oublier; }

TTable::TTable() : FListeIndex(CreerListeIndex()) {}

TTable::TTable(const TClasse& ClasseArticle, TBase* Base, bool AvecIndexPrincipal, int32_t Capacite) : TTable() {
  Construire(ClasseArticle, Base, AvecIndexPrincipal, Capacite);
}

TTable::~TTable() {
  FEtat = EI_Detruite;
  // Working copies of this table's articles designate nothing from now on.
  if (OublierOriginal) OublierOriginal(*this, MaxInt);
  SetFabrique(nullptr);
  // The list only points to the indexes, so it is emptied before FIndex frees them.
  FListeIndex->Vider();
  FIndex.clear();
}

std::unique_ptr<TTable> TTable::Creer(const TClasse& ClasseTable, const TClasse& ClasseArticle, TBase* Base,
                                      bool AvecIndexPrincipal, int32_t Capacite) {
  std::unique_ptr<TObjetInterfacable> Objet = ClasseTable.Creer();
  auto* Table = dynamic_cast<TTable*>(Objet.get());
  // Objet still owns the instance here, so the throw frees it. Ownership moves to Reponse only
  // after the cast has succeeded, and an exception in Construire then frees the table.
  if (!Table) throw std::logic_error(std::string(ClasseTable.Nom()) + " : pas une classe de table");
  Objet.release();
  std::unique_ptr<TTable> Reponse(Table);
  Reponse->Construire(ClasseArticle, Base, AvecIndexPrincipal, Capacite);
  return Reponse;
}

void TTable::Construire(const TClasse& ClasseArticle, TBase* Base, bool AvecIndexPrincipal, int32_t Capacite) {
  TCustomTable::Construire(ClasseArticle, Base, Capacite);
  FEtat = EI_Valide;
  SetFabrique(std::make_unique<TFabriqueArticles>(this));
  FIndexEnDoublon = MaxInt;
  if (AvecIndexPrincipal) {
    // Must be the first index added: it has no champs, and ChercherDoublon starts at 1 because
    // cell 0 can hold no duplicate.
    FNumeroIndexPrincipal = AjouterIndex("Index0", std::span<const int32_t>{}, ruiSansRegle);
    CreerIndexSupplementaires();
    TOperationsClasseArticle::De(ClasseArticle).InitialiserTable(*this);
  }
  // Taken last, so indexes added later are numbered from this value up. With Index0 and two others
  // it is 3; without a principal index it is 0.
  FNombreIndexStructure = NombreIndex();
}

// --- indexes ---------------------------------------------------------------------------------------

int32_t TTable::AjouterIndex(std::unique_ptr<TIndex> Index) {
  // The cell answered must equal the index's position in FIndex, where Index() looks it up. When
  // the list refuses the index, the unique_ptr parameter frees it and the caller gets MaxInt.
  const int32_t Cellule = FListeIndex->Ajouter(Index.get());
  if (Cellule < 0) return MaxInt;
  FIndex.push_back(std::move(Index));
  return Cellule;
}

int32_t TTable::AjouterIndex(std::string Nom, std::span<const TypeDescriptionPartieCle> Champs,
                             TypeRegleUniciteIndex Unicite) {
  try {
    // An exception while the index is being built becomes MaxInt, the same answer as a refusal by
    // the list, so callers have one value to test.
    return AjouterIndex(std::make_unique<TIndex>(std::move(Nom), this, Champs, Unicite));
  } catch (const std::exception&) {
    return MaxInt;
  }
}

int32_t TTable::AjouterIndex(std::string Nom, std::span<const int32_t> Champs, TypeRegleUniciteIndex Unicite) {
  try {
    return AjouterIndex(std::make_unique<TIndex>(std::move(Nom), this, Champs, Unicite));
  } catch (const std::exception&) {
    return MaxInt;
  }
}

TIndex* TTable::Index(int32_t Numero) const {
  if (Numero < 0 || Numero >= NombreIndex()) return nullptr;
  return FIndex[static_cast<size_t>(Numero)].get();
}

void TTable::CreerIndexSupplementaires() {}

void TTable::CreerArticlesParDefaut() { TOperationsClasseArticle::De(ClasseArticle()).CreerArticlesParDefaut(*this); }

// --- storing ---------------------------------------------------------------------------------------

bool TTable::ChercherDoublon(TArticle& Article, const TypeEnsembleOctets& ChampsModifies) {
  FIndexEnDoublon = MaxInt;
  // Index 0 has no key: never a duplicate.
  for (int32_t Numero = 1; Numero < NombreIndex(); ++Numero) {
    // The first index that reports a duplicate ends the search; its number stays in
    // FIndexEnDoublon until the next search resets it.
    if (FIndex[static_cast<size_t>(Numero)]->ChercherDoublon(Article, ChampsModifies)) {
      FIndexEnDoublon = Numero;
      return true;
    }
  }
  return false;
}

// Writes Article into row Indice, or into a new row when Indice is MaxInt, in which case Indice
// receives the row made. Champs are matched by number, so the article's table must have at least
// as many as this one.
bool TTable::StockerArticle(TArticle& Article, int32_t& Indice) {
  const TCustomTable* Source = Article.Table();
  if (!Source) {
    SetCodeErreur(CET_ArticleInexistant);
    return false;
  }
  const int32_t IndiceSource = Article.IndiceArticle();
  const bool Nouveau = Indice == MaxInt;
  const int32_t Nombre = NombreChamps();
  std::vector<int32_t> Modifies;
  TypeEnsembleOctets ChampsModifies;
  for (int32_t i = 0; i < Nombre; ++i) {
    TCustomChamp* Champ = this->Champ(i);
    const TCustomChamp* ChampSource = Source->Champ(i);
    if (!ChampSource) throw std::out_of_range("StockerArticle: champ absent de l'article");
    if (!Nouveau) {
      // Only -1 and 1 count as a difference. When champ 1 alone differs out of three, Modifies is
      // {1} and only bit 1 is set; a new row skips the comparison and takes all three.
      const int8_t Reponse = Champ->Comparer(*ChampSource, IndiceSource, Indice, 0, 0);
      if (Reponse != -1 && Reponse != 1) continue;
    }
    Modifies.push_back(i);
    ChampsModifies.set(static_cast<size_t>(i));
  }
  // An update that changes nothing succeeds here, without touching an index or sending an event.
  if (Modifies.empty() && !Nouveau) return true;

  // Checked before anything is written, so a refused article leaves row and indexes as they were.
  // The check is skipped while the table is loading.
  if (FEtat != EI_EnChargement && ChercherDoublon(Article, ChampsModifies)) {
    SetCodeErreur(CET_Doublon);
    return false;
  }
  if (Nouveau) {
    if (!CreerArticle(Indice)) return false;
  } else {
    // The row leaves the indexes while it still holds its old values; it goes back in after the
    // copy, under the new ones.
    for (const auto& Index : FIndex) Index->Retirer(Indice, ChampsModifies, false);
  }

  Notifier(IdEvtAvantStockerArticle, &Article);
  for (const int32_t i : Modifies) {
    TCustomChamp* Champ = this->Champ(i);
    // Calculated champs are not copied, but they keep their bit in ChampsModifies, so the indexes
    // are still told of them.
    if (Champ->EstCalcule()) continue;
    Champ->AvantModificationValeur(Indice, false);
    Champ->CopierValeur(*Source->Champ(i), IndiceSource, Indice);
    Champ->ApresModificationValeur(Indice);
  }

  bool Reponse = true;
  for (size_t Numero = 0; Numero < FIndex.size(); ++Numero) {
    if (FIndex[Numero]->Inserer(Indice, ChampsModifies, Nouveau, false)) continue;
    // Takes the row back out of the indexes that had accepted it, those before the failing one: a
    // failure at index 2 undoes 0 and 1.
    for (size_t Fait = 0; Fait < Numero; ++Fait) FIndex[Fait]->Retirer(Indice, ChampsModifies, Nouveau);
    if (Nouveau) {
      // A row that no index lists would be counted and never found: the new article goes again.
      TCustomTable::DetruireArticle(Indice + 1);
      Indice = MaxInt;
    }
    SetCodeErreur(CET_Indexation);
    Reponse = false;
    break;
  }
  // Sent after a failed indexing too, so a subscriber cannot read it as proof that the article was
  // stored.
  Notifier(IdEvtApresStockerArticle, &Article);
  return Reponse;
}

int32_t TTable::CreerArticleDepuis(TArticle& Article) {
  if (Article.ModeArticle() == MA_Transitoire) Article.Detacher();
  int32_t Indice = MaxInt;
  if (!StockerArticle(Article, Indice) || Indice == MaxInt) return MaxInt;
  // Binds the object to its new row under the article number: row 6 becomes article 7.
  Article.AttacherA(this, Indice + 1, false);
  return Indice + 1;
}

// --- deleting --------------------------------------------------------------------------------------

bool TTable::SupprimerArticle(TArticle& Article) {
  const int32_t Indice = Article.IndiceArticle();
  if (!ArticleExiste(Indice)) {
    SetCodeErreur(CET_ArticleInexistant);
    return false;
  }
  const std::pair<const TTable*, int32_t> Cle(this, Indice);
  // Answers True without sending events or setting an error code, so the outer deletion of the
  // same article carries on.
  if (!SuppressionsEnCours().insert(Cle).second) return true;
  struct TFinSuppression {
    std::pair<const TTable*, int32_t> Cle;
    // Erases the key on every way out, refusals and exceptions included; a key left behind would
    // make later deletions of that row answer True without doing anything.
    ~TFinSuppression() { SuppressionsEnCours().erase(Cle); }
  } Fin{Cle};
  // The refusal belongs to this method, which frees it and keeps only the error code.
  if (TErreur* Refus = Article.TesterSuppression()) {
    delete Refus;
    SetCodeErreur(CET_SuppressionImpossible);
    return false;
  }
  Notifier(IdEvtAvantSupprimerArticle, &Article);
  // Designators go first, while this row still exists; if the cascade is refused, the row stays.
  if (!SupprimerReferencants(Indice)) {
    SetCodeErreur(CET_SuppressionImpossible);
    return false;
  }
  // The champs, the indexes and the hook are told in turn before DetruireArticle, while the row's
  // values can still be read.
  for (int32_t i = 0; i < NombreChamps(); ++i) Champ(i)->AvantModificationValeur(Indice, true);
  for (const auto& Index : FIndex) Index->Retirer(Indice, {}, true);
  if (OublierOriginal) OublierOriginal(*this, Indice);
  if (!TCustomTable::DetruireArticle(Indice + 1)) {
    SetCodeErreur(CET_SuppressionImpossible);
    return false;
  }
  FabriqueArticles().OublierArticle(Indice);
  // Carries null instead of the article, which the factory has just been told to forget.
  Notifier(IdEvtApresSupprimerArticle, nullptr);
  return true;
}

bool TTable::SupprimerIndice(int32_t Numero) {
  // Numero is an article number, not a row: 5 deletes row 4.
  TArticle* Objet = Article(Numero, MA_Stocke);
  return Objet && SupprimerArticle(*Objet);
}

// --- lists and walks -------------------------------------------------------------------------------

std::unique_ptr<TListeArticles> TTable::ListeArticles(int32_t NumeroIndex) {
  TIndex* Index = this->Index(NumeroIndex);
  if (!Index) {
    SetCodeErreur(CET_IndexInexistant);
    return nullptr;
  }
  return Index->ListeArticles();
}

uint8_t TTable::Traiter(int32_t NumeroIndex, TCustomTraiterArticle& Traitement) {
  const std::unique_ptr<TListeArticles> Liste = ListeArticles(NumeroIndex);
  // A missing index gives 0, as a walk that nothing stopped would; only the error code tells them
  // apart.
  return Liste ? Liste->Traiter(Traitement) : 0;
}

std::unique_ptr<TListeArticles> TTable::ListeReferencants(const TypeReferenceArticle& Reference, int32_t NumeroChamp,
                                                          TCustomFiltreArticle* Filtre) {
  auto* Champ = dynamic_cast<TChampReference*>(this->Champ(NumeroChamp));
  // A champ of another kind, or none at that number, gives an empty list, never null.
  if (!Champ) return std::make_unique<TListeArticles>();
  return Champ->ListeReferencants(Reference, Filtre);
}

void TTable::Verifier(TypeOptionsVerification Options, TErreur*& Erreur) {
  TVerifierArticle Verificateur(Options, Erreur);
  Traiter(FNumeroIndexPrincipal, Verificateur);
  // The visitor may have created the error, so the caller's pointer is taken back from it.
  Erreur = Verificateur.Erreur();
}

// --- lookups ---------------------------------------------------------------------------------------

int32_t TTable::Rechercher(TArticle& Cle, int32_t NumeroIndex, uint8_t& Resultat) {
  TIndex* Index = this->Index(NumeroIndex);
  if (!Index) {
    SetCodeErreur(CET_IndexInexistant);
    // 2 reports a missing index; otherwise Resultat is what the index's search answers.
    Resultat = 2;
    return MaxInt;
  }
  int32_t Position = MaxInt;
  bool Doublon = false;
  Resultat = Index->ChercherArticle(Cle, Position, Doublon);
  return Position;
}

int32_t TTable::ArticleALaPosition(int32_t Position, int32_t NumeroIndex) {
  if (Position == MaxInt || Position < 1) {
    SetCodeErreur(CET_ArticleInexistant);
    return MaxInt;
  }
  TIndex* Index = this->Index(NumeroIndex);
  if (!Index) {
    SetCodeErreur(CET_IndexInexistant);
    return MaxInt;
  }
  const int32_t Indice = Index->IndiceALaPosition(Position);
  // Converts the row to an article number: if position 3 holds row 7, the answer is 8.
  return Indice == MaxInt ? MaxInt : Indice + 1;
}

TArticle* TTable::Article(int32_t Numero, uint8_t Mode) {
  if (Numero < 1 || Numero == MaxInt) {
    SetCodeErreur(CET_ArticleInexistant);
    return nullptr;
  }
  if (Mode == MA_Transitoire) {
    // Only working copies have their row checked here; a stored article's row is passed on to the
    // factory.
    if (!ArticleExiste(Numero - 1)) {
      SetCodeErreur(CET_ArticleInexistant);
      return nullptr;
    }
    return TArticle::CreerTransitoire(ClasseArticle(), this, Numero);
  }
  return FabriqueArticles().ArticleDeIndice(Numero - 1);
}

TArticle* TTable::ArticleDansIndex(int32_t NumeroIndex, int32_t Position, uint8_t Mode) {
  TIndex* Index = this->Index(NumeroIndex);
  if (!Index) {
    SetCodeErreur(CET_IndexInexistant);
    return nullptr;
  }
  const int32_t Indice = Index->IndiceALaPosition(Position);
  if (Indice == MaxInt) {
    SetCodeErreur(CET_ArticleInexistant);
    return nullptr;
  }
  TArticle* Objet = Article(Indice + 1, Mode);
  if (Objet) Objet->SetPositionDansIndex(Position);
  return Objet;
}

// --- copy ------------------------------------------------------------------------------------------

void TTable::Assigner(const TCustomTable& Source, TBase* BaseSource, TBase* BaseDestination) {
  TCustomTable::Assigner(Source, BaseSource, BaseDestination);
  SetBase(BaseDestination);
  FEtat = EI_Valide;
  SetFabrique(std::make_unique<TFabriqueArticles>(this));
  // The old list is replaced before FIndex frees the indexes it pointed to.
  FListeIndex = CreerListeIndex();
  FIndex.clear();
  const auto* Table = dynamic_cast<const TTable*>(&Source);
  // A source that is not a TTable leaves this table without any index.
  if (!Table) return;
  TParametreAssignationIndex Parametre(BaseSource, BaseDestination, const_cast<TCustomTable*>(&Source), this);
  FListeIndex->Assigner(*Table->FListeIndex, &Parametre);
  // FIndex takes ownership of the copied indexes in list order, which keeps the index numbers
  // copied below valid.
  for (int32_t i = 0; i < FListeIndex->GetNombreElements(); ++i)
    FIndex.emplace_back(FListeIndex->GetElement(i));
  FNumeroIndexPrincipal = Table->FNumeroIndexPrincipal;
  FIndexEnDoublon = Table->FIndexEnDoublon;
  FNombreIndexStructure = Table->FNombreIndexStructure;
}

// --- traces ----------------------------------------------------------------------------------------

std::string TTable::TexteErreur() const {
  switch (CodeErreur()) {
    case CET_Doublon:
      // The literal is split because the a of "ation" is a hexadecimal digit and would be read as
      // part of the escape.
      return "Table : Cr\xE9" "ation d'un doublon";
    case CET_Indexation:
      return "Table : Erreur sur indexation";
    case CET_IndexInexistant:
      return "Table : Index non existant";
    default:
      return TCustomTable::TexteErreur();
  }
}

std::vector<int32_t> TTable::LignesEnOrdre() const {
  std::vector<int32_t> Lignes;
  if (TIndex* Principal = Index(FNumeroIndexPrincipal)) {
    // Sorted first, because the rows are then read straight from the sorted array, whose positions
    // start at 1.
    Principal->Trier();
    const TTableauIndices& Tries = Principal->ArticlesTries();
    for (int32_t p = 1; p <= Tries.NombreElements(); ++p) Lignes.push_back(static_cast<int32_t>(Tries.Element(p)));
    return Lignes;
  }
  // Without a principal index the rows are scanned until every article is found: with rows 0, 2
  // and 5 in use, the scan ends after 5.
  for (int32_t i = 0; static_cast<int32_t>(Lignes.size()) < NombreArticles() && i < MaxInt; ++i)
    if (ArticleExiste(i)) Lignes.push_back(i);
  return Lignes;
}

std::string TTable::TracerProprietes(TCustomTraceur* Traceur) const {
  if (!Traceur) Traceur = TraceurParDefaut();
  return TCustomTable::TracerProprietes(Traceur) + Traceur->TracerValeur("Nombre Articles", std::to_string(NombreArticles()));
}

std::string TTable::TracerContenu(bool Complet, TCustomTraceur* Traceur) const {
  const std::string Titre = "TTable (" + std::string(ClasseArticle().Nom()) + ")";
  return TracerBloc("table", Titre, Traceur, [&](TCustomTraceur& T) {
    std::string Texte;
    for (const int32_t Ligne : LignesEnOrdre())
      if (TArticle* Objet = const_cast<TTable*>(this)->Article(Ligne + 1, MA_Stocke)) Texte += Objet->Tracer(Complet, &T);
    return Texte;
  });
}

std::string TTable::Tracer(bool Complet, TCustomTraceur* Traceur) const {
  // The short form calls the parent's Decrire explicitly, since the override below would describe
  // every article.
  return Complet ? TCustomTable::Tracer(Complet, Traceur) : TCustomTable::Decrire();
}

std::string TTable::Decrire() const {
  if (!GetTracable()) return {};
  std::string Texte;
  bool Premier = true;
  for (const int32_t Ligne : LignesEnOrdre()) {
    TArticle* Objet = const_cast<TTable*>(this)->Article(Ligne + 1, MA_Stocke);
    if (!Objet) continue;
    // Written before each article but the first, so the text has no trailing line break and a
    // skipped article leaves no blank line.
    if (!Premier) Texte += "\r\n";
    Texte += Objet->Decrire();
    Premier = false;
  }
  return Texte;
}
