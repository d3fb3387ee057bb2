/*
 * Keeps the rows of a table in key order, with the sorting put off until a read needs it. Rows
 * stand in a sorted list or in a set waiting to be placed; Trier empties the second into the
 * first, and the searches by article, reference or position call it before they look. Inserer and
 * Retirer keep both up to date when a row is stored, changed or deleted, and a uniqueness rule
 * makes Inserer place the row at once so that it can refuse a duplicate. Positions count from 1,
 * rows from 0, and MaxInt stands for no position or no row.
 */
#include "objectdb/Index.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "objectdb/Article.h"
#include "objectdb/ArrayOfReferenceArticle.h"
#include "objectdb/ChampReference.h"
#include "objectdb/FiltreArticle.h"
#include "objectdb/ListeArticles.h"
#include "objectdb/CustomChamp.h"
#include "objectdb/CustomTable.h"

template class _CUSTOM_ARRAY_CLASS_<TMethodesIndex>;
template class _ARRAY_CLASS_<TMethodesIndex>;

namespace {

// A champ's compare answers -2 when the cell it reads is empty: an empty cell comes first.
int8_t Signe(int8_t Reponse) { return Reponse == -2 ? int8_t{1} : Reponse; }

}  // namespace

TIndex::TIndex()
    : FArticlesTries(std::make_unique<TTableauIndices>(TaillePageListes)),
      FArticlesATrier(std::make_unique<TTableauIndices>(TaillePageListes)) {}

// Sets the identity only: the key parts must be added next and Peupler called last, since a unique
// index sorts there and needs the whole key.
void TIndex::Initialiser(std::string Nom, TCustomTable* Table, TypeRegleUniciteIndex RegleUnicite) {
  FNom = std::move(Nom);
  FTable = Table;
  FEtat = EI_Valide;
  FRegleUnicite = RegleUnicite;
}

TIndex::TIndex(std::string Nom, TCustomTable* Table, std::span<const TypeDescriptionPartieCle> PartiesCle,
               TypeRegleUniciteIndex RegleUnicite)
    : TIndex() {
  Initialiser(std::move(Nom), Table, RegleUnicite);
  for (const TypeDescriptionPartieCle& Partie : PartiesCle)
    AjouterPartieCle(Partie.NumeroChamp, Partie.Decroissant, Partie.Mode);
  Peupler();
}

TIndex::TIndex(std::string Nom, TCustomTable* Table, std::span<const int32_t> PartiesCle,
               TypeRegleUniciteIndex RegleUnicite)
    : TIndex() {
  // The flat form takes three numbers per key part: 4, 1, 0 means champ 4, descending, mode 0.
  if (PartiesCle.size() % 3 != 0) throw std::invalid_argument("TIndex : trois valeurs par partie de cl\xE9");
  Initialiser(std::move(Nom), Table, RegleUnicite);
  for (size_t i = 0; i < PartiesCle.size(); i += 3)
    AjouterPartieCle(PartiesCle[i], PartiesCle[i + 1] != 0, PartiesCle[i + 2]);
  Peupler();
}

// The champ is taken as given and not looked up by number, so it may be one that the table does
// not list. Its number enters the set of champs concerned only between 0 and 255, the range of
// that set. No row is loaded here: the index starts empty.
TIndex::TIndex(TCustomChamp& Champ) : TIndex() {
  Initialiser({}, Champ.Table(), ruiSansRegle);
  FPartiesCle.push_back(TypePartieCle{&Champ, Champ.Numero(), false, 0});
  if (Champ.Numero() >= 0 && Champ.Numero() < 256) FChampsConcernes.set(static_cast<size_t>(Champ.Numero()));
  FNombreChamps = 1;
}

TIndex::~TIndex() {
  FEtat = EI_Detruite;
  FPartiesCle.clear();
}

std::unique_ptr<TIndexReferences> CreerPourChampReference(TCustomChamp& Champ) {
  return std::make_unique<TIndexReferences>(Champ);
}

