// Column-store tables: the abstract base of every table of the object database.
//
// A table holds the articles of one article class (a TArticle descendant, objectdb/Article.h) as
// columns: one champ (objectdb/CustomChamp.h) per published champ of the class, in the order of the
// class's published champs, so that champ i is the class's published champ i. An article is a row:
// the same index, from 0, in every champ. Operations that take a number take the index + 1; MaxInt
// stands for no article in both.
//
// The contract the stored tables, the transient tables and the articles rely on:
// - Creation. The constructor makes sure the referential (objectdb/Referentiel.h) knows the class,
//   takes the class's published champs from it and makes one champ each: an article class gives a
//   reference champ (made by the function the reference-champ unit hands to
//   DefinirCreationChampReference), any other class a TChampObject, an interface a TChampInterface,
//   any other type the champ class registered for its type name. A type that no champ class accepts,
//   an article class while no reference champ is known, or more than 256 champs (the stored tables
//   record changed champs as numbers 0 to 255) throw std::logic_error naming the class, the champ
//   and its type; nothing stays registered. Champ 0 is ChampExistence. The table then registers in
//   the referential under its class and base; its destruction leaves it.
// - Existence. Index I exists when I is in 0..MaxInt-1 and ChampExistence's cell I is occupied. A
//   new article takes the last freed index (IndicesLibres, last freed first), else NombreArticles.
//   Every operation on an index or a number that does not exist (0, negatives, beyond the cells, a
//   freed one) fails with CodeErreur -1; no cell of a missing index is read.
// - Errors. A failure answers False (or null) and sets CodeErreur, which stays until the next failure;
//   TexteErreur gives its text. This class sets -1, -5, -6 and -7; a subclass adds its own codes in
//   its TexteErreur and hands the others to its parent's.
// - Copies. CopierValeursArticle and StockerArticle skip computed champs (those with an access path).
// - Events. The four identifiers below are drawn at the unit's start in this order; the stored
//   tables publish them.
// - Verification and traces. The table is verifiable through its _TDELEGUE_VERIFIABLE_ (made on first
//   use; QueryInterface(IVerifiable::IID) answers it), whose Verifier runs the table's Verifier. The
//   Tracable flag is the delegate's; every trace is empty while it is off.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "containers/ArrayOfNombres.h"
#include "objectdb/ArrayOfChamp.h"
#include "objectdb/ChampPublie.h"
#include "objectdb/DelegueVerifiable.h"
#include "objectdb/EcritureXML.h"
#include "runtime/Abonnement.h"
#include "runtime/Tracable.h"

class TArticle;
class TBase;
class TErreur;

// Published by the stored tables around each store and each deletion.
extern TypeEventId IdEvtAvantStockerArticle;
extern TypeEventId IdEvtApresStockerArticle;
extern TypeEventId IdEvtAvantSupprimerArticle;
extern TypeEventId IdEvtApresSupprimerArticle;

// The codes of a table's last failure.
enum TypeCodeErreurTable : int32_t {
  CET_Aucune = 0,
  CET_ArticleInexistant = -1,    // "CustomTable : Article inexistant"
  CET_Doublon = -2,              // stored tables
  CET_Indexation = -3,           // stored tables
  CET_IndexInexistant = -4,      // stored tables
  CET_SuppressionImpossible = -5,  // "CustomTable : Suppression article impossible"
  CET_AssignationImpossible = -6,  // "CustomTable : Assignation impossible"
  CET_TablePleine = -7,          // "CustomTable : Table pleine"
  CET_PasDeChampOriginal = -8,   // transient tables
  CET_PasDArticleOriginal = -9,  // transient tables
};

class TCustomTable : public TObjetAbonnant, public virtual ITracable, public virtual IEcritureXML {
  KY_CLASSE_FABRIQUE(TCustomTable, TObjetAbonnant, nullptr)
 public:
  // Makes a reference champ for a published champ whose class is an article class.
  using TypeCreerChampReference = std::unique_ptr<TCustomChamp> (*)(std::string Nom, TCustomTable* Table,
                                                                    int32_t& Capacite, const TChampPublie& Publie);
  // The reference-champ unit hands its maker at its start (null: none).
  static void DefinirCreationChampReference(TypeCreerChampReference Creer);
  // The maker handed last (null: none).
  static TypeCreerChampReference CreationChampReferenceDefinie();

  // Leaves the referential, then frees the delegate, every champ and IndicesLibres.
  ~TCustomTable() override;

  // --- virtual operations, in slot order -------------------------------------------------------

