// Stored tables: the column store of the articles of one class, with its indexes.
//
// A TTable stores the values of an article object into a row only for the champs that changed,
// refuses a value that would duplicate the key of a unique index before it changes anything, keeps
// every index current (objectdb/Index.h) and publishes an event before and after each store and each
// deletion (IdEvtAvantStockerArticle / IdEvtApresStockerArticle with the article object,
// IdEvtAvantSupprimerArticle with the article object, IdEvtApresSupprimerArticle with null; the
// sender is the table). Index 0, "Index0", has no key: it lists the rows in row order.
//
// Construction: a table made by its class (TTable::Creer, as bases do) is made in its zero state and
// then built, so that CreerIndexSupplementaires reaches the subclass; a subclass constructed directly
// adds its own indexes in its constructor (AjouterIndex).
//
// Failures answer False, null or MaxInt and set CodeErreur: -1 no such article, -2 a duplicate
// (IndexEnDoublon names the index), -3 an index refused the article, -4 no such index, -5 a deletion
// refused. A new article that an index refuses is deleted again: the table is as before.
//
// Changed champs are recorded as numbers 0 to 255: a table stores and indexes at most 256 champs.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "objectdb/CustomTable.h"
#include "objectdb/FabriqueArticles.h"
#include "objectdb/Index.h"

class TCustomFiltreArticle;
class TCustomTraiterArticle;
class TListeArticles;

class TTable : public TCustomTable {
  KY_CLASSE(TTable, TCustomTable)
 public:
  // The capacity bases give their tables.
  static constexpr int32_t CapaciteParDefaut = 1024;

  // The zero state (made by class): built by Construire, or filled by Assigner.
  TTable();
  // A table of ClasseArticle in Base (see Construire).
  TTable(const TClasse& ClasseArticle, TBase* Base, bool AvecIndexPrincipal = true,
         int32_t Capacite = CapaciteParDefaut);
  // Etat EI_Detruite; the factory, then the indexes go.
  ~TTable() override;

  // A table of class ClasseTable (TTable or a descendant: std::logic_error otherwise) made by class
  // and built.
  static std::unique_ptr<TTable> Creer(const TClasse& ClasseTable, const TClasse& ClasseArticle, TBase* Base,
                                       bool AvecIndexPrincipal = true, int32_t Capacite = CapaciteParDefaut);
  // The construction: the champs (TCustomTable), a factory, IndexEnDoublon MaxInt; with
  // AvecIndexPrincipal, "Index0", then CreerIndexSupplementaires, then the article class's
  // InitialiserTable; NombreIndexStructure := the number of indexes then.
  void Construire(const TClasse& ClasseArticle, TBase* Base, bool AvecIndexPrincipal, int32_t Capacite);

  // --- virtual operations ----------------------------------------------------------------------

  // Stores Article's values (Indice MaxInt: as a new article, whose index Indice receives): the
  // changed champs only; the duplicate test (skipped while EI_EnChargement); the indexes; the events.
  // Nothing changed, nothing published, True, when no champ changed.
  bool StockerArticle(TArticle& Article, int32_t& Indice) override;
  // The copy of Source's champs, rows and indexes; Base := BaseDestination; a new factory. The copy
  // takes NumeroIndexPrincipal, IndexEnDoublon and NombreIndexStructure from Source.
  void Assigner(const TCustomTable& Source, TBase* BaseSource, TBase* BaseDestination) override;
  // Deletes the article under the deletion rules: -1 when it does not exist; -5, nothing changed
  // and nothing published, when its TesterSuppression refuses; then IdEvtAvantSupprimerArticle, the
  // designating articles deleted or reset (SupprimerReferencants; -5 when one of them cannot be
  // deleted), every index forgets it, its working copies forget it, the row goes, the factory
  // forgets its object, IdEvtApresSupprimerArticle. An article whose deletion is already under way
  // (met again through a cycle of designations) counts as deleted: True, nothing done here.
  bool SupprimerArticle(TArticle& Article) override;
  // SupprimerArticle of Article(Numero, 0).
  bool SupprimerIndice(int32_t Numero) override;
  // -2, -3, -4; the others TCustomTable's.
  std::string TexteErreur() const override;
  // A TVerifierArticle over index 0: each article's reference-champ integrity errors
  // (VerifierReferences) and its own check (TArticle::Verifier) under "Erreur Verification
  // Articles", which is Erreur when one is handed in and is made on the first problem otherwise.
  void Verifier(TypeOptionsVerification Options, TErreur*& Erreur) override;
  // TCustomTable's lines, then "Nombre Articles".
  std::string TracerProprietes(TCustomTraceur* Traceur) const override;
  // A block "table" titled "TTable (<article class>)" holding each article's trace in the order of
  // index 0.
  std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const override;
  // Complet: TCustomTable's Tracer; otherwise TCustomTable's Decrire.
  std::string Tracer(bool Complet, TCustomTraceur* Traceur) const override;
  // The articles' descriptions in the order of index 0, separated by CR LF.
  std::string Decrire() const override;
  // The element "table"; MX_Schema: then the XML of indexes 1 to NombreIndexStructure - 1 (indexes
  // added after the construction are not part of the schema); MX_Donnees: then each article in the
  // order of index 0, as its stored article object writes itself (TSaveArticleToXMLNode).
  void EcrireXML(pugi::xml_node Noeud, uint8_t Mode, pugi::xml_node& Element) override;
  bool EstTransitoire() const override { return false; }
  // Nothing; a descendant adds its own indexes here.
  virtual void CreerIndexSupplementaires();
  // The article class's CreerArticlesParDefaut(table).
  virtual void CreerArticlesParDefaut();
  // Mode 0 (or any but 1): the factory's cached object of article Numero (null, -1, when it does not
  // exist). Mode 1: a new working copy of it from the class's transient table (TArticle::
  // CreerTransitoire), or null with -1.
  virtual TArticle* Article(int32_t Numero, uint8_t Mode = 0);
  // The article at Position (from 1) of index NumeroIndex, as Article(…, Mode) gives it, with its
  // PositionDansIndex set: null with -4 for no such index, -1 for no article there.
  virtual TArticle* ArticleDansIndex(int32_t NumeroIndex, int32_t Position, uint8_t Mode = 0);