// The order of the calls is the order of significance: a later part is compared only when the
// earlier ones are equal.
void TIndex::AjouterPartieCle(int32_t NumeroChamp, bool Decroissant, int32_t Mode) {
  TCustomChamp* Champ = FTable ? FTable->Champ(NumeroChamp) : nullptr;
  if (!Champ) throw std::out_of_range("TIndex.AjouterPartieCle : champ " + std::to_string(NumeroChamp) + " absent");
  FPartiesCle.push_back(TypePartieCle{Champ, NumeroChamp, Decroissant, Mode});
  FChampsConcernes.set(static_cast<size_t>(NumeroChamp));
  ++FNombreChamps;
}

void TIndex::Peupler() {
  if (!FTable) return;
  // Rows are numbered from 0 with gaps where articles were deleted; the waiting set is ascending.
  std::vector<uint32_t> Lignes;
  Lignes.reserve(static_cast<size_t>(FTable->NombreArticles()));
  // Stops once as many rows were found as the table has articles. With rows 0, 2 and 5 the count
  // is 3, and the loop ends after i = 5.
  for (int32_t i = 0; static_cast<int32_t>(Lignes.size()) < FTable->NombreArticles() && i < MaxInt; ++i)
    if (FTable->ArticleExiste(i)) Lignes.push_back(static_cast<uint32_t>(i));
  FArticlesATrier->Remplacer(std::move(Lignes));
  // With a rule the rows are placed now. The result is not looked at: after a refusal the
  // duplicate and the rows behind it stay in the waiting set.
  if (FRegleUnicite != ruiSansRegle) Trier();
}

int8_t TIndex::ComparerCles(uint32_t A, uint32_t B) const {
  return ComparerCleArticle(*FTable, static_cast<int32_t>(A), B);
}

// Compares the key of an article, which may belong to another table of the same structure such as
// a transient one, with the key of row D of this index. Negative means that the article comes
// before D.
int8_t TIndex::ComparerCleArticle(const TCustomTable& TableArticle, int32_t IndiceArticle, uint32_t D) const {
  for (const TypePartieCle& Partie : FPartiesCle) {
    // A champ of the index's own table is the key part's (a champ outside the table's list, such as
    // the origin champ of a transient table, is only reachable so).
    const TCustomChamp* ChampArticle = &TableArticle == FTable ? Partie.Champ : TableArticle.Champ(Partie.NumeroChamp);
    if (!ChampArticle) throw std::out_of_range("TIndex : article d'une autre structure");
    // The -2 has to be turned into 1 before the sign is reversed for a descending part; such a
    // part therefore puts empty cells last.
    const int8_t Reponse =
        Signe(Partie.Champ->Comparer(*ChampArticle, IndiceArticle, static_cast<int32_t>(D), Partie.Mode, 0));
    if (Reponse != 0) return Partie.Decroissant ? static_cast<int8_t>(-Reponse) : Reponse;
  }
  return 0;
}

// Equal keys are separated by row number, which makes the order total. Bissection uses the same
// tie-break for a placement, so rows merged in bulk and rows inserted one by one end up in the
// same order.
bool TIndex::Avant(uint32_t A, uint32_t B) const {
  const int8_t Reponse = ComparerCles(A, B);
  return Reponse < 0 || (Reponse == 0 && A < B);
}

// True only when every part of the key holds its default value; one part with another value is
// enough to make the key count for uniqueness.
bool TIndex::CleParDefaut(const TCustomTable& TableArticle, int32_t IndiceArticle) const {
  for (const TypePartieCle& Partie : FPartiesCle) {
    const TCustomChamp* Champ = TableArticle.Champ(Partie.NumeroChamp);
    if (!Champ || !Champ->EstValeurParDefaut(IndiceArticle)) return false;
  }
  return true;
}