  // Slot 0: for each champ without access path, CopierValeur of Source's champ of the same number;
  // True. Source must have at least as many champs (std::out_of_range otherwise).
  virtual bool CopierValeursArticle(const TCustomTable& Source, int32_t IndiceSource, int32_t IndiceDestination);
  // Slot 1: CopierValeursArticle(Article's table, Article's index, Indice); False for an article
  // designating nothing.
  virtual bool StockerArticle(TArticle& Article, int32_t& Indice);
  // Slot 3: the copy of Source's structure and values into this table (made by its class's zero
  // state): ClasseArticle, each champ recreated for this table, IndicesLibres, NombreArticles,
  // ChampExistence := champ 0. Base is not changed here (the stored tables set it).
  virtual void Assigner(const TCustomTable& Source, TBase* BaseSource, TBase* BaseDestination);
  // Slot 4: Reference's index := Indice, its table := this table, its interface part untouched.
  virtual void Reference(int32_t Indice, TypeReferenceArticle& Reference);
  // Slot 5: a new article (index allocation above); -7 when the index would be MaxInt.
  virtual bool CreerArticle(int32_t& Indice);
  // Slot 6: deletes article Numero: each champ's SupprimerValeur, the index joins IndicesLibres;
  // -1 for a number that does not exist (IndicesLibres unchanged).
  virtual bool DetruireArticle(int32_t Numero);
  // Slot 7: stores Article's values into existing row Indice: -1 when it does not exist, -6 when
  // StockerArticle refuses.
  virtual bool ModifierArticle(TArticle& Article, int32_t Indice);
  // Slot 8: ModifierArticle; the transient tables also record the origin.
  virtual bool ModifierArticleTransitoire(TArticle& Article, int32_t Indice);
  // Slot 9: StockerArticle(Article, Numero - 1) without existence test (Numero from 1).
  virtual bool StockerArticleSansControle(int32_t Numero, TArticle& Article);
  // Slot 10: DetruireArticle(Article's index + 1).
  virtual bool SupprimerArticle(TArticle& Article);
  // Slot 11: DetruireArticle(Numero).
  virtual bool SupprimerIndice(int32_t Numero);
  // Slot 12: the text of CodeErreur for -1, -5, -6, -7; empty for any other code.
  virtual std::string TexteErreur() const;
  // Slot 13: nothing.
  virtual void Verifier(TypeOptionsVerification Options, TErreur*& Erreur);
  // Slots 14, 15: the empty text.
  std::string TracerProprietes(TCustomTraceur* Traceur) const override;
  std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const override;
  // Slot 16: a block "classe" titled with the table's own class name holding TracerProprietes and
  // TracerContenu(Complet).
  std::string Tracer(bool Complet, TCustomTraceur* Traceur) const override;
  // Slot 17: appends an element "table" with the attribute "classe" (the article class's name);
  // what the modes add is the stored tables'. Defined with the export (objectdb/ExportXML.cpp).
  void EcrireXML(pugi::xml_node Noeud, uint8_t Mode, pugi::xml_node& Element) override;
  // Slot 18: "Table de '<article class>' (<NombreArticles> élément(s))".
  std::string Decrire() const override;
  // Slot 19.
  virtual bool EstTransitoire() const = 0;

  // --- other operations -------------------------------------------------------------------------

  // A copy (made in its zero state and filled by Assigner) joins the referential under Base, which
  // becomes its base; its destruction then leaves it. Nothing for a table registered already.
  void EnregistrerDans(TBase* Base);
  // Champ I, or null outside 0..NombreChamps()-1.
  TCustomChamp* Champ(int32_t I) const;
  int32_t NombreChamps() const { return static_cast<int32_t>(FChampsPossedes.size()); }
  // Index I exists.
  bool ArticleExiste(int32_t Indice) const;
  // The integrity check of reference champs: for each reference champ whose null rule refuses its
  // value at Indice, an error "Référence nulle non autorisée pour le champ <class>.<champ>", all
  // children of one error "Erreur de règle d'intégrité du champ référence"; null when none refuses.
  // The caller owns the error.
  TErreur* VerifierReferences(int32_t Indice) const;
  // The deletion cascade of article Indice: the articles designating it are gathered through the
  // referential (in this table's base) with a TFiltreDestructionReferencant, which resets at once
  // the rows under RSR_ValeurParDefaut; those under RSR_Suppression are then deleted through their
  // tables (SupprimerIndice, so the cascade goes on). -1 when the article does not exist; -5 at the
  // first deletion that fails (the walk stops).
  bool SupprimerReferencants(int32_t Indice);
  // For each champ in order, Comparer(the article's champ, the article's index, Indice): the first
  // answer -1 or 1, else the last answer (0 when all are equal; 0 for a table without champ).
  // std::out_of_range when Article designates nothing or its table has fewer champs.
  int8_t ComparerArticle(int32_t Indice, const TArticle& Article) const;
  // Every champ's Reinitialiser(Indice); nothing for a missing index.
  void ReinitialiserArticle(int32_t Indice);
  // A block "classe" titled with the article class's name, one line per champ (its name = its text
  // at Indice); empty for a missing index or while not traceable. Complet is not used.
  std::string TracerArticle(int32_t Indice, bool Complet, TCustomTraceur* Traceur) const;
  // The champs' texts at Indice joined by " | "; empty for a missing index.
  std::string TexteArticle(int32_t Indice) const;