  // --- other operations -------------------------------------------------------------------------

  // Appends an index over the key parts and answers its number; MaxInt when it cannot be made (a
  // champ the table does not have, a name already used).
  int32_t AjouterIndex(std::string Nom, std::span<const TypeDescriptionPartieCle> Champs,
                       TypeRegleUniciteIndex Unicite);
  // The same with the key parts as a flat list, three numbers per part (champ, descending, mode).
  int32_t AjouterIndex(std::string Nom, std::span<const int32_t> Champs, TypeRegleUniciteIndex Unicite);
  // Looks Cle's key up in index NumeroIndex: the position (from 1) and Resultat 0 (found), 1 (not
  // found; the insertion point) or 2 (beyond the last article; MaxInt). No such index: Resultat 2,
  // MaxInt, -4.
  int32_t Rechercher(TArticle& Cle, int32_t NumeroIndex, uint8_t& Resultat);
  // The number (index + 1) of the article at Position (from 1) of index NumeroIndex: MaxInt with -1
  // for a position MaxInt or below 1, MaxInt beyond the articles, MaxInt with -4 for no such index.
  int32_t ArticleALaPosition(int32_t Position, int32_t NumeroIndex);
  // A new list of references to every article in the order of index NumeroIndex; null with -4 for
  // no such index. The caller owns it.
  std::unique_ptr<TListeArticles> ListeArticles(int32_t NumeroIndex);
  // Walks the articles in the order of index NumeroIndex with Traitement (TListeArticles::Traiter):
  // its answer; 0 for no such index.
  uint8_t Traiter(int32_t NumeroIndex, TCustomTraiterArticle& Traitement);
  // The articles of this table whose reference champ NumeroChamp designates Reference and that
  // Filtre accepts (every one for null); empty when that champ is not a reference champ. The caller
  // owns the list.
  std::unique_ptr<TListeArticles> ListeReferencants(const TypeReferenceArticle& Reference, int32_t NumeroChamp,
                                                    TCustomFiltreArticle* Filtre);
  // Stores Article as a new article (detached first when it is a working copy) and makes it
  // designate the new article; its number, or MaxInt.
  int32_t CreerArticleDepuis(TArticle& Article);

  // Index Numero, or null.
  TIndex* Index(int32_t Numero) const;
  int32_t NombreIndex() const { return static_cast<int32_t>(FIndex.size()); }
  const TArrayOfIndex& ListeIndex() const { return *FListeIndex; }
  int32_t NumeroIndexPrincipal() const { return FNumeroIndexPrincipal; }
  int32_t IndexEnDoublon() const { return FIndexEnDoublon; }
  int32_t NombreIndexStructure() const { return FNombreIndexStructure; }
  TypeEtatInstance Etat() const { return FEtat; }
  // EI_EnChargement: stores skip the duplicate test (a loader that trusts its rows).
  void SetEtat(TypeEtatInstance Etat) { FEtat = Etat; }
  TFabriqueArticles& FabriqueArticles() const { return static_cast<TFabriqueArticles&>(*Fabrique()); }

  // What the working copies' unit does when a stored article is deleted: the copies of (Table,
  // Indice) forget it; Indice MaxInt when the table goes (null: nothing).
  using TypeOublierOriginal = void (*)(TTable& Table, int32_t Indice);
  static void DefinirOublierOriginal(TypeOublierOriginal Oublier);

 private:
  int32_t AjouterIndex(std::unique_ptr<TIndex> Index);
  void IndexerListe();
  bool ChercherDoublon(TArticle& Article, const TypeEnsembleOctets& ChampsModifies);
  // The rows in the order of index 0 (row order without it).
  std::vector<int32_t> LignesEnOrdre() const;

  std::unique_ptr<TArrayOfIndex> FListeIndex;
  // The indexes, owned, in the order of their numbers (the cells of FListeIndex).
  std::vector<std::unique_ptr<TIndex>> FIndex;
  int32_t FNumeroIndexPrincipal = MaxInt;
  int32_t FIndexEnDoublon = MaxInt;
  TypeEtatInstance FEtat = EI_Valide;
  int32_t FNombreIndexStructure = 0;
};