// Binary search for a key. Propre is the row looked for itself: meeting it among equal keys sets
// Trouve and ends the search. Egal tells that another row with the same key was met on the way.
// The list must be sorted by the current values, or the halves are chosen wrongly.
int32_t TIndex::Bissection(const TCustomTable& TableCle, int32_t IndiceCle, uint32_t Propre, bool OrdreParIndice,
                           bool& Trouve, bool& Egal) const {
  Trouve = false;
  Egal = false;
  int32_t Bas = 0;
  // Bas and Haut are bounds that are never read: 0 lies before the first element and the count
  // plus one after the last. With three elements and a key above them all, Milieu takes 2 then 3,
  // and the answer is 4, the place for appending.
  int32_t Haut = FArticlesTries->NombreElements() + 1;
  while (Bas + 1 < Haut) {
    const int32_t Milieu = Bas + (Haut - Bas) / 2;
    const uint32_t D = FArticlesTries->Element(Milieu);
    const int8_t Reponse = ComparerCleArticle(TableCle, IndiceCle, D);
    if (Reponse == 0 && D == Propre) {
      Trouve = true;
      return Milieu;
    }
    if (Reponse < 0) {
      Haut = Milieu;
    } else if (Reponse > 0) {
      Bas = Milieu;
    } else {
      // Equal keys: in row order for a placement, the leftmost for a lookup.
      Egal = true;
      // Placing row 5 among equal rows 3 and 7: 7 moves Haut, 3 moves Bas, and the answer is the
      // position of 7, so 5 goes between them.
      if (!OrdreParIndice || D > Propre)
        Haut = Milieu;
      else
        Bas = Milieu;
    }
  }
  return Haut;
}

int32_t TIndex::ChercherPositionIndice(uint32_t Indice, bool& Trouve, bool& Egal) const {
  return Bissection(*FTable, static_cast<int32_t>(Indice), Indice, true, Trouve, Egal);
}

// Brings the sorted list up to date. False means that the uniqueness rule refused a row, which
// stays waiting and is tried again at the next call.
bool TIndex::Trier() {
  bool Replacer = false;
  for (TypePartieCle& Partie : FPartiesCle) {
    const TInfosAccesPourChamp* Evaluateur = Partie.Champ->InfosAccesPourChamp();
    // Only a champ with an evaluator can change value without a store to the row, so the others
    // need no check.
    if (!Evaluateur) continue;
    // The flag alone is not enough: a read of the champ since the change has cleared it.
    if (Evaluateur->Invalide() || Evaluateur->Version() != Partie.VersionCalcul) Replacer = true;
    Partie.VersionCalcul = Evaluateur->Version();
  }
  if (Replacer) {
    // The computed values may all have changed: every row is placed again.
    std::vector<uint32_t> Toutes(FArticlesATrier->Elements(),
                                 FArticlesATrier->Elements() + FArticlesATrier->NombreElements());
    Toutes.insert(Toutes.end(), FArticlesTries->Elements(),
                  FArticlesTries->Elements() + FArticlesTries->NombreElements());
    // The waiting set is kept ascending by row number, whereas the sorted list is in key order:
    // the union must be sorted again before it replaces the set.
    std::sort(Toutes.begin(), Toutes.end());
    FArticlesTries->Vider();
    FArticlesATrier->Remplacer(std::move(Toutes));
  }
  if (FArticlesATrier->NombreElements() == 0) return true;
  if (FRegleUnicite == ruiSansRegle) {
    Fusionner();
    return true;
  }
  while (FArticlesATrier->NombreElements() > 0) {
    // Force places the row whatever the index state, and a success takes it out of the waiting
    // set, so Element(1) is the next row each time round. Stopping at a refusal is also what keeps
    // the loop from running forever on the same row.
    if (!Inserer(static_cast<int32_t>(FArticlesATrier->Element(1)), {}, false, true)) return false;
  }
  return true;
}