  // --- fields -----------------------------------------------------------------------------------

  const TClasse& ClasseArticle() const { return *FClasseArticle; }
  TBase* Base() const { return FBase; }
  const TArrayOfChamp& Champs() const { return *FChamps; }
  TCustomChamp* ChampExistence() const { return FChampExistence; }
  int32_t NombreArticles() const { return FNombreArticles; }
  // The cache of article objects; set by the subclasses, null here.
  TObjetInterfacable* Fabrique() const { return FFabrique.get(); }
  const TArrayOfCardinal& IndicesLibres() const { return *FIndicesLibres; }
  int32_t CodeErreur() const { return FCodeErreur; }
  // True for a table whose champs publish no modification event (the transient tables). Fixed at
  // construction, so that the champs can ask while the table is being built.
  bool ChampsTransitoires() const { return FChampsTransitoires; }

  // The delegate, made on first use.
  _TDELEGUE_VERIFIABLE_<TCustomTable>& DelegueVerifiable() const;
  bool GetTracable() const override { return DelegueVerifiable().GetTracable(); }
  void SetTracable(bool Valeur) override { DelegueVerifiable().SetTracable(Valeur); }
  // IVerifiable: the delegate; other identities as registered.
  IInterface* QueryInterface(const TypeGUID& Iid) override;

 protected:
  // The constructor (slot 2): see the contract above. ChampsTransitoires: the table is a transient one.
  TCustomTable(const TClasse& ClasseArticle, TBase* Base, int32_t Capacite, bool ChampsTransitoires = false);
  // The zero state of a copy, filled by Assigner: no class (TArticle), no champ, registered nowhere.
  TCustomTable();
  // What the constructor does, for a table made in its zero state (by its class's factory) whose
  // construction goes on once the object is whole, so that its virtual steps reach the subclass.
  void Construire(const TClasse& ClasseArticle, TBase* Base, int32_t Capacite, bool ChampsTransitoires = false);

  void SetCodeErreur(int32_t Code) { FCodeErreur = Code; }
  // A transient table without champ exists through its origin champ.
  void SetChampExistence(TCustomChamp* Champ) { FChampExistence = Champ; }
  void SetBase(TBase* Base) { FBase = Base; }
  void SetNombreArticles(int32_t Nombre) { FNombreArticles = Nombre; }
  TArrayOfCardinal& IndicesLibresModifiables() { return *FIndicesLibres; }
  void SetFabrique(std::unique_ptr<TObjetInterfacable> Fabrique) { FFabrique = std::move(Fabrique); }

 private:
  // The factory reports a missing row through the table's code.
  friend class TFabriqueArticles;

  void CreerChamps(int32_t Capacite);
  void AjouterChamp(std::unique_ptr<TCustomChamp> Champ);

  const TClasse* FClasseArticle;
  TBase* FBase = nullptr;
  std::unique_ptr<TArrayOfChamp> FChamps;
  std::vector<std::unique_ptr<TCustomChamp>> FChampsPossedes;
  TCustomChamp* FChampExistence = nullptr;
  int32_t FNombreArticles = 0;
  std::unique_ptr<TObjetInterfacable> FFabrique;
  std::unique_ptr<TArrayOfCardinal> FIndicesLibres;
  int32_t FCodeErreur = CET_Aucune;
  mutable std::unique_ptr<_TDELEGUE_VERIFIABLE_<TCustomTable>> FDelegueVerifiable;
  bool FChampsTransitoires = false;
  bool FEnregistree = false;
};

// Draws the four event identifiers.
void InitialiserUniteCustomTable();
void FinaliserUniteCustomTable();