void TIndex::Fusionner() {
  // Without a rule nothing is refused. A few waiting rows (a store between two reads) are placed
  // one by one; many (a load) are sorted and merged with the list in one pass.
  const int32_t EnAttente = FArticlesATrier->NombreElements();
  // With 9 rows waiting, 9 * 64 = 576: a sorted list of 1000 rows gets them one by one, a list of
  // 500 is merged. Up to 8 rows are placed singly whatever the length.
  if (EnAttente <= 8 || EnAttente * 64 < FArticlesTries->NombreElements()) {
    while (FArticlesATrier->NombreElements() > 0) Inserer(static_cast<int32_t>(FArticlesATrier->Element(1)), {}, false, true);
    return;
  }
  std::vector<uint32_t> Attente(FArticlesATrier->Elements(),
                                FArticlesATrier->Elements() + FArticlesATrier->NombreElements());
  const auto Ordre = [this](uint32_t A, uint32_t B) { return Avant(A, B); };
  std::sort(Attente.begin(), Attente.end(), Ordre);
  std::vector<uint32_t> Liste;
  Liste.reserve(static_cast<size_t>(FArticlesTries->NombreElements()) + Attente.size());
  // The merge needs both ranges in the order given by Ordre; the sorted list already follows it,
  // ties included.
  std::merge(FArticlesTries->Elements(), FArticlesTries->Elements() + FArticlesTries->NombreElements(),
             Attente.begin(), Attente.end(), std::back_inserter(Liste), Ordre);
  FArticlesTries->Remplacer(std::move(Liste));
  FArticlesATrier->Vider();
}

// Takes in a row that is new or whose champs in ChampsModifies have changed. False means a row
// number out of range or a key refused by the rule; a row merely put aside for later gives true.
bool TIndex::Inserer(int32_t Indice, const TypeEnsembleOctets& ChampsModifies, bool Nouveau, bool Force) {
  if (Indice < 0 || Indice == MaxInt) return false;
  const auto Ligne = static_cast<uint32_t>(Indice);
  // While the index is loading, rows are only collected. In any other state but the valid one the
  // row is ignored, and the caller still gets true.
  if (FEtat != EI_Valide && !Force) {
    if (FEtat == EI_EnChargement) FArticlesATrier->Ajouter(Ligne);
    return true;
  }
  const bool Changee = Nouveau || Concerne(ChampsModifies);
  if (Force || (FRegleUnicite != ruiSansRegle && Changee)) {
    bool Trouve = false;
    bool Egal = false;
    // The search without sorting is used on purpose: PositionDe calls Trier, which calls this
    // method, and the two would recurse.
    const int32_t Position = ChercherPositionIndice(Ligne, Trouve, Egal);
    if (!Trouve) {
      // Under ruiCleUniqueSiNonNulle, several rows may share a key made wholly of default values;
      // any other equal key is refused before either list is touched.
      if (Egal && FRegleUnicite != ruiSansRegle &&
          !(FRegleUnicite == ruiCleUniqueSiNonNulle && CleParDefaut(*FTable, Indice)))
        return false;
      FArticlesTries->InsererA(Ligne, Position);
    }
    // Also reached when the row already had its place: it must not stay waiting, or Trier would
    // meet it again.
    FArticlesATrier->Retirer(Ligne);
    return true;
  }
  // Without a rule the placing waits for the next read. A change that touches no key champ leaves
  // the row where it stands.
  if (Changee) FArticlesATrier->Ajouter(Ligne);
  return true;
}

// Takes a row out of the sorted list before its key changes or its article goes. Unless it is
// being destroyed, it joins the waiting set, and the next sort places it by its new values.
void TIndex::Retirer(int32_t Indice, const TypeEnsembleOctets& ChampsModifies, bool Destruction) {
  if (Indice < 0 || Indice == MaxInt) return;
  const auto Ligne = static_cast<uint32_t>(Indice);
  const bool Attend = FArticlesATrier->Contient(Ligne);
  // A waiting row has no place in the sorted list, so there is nothing to look for there.
  if ((Concerne(ChampsModifies) || Destruction) && !Attend) {
    int32_t Position = PositionDe(Indice);
    // PositionDe answers the count plus one when the search by key misses the row.
    if (Position > FArticlesTries->NombreElements()) {
      // Values written without upkeep (the typed accessors) may have moved the row's key: the list
      // still holds the row somewhere, and must not keep it.
      const uint32_t* Debut = FArticlesTries->Elements();
      const uint32_t* Fin = Debut + FArticlesTries->NombreElements();
      const uint32_t* Trouve = std::find(Debut, Fin, Ligne);
      // Turns an offset from 0 into a position from 1: a row at the head of the list gives 1.
      Position = Trouve == Fin ? MaxInt : static_cast<int32_t>(Trouve - Debut) + 1;
    }
    if (Position != MaxInt) FArticlesTries->SupprimerA(Position);
    if (!Destruction) FArticlesATrier->Ajouter(Ligne);
  } else if (Attend && Destruction) {
    // A deleted row left waiting would have its key read at the next sort.
    FArticlesATrier->Retirer(Ligne);
  }
}

// Sorts first, then searches by the row's current key. A miss gives the count plus one, not
// MaxInt.
int32_t TIndex::PositionDe(int32_t Indice) {
  Trier();
  bool Trouve = false;
  bool Egal = false;
  const int32_t Position = ChercherPositionIndice(static_cast<uint32_t>(Indice), Trouve, Egal);
  return Trouve ? Position : FArticlesTries->NombreElements() + 1;
}

int32_t TIndex::IndiceALaPosition(int32_t Position) {
  if (Position < 1 || !FTable || Position > FTable->NombreArticles()) return MaxInt;
  Trier();
  // After a refused sort some rows still wait: the sorted list is shorter than the table.
  if (Position > FArticlesTries->NombreElements()) return MaxInt;
  return static_cast<int32_t>(FArticlesTries->Element(Position));
}

// Answers 0 when the article's row or an equal key is found, 1 when only a greater key exists
// (Position is then the first such row), 2 when nothing follows. With keys 10, 20, 30, looking for
// 25 gives 1 and position 3; looking for 35 gives 2 and MaxInt.
uint8_t TIndex::ChercherArticle(TArticle& Article, int32_t& Position, bool& Doublon) {
  Trier();
  Position = MaxInt;
  Doublon = false;
  const TCustomTable* TableArticle = Article.Table();
  if (!TableArticle) return 2;
  const int32_t IndiceArticle = Article.IndiceArticle();
  const TypeReferenceArticle Reference = Article.GetReference();
  const bool Designe = Reference.Table == FTable && Reference.IndiceArticle >= 0 && Reference.IndiceArticle < MaxInt;
  const int32_t Nombre = FArticlesTries->NombreElements();

  const int32_t Precedente = Article.PositionDansIndex();
  // The position remembered by the article is only a hint, since rows may have moved. It is used
  // if it lies within the list, still holds the designated row, and that row's key equals the
  // article's; otherwise the full search runs.
  if (Designe && Precedente >= 1 && Precedente <= Nombre &&
      FArticlesTries->Element(Precedente) == static_cast<uint32_t>(Reference.IndiceArticle) &&
      ComparerCleArticle(*TableArticle, IndiceArticle, FArticlesTries->Element(Precedente)) == 0) {
    Position = Precedente;
    return 0;
  }

  bool Trouve = false;
  // An article that designates no row of this table gets a number that no row can have, so only
  // equal keys can match.
  const uint32_t Propre = Designe ? static_cast<uint32_t>(Reference.IndiceArticle) : UINT32_MAX;
  Position = Bissection(*TableArticle, IndiceArticle, Propre, false, Trouve, Doublon);
  uint8_t Reponse = Trouve || Doublon ? 0 : 1;
  if (Reponse == 1 && Position > Nombre) {
    Position = MaxInt;
    Reponse = 2;
  }
  // Kept for the next search with the same article, which can then skip the bisection.
  Article.SetPositionDansIndex(Position);
  return Reponse;
}

// Searches by the first key part alone, with the same answers 0, 1 and 2 as ChercherArticle.
uint8_t TIndex::ChercherReference(const TypeReferenceArticle& Reference, int32_t& Position, bool& Trouve) {
  Trier();
  Trouve = false;
  Position = MaxInt;
  if (FPartiesCle.empty()) return 2;
  const TCustomChamp& Champ = *FPartiesCle.front().Champ;
  int32_t Bas = 0;
  int32_t Haut = FArticlesTries->NombreElements() + 1;
  while (Bas + 1 < Haut) {
    const int32_t Milieu = Bas + (Haut - Bas) / 2;
    const TypeReferenceArticle Valeur = Champ.Reference(static_cast<int32_t>(FArticlesTries->Element(Milieu)));
    const int8_t Reponse = TMethodesReferenceArticle::Comparer(Reference, Valeur, 0, 0);
    if (Reponse == 0) Trouve = true;
    // An equal value moves Haut too, so the search goes on to the left and ends on the first of
    // the equal rows, from which ListeReferencants walks forward.
    if (Reponse <= 0)
      Haut = Milieu;
    else
      Bas = Milieu;
  }
  if (Trouve) {
    Position = Haut;
    return 0;
  }
  if (Haut > FArticlesTries->NombreElements()) return 2;
  Position = Haut;
  return 1;
}

// Gives the rows in key order. Rows still waiting after a refused sort are not in the list.
std::unique_ptr<TListeArticles> TIndex::ListeArticles() {
  Trier();
  const int32_t Nombre = FArticlesTries->NombreElements();
  auto Liste = std::make_unique<TListeArticles>(false, Nombre > 0 ? Nombre : 1, true);
  if (Nombre > 0) Liste->SetNombreTotalElements(Nombre);
  for (int32_t Position = 1; Position <= Nombre; ++Position)
    Liste->Ajouter({nullptr, static_cast<int32_t>(FArticlesTries->Element(Position)), FTable});
  return Liste;
}

// Lists the rows whose first key champ designates Reference and that Filtre accepts. The caller
// owns the list.
std::unique_ptr<TListeArticles> TIndex::ListeReferencants(const TypeReferenceArticle& Reference,
                                                          TCustomFiltreArticle& Filtre) {
  auto Liste = std::make_unique<TListeArticles>(false, TCustomArray::ElementsParPageParDefaut, true);
  int32_t Position = MaxInt;
  bool Trouve = false;
  ChercherReference(Reference, Position, Trouve);
  if (!Trouve) return Liste;
  auto* Champ = dynamic_cast<TChampReference*>(FPartiesCle.front().Champ);
  if (!Champ) throw std::bad_cast();
  // A filter that changes a row's value takes it out of this index: the rows are gathered first.
  std::vector<int32_t> Lignes;
  for (; Position <= FArticlesTries->NombreElements(); ++Position) {
    const auto Ligne = static_cast<int32_t>(FArticlesTries->Element(Position));
    // Rows with the same reference stand side by side, so the first different one ends the run.
    if (!MemeReference(Champ->Reference(Ligne), Reference)) break;
    Lignes.push_back(Ligne);
  }
  for (const int32_t Ligne : Lignes) {
    const TypeReferenceArticle Referencant{nullptr, Ligne, FTable};
    // The filter learns the row from its current reference, not from an argument, so this must
    // come before Accepter.
    Filtre.SetReference(Referencant);
    if (Filtre.Accepter(*Champ)) Liste->Ajouter(Referencant);
  }
  return Liste;
}

// Tells whether storing Article would meet an equal key. The key is read from the article's own
// table, so a working copy can be tested with its new values. Nothing is searched without a rule,
// when no key champ changed, or for a default key that the rule lets repeat.
bool TIndex::ChercherDoublon(TArticle& Article, const TypeEnsembleOctets& ChampsModifies) {
  if (FRegleUnicite == ruiSansRegle || !Concerne(ChampsModifies) || !Article.Table()) return false;
  if (FRegleUnicite == ruiCleUniqueSiNonNulle && CleParDefaut(*Article.Table(), Article.IndiceArticle())) return false;
  int32_t Position = MaxInt;
  bool Doublon = false;
  ChercherArticle(Article, Position, Doublon);
  return Doublon;
}

// Copies an index onto another table. Key parts are tied again by champ number, but both row lists
// are taken over without sorting, so the destination must hold the same articles under the same
// row numbers. A champ it does not have raises an exception.
void TIndex::Assigner(const TIndex& Source, TBase*, TBase*, TCustomTable*, TCustomTable* TableDestination) {
  FNom = Source.FNom;
  FEtat = Source.FEtat;
  FRegleUnicite = Source.FRegleUnicite;
  FChampsConcernes = Source.FChampsConcernes;
  FNombreChamps = Source.FNombreChamps;
  FTable = TableDestination;
  FPartiesCle.clear();
  for (TypePartieCle Partie : Source.FPartiesCle) {
    Partie.Champ = TableDestination ? TableDestination->Champ(Partie.NumeroChamp) : nullptr;
    if (!Partie.Champ) throw std::out_of_range("TIndex.Assigner : champ " + std::to_string(Partie.NumeroChamp) + " absent");
    FPartiesCle.push_back(Partie);
  }
  FArticlesTries->Assigner(*Source.FArticlesTries);
  FArticlesATrier->Assigner(*Source.FArticlesATrier);
}

std::string TIndex::TracerProprietes(TCustomTraceur* Traceur) const {
  if (!Traceur) Traceur = TraceurParDefaut();
  std::string Texte = TCustomTracable::TracerProprietes(Traceur);
  Texte += Traceur->TracerValeur("Nom", FNom);
  Texte += Traceur->TracerValeur("Etat", TChaineType::TexteEtatInstance(FEtat));
  Texte += Traceur->TracerValeur("Table de classe", FTable ? FTable->ClasseArticle().Nom() : std::string_view());
  Texte += Traceur->TracerValeur("RegleUnicite", TChaineType::TexteRegleUnicite(FRegleUnicite));
  Texte += Traceur->TracerValeur("NombreChamps", std::to_string(FNombreChamps));
  Texte += Traceur->TracerValeur("ChampsConcernes", TChaineType::TexteEnsembleOctets(FChampsConcernes));
  Texte += Traceur->TracerValeur("Nombre articles tri\xE9s", std::to_string(FArticlesTries->NombreElements()));
  Texte += Traceur->TracerValeur("Nombre articles \xE0 trier", std::to_string(FArticlesATrier->NombreElements()));
  return Texte;
}

std::string TIndex::TracerContenu(bool Complet, TCustomTraceur* Traceur) const {
  return FArticlesTries->Tracer(Complet, Traceur) + FArticlesATrier->Tracer(Complet, Traceur);
}

int8_t TMethodesIndex::Comparer(const TIndex* A, const TIndex* B, TypeParametreComparaison, int32_t) {
  if (A == nullptr || B == nullptr) return ComparerNombres(A != nullptr, B != nullptr);
  // The names alone decide; neither the table nor the key is looked at.
  return ComparerTexteAscii(A->Nom(), B->Nom());
}

void TMethodesIndex::Copier(TIndex* const& Valeur, TIndex*& Copie, TObjetInterfacable* ParametreAssignation) {
  Copie = nullptr;
  if (Valeur == nullptr) return;
  // The new object is made from the source's own class, so the copy of a derived index keeps its
  // type.
  std::unique_ptr<TObjetInterfacable> Objet = Valeur->Classe().Creer();
  auto* Index = dynamic_cast<TIndex*>(Objet.get());
  if (Index == nullptr) throw std::bad_cast();
  if (const auto* Parametre = dynamic_cast<const TParametreAssignationIndex*>(ParametreAssignation))
    Index->Assigner(*Valeur, Parametre->BaseSource(), Parametre->BaseDestination(), Parametre->TableSource(),
                    Parametre->TableDestination());
  else
    Index->Assigner(*Valeur, nullptr, nullptr, nullptr, nullptr);
  // Ownership passes to the caller only once Assigner has succeeded. If it throws, the object is
  // freed and Copie stays null.
  Objet.release();
  Copie = Index;
}
