// The referential: the schema registry of the object database.
//
// One tree of nodes (TNoeudReferentiel) mirrors the hierarchy of article classes, from TArticle at
// the root down to every class in use. Each node knows the published champs its class adds to its
// parent class, the tables of its class in each base and the reference champs that designate its
// class. Tables register here when they are made and leave when they are freed; bases ask it for
// their tables and free them through it; it verifies its own consistency.
//
// The contract:
// - A node is made on demand for a class descending from TArticle (NoeudDeClasseCree): the nodes of
//   the article classes its published champs designate first (unless being made: self- and mutually
//   referencing classes end), then its parent's; it is added as its parent's last child. Classes
//   outside the TArticle hierarchy get no node: queries about them answer null, an empty list or
//   False.
// - Numbering: a node's Numero is its position among its siblings from 0, its Niveau its depth (1
//   under the root); its address is the dotted list of the Numeros from the top ("0.1.0").
// - Tables: BasesEtTables holds at most one entry per base: (B, T) for the table T of the class in
//   B, (B, null) when some descendant class has a table in B. A second table of a class in the same
//   base is not recorded (and its freeing removes nothing). Lists of tables are in tree order and
//   never own the tables.
// - Walks: TraiterNoeuds and TraiterTables apply a visitor until it answers other than 0, which the
//   walk answers. Without base, TraiterTables visits every entry holding a table, the tables without
//   base included.
// - Designating articles (ListeReferencants): every reference champ registered under the designated
//   class or one of its ancestors is asked, in that order (a champ under an ancestor can designate
//   the class's articles); a filter that ignores transient tables leaves out every champ of a
//   transient table (working copies are not designators), and a base leaves out the champs of
//   tables outside it.
// - The manager frees the root, every node with it, at shutdown; the tables do not need the
//   referential to outlive them.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "containers/ArrayOfReferences.h"
#include "objectdb/ArrayOfChamp.h"
#include "objectdb/BaseEtTable.h"
#include "objectdb/EcritureXML.h"
#include "objectdb/ListeChampsPublies.h"
#include "objectdb/TypeDBNoyau.h"
#include "runtime/Arbres.h"
#include "runtime/Classes.h"
#include "runtime/Verification.h"
#include "runtime/Visiteurs.h"

class TArticle;
class TBase;
class TCustomFiltreArticle;
class TCustomTable;
class TListeArticles;
class TVerifierReferentiel;

class TNoeudReferentiel : public TArbre {
  KY_CLASSE_FABRIQUE(TNoeudReferentiel, TArbre, nullptr)
 public:
  explicit TNoeudReferentiel(const TClasse& Classe);
  // Sets EnDestruction, then frees its children, its verifier and its arrays.
  ~TNoeudReferentiel() override;

  // The tree operation, then the children of this node are renumbered; marks the referential to be
  // verified again.
  int32_t AjouterEnfant(TArbre* Enfant) override;
  // The tree operation, then the children of the removed node's former parent are renumbered.
  bool RetirerEnfant(TArbre* Noeud) override;
  // "Classe", "Adresse", then the traces of ChampsPropres, ClassesBases and BasesEtTables.
  std::string TracerProprietes(TCustomTraceur* Traceur) const override;
  // "Classe = %s; Adresse = %s; Nombre champs = %d; Nombre tables = %d" (own champs, entries).
  std::string Decrire() const override;

  // The node of Classe in the tree this node belongs to (searched from the root); null when none.
  static TNoeudReferentiel* NoeudDeClasse(const TClasse& Classe);
  // The node of Classe, made on demand (see the contract); null outside the TArticle hierarchy.
  static TNoeudReferentiel* NoeudDeClasseCree(const TClasse& Classe);

  // Every published champ of the class, inherited ones first; the list does not own them.
  std::unique_ptr<TListeChampsPublies> ListeChampsPublies() const;
  const TListeChampsPublies& ListeChampsPropres() const { return *FChampsPropres; }
  std::string Adresse() const;
  // 0 when A and B are the same node or one is an ancestor of the other; else 1 when A's branch has
  // the smaller Numero where they part, -1 when B's has.
  static int8_t Comparer(const TNoeudReferentiel* A, const TNoeudReferentiel* B);

  // Base given and no entry for it: 0 (the subtree is skipped). Else the visitor on this node, then
  // each child's TraiterNoeuds while the answer is 0.
  int32_t TraiterNoeuds(TCustomTraiterInstance& Traitement, TBase* Base);
  // With Base: the entry's table when it has one (children not visited), else the children in order
  // while 0. Without: every entry holding a table, then the children, while 0.
  int32_t TraiterTables(TCustomTraiterInstance& Traitement, TBase* Base);
  int32_t NombreTables(TBase* Base);
  std::unique_ptr<TListeObjetsInterfacable> ListeTables(TBase* Base);

  // Records (Table's base, Table); False when the base already has an entry.
  bool AjouterTable(TCustomTable* Table);
  // Removes the entry of Table's base when it holds Table; then the parent's RetirerBase.
  bool RetirerTable(TCustomTable* Table);
  void AjouterBase(TBase* Base);
  void RetirerBase(TBase* Base);
  void AjouterChampReference(TCustomChamp* Champ);
  void RetirerChampReference(TCustomChamp* Champ);
  // Base given and no entry for it: nothing. Else an element "noeud" with "classe" appended to
  // Element, holding one "champ" per own published champ ("nom", "type") and its children's nodes.
  // Defined with the export (objectdb/ExportXML.cpp).
  void EcrireNoeudXML(pugi::xml_node Element, TBase* Base) const;

  const TClasse& ClasseNoeud() const { return *FClasse; }
  const TArrayOfClasses& ClassesBases() const { return *FClassesBases; }
  const TArrayOfBaseEtTable& BasesEtTables() const { return *FBasesEtTables; }
  // Null until a reference champ registers.
  const TArrayOfChamp* ChampsReferencant() const { return FChampsReferencant.get(); }
  int32_t Niveau() const { return FNiveau; }
  int32_t Numero() const { return FNumero; }
  bool EnDestruction() const { return FEnDestruction; }
  // The entry of Base, or null.
  const TypeBaseEtTable* EntreeDeBase(TBase* Base) const;
  TNoeudReferentiel* ParentNoeud() const { return static_cast<TNoeudReferentiel*>(Parent()); }
  TNoeudReferentiel* EnfantNoeud(int32_t Position) const { return static_cast<TNoeudReferentiel*>(Enfant(Position)); }

  // The verifier, made on first use; null while being destroyed.
  TVerifierReferentiel* Verificateur();
  // IVerifiable: the verifier.
  IInterface* QueryInterface(const TypeGUID& Iid) override;

  // Used by the renumbering visitor.
  void SetAdressage(int32_t Niveau, int32_t Numero) {
    FNiveau = Niveau;
    FNumero = Numero;
  }

 private:
  friend class TReferentiel;
  void Renumeroter();

  const TClasse* FClasse;
  // The class's whole list (owning the descriptors); ChampsPropres refers to its own part.
  std::unique_ptr<TListeChampsPublies> FChampsClasse;
  std::unique_ptr<TListeChampsPublies> FChampsPropres;
  std::unique_ptr<TArrayOfClasses> FClassesBases;
  std::unique_ptr<TArrayOfBaseEtTable> FBasesEtTables;
  std::unique_ptr<TArrayOfChamp> FChampsReferencant;
  int32_t FNiveau = 0;
  int32_t FNumero = 0;
  bool FEnDestruction = false;
  std::unique_ptr<TVerifierReferentiel> FVerificateur;
};

// The referential's class operations; never instantiated.
class TReferentiel : public TClasseNonInstanciable {
 public:
  static bool EnregistrerClasse(const TClasse& Classe);
  static void EnregistrerTable(TCustomTable* Table);
  static bool DesenregistrerTable(TCustomTable* Table);
  static void EnregistrerChampReference(TCustomChamp* Champ, const TClasse& Classe);
  static void DesenregistrerChampReference(TCustomChamp* Champ, const TClasse& Classe);
  // All published champs of Classe, inherited ones first; empty for a class not in the tree. The
  // caller frees the list, not the champs.
  static std::unique_ptr<TListeChampsPublies> ChampsPublies(const TClasse& Classe);
  // The access path of Classe's published champ NumeroChamp, or null.
  static const TInfosAcces* InfosAccesDeChamp(const TClasse& Classe, int32_t NumeroChamp);
  // The tables of Classe and its descendant classes in Base (null: every table), in tree order; the
  // list does not own them.
  static std::unique_ptr<TListeObjetsInterfacable> TablesDeClasse(const TClasse& Classe, TBase* Base);
  // Traitement applied to the tables of Base until one answers other than 0.
  static int32_t Traiter(TCustomTraiterInstance& Traitement, TBase* Base);
  // Every table of Base is unregistered and freed. True.
  static bool SupprimerBase(TBase* Base);
  // Every table of Destination is freed, then each table of Source, in tree order, is copied into
  // Destination: a new table of its class made by class, Assigner'd from it (Source, Destination)
  // and registered under Destination. A table class that cannot be made by class throws
  // std::logic_error before anything is freed or copied.
  static void CopierBase(TBase* Source, TBase* Destination);
  // The articles whose reference champs designate Reference (through Filtre: every row for null),
  // from the champs of Reference's class's node, then of each ancestor's; with Base, only the champs
  // of tables in Base. AvecDoublons False lists an article once. Empty for a null reference or a
  // class without node. The caller owns the list.
  static std::unique_ptr<TListeArticles> ListeReferencants(const TypeReferenceArticle& Reference,
                                                           TCustomFiltreArticle* Filtre, TBase* Base,
                                                           bool AvecDoublons);
  // The same for Article's reference (GetReference).
  static std::unique_ptr<TListeArticles> ListeReferencantsArticle(const TArticle& Article, TCustomFiltreArticle* Filtre,
                                                                  TBase* Base, bool AvecDoublons);
  // The XML export of the tables of Base (null: every table), appended to Noeud (objectdb/ExportXML.h):
  // MX_Referentiel in Options, an element "referentiel" holding the nodes that hold Base; MX_Schema,
  // an element "schema" where the first table of each article class outside any base, then the first
  // base of each base class, write their schema; MX_Donnees, an element "data" where every such
  // table, then every base, write their articles. Working copies are not written.
  static void EcrireXML(pugi::xml_node Noeud, TypeOptionsXML Options, TBase* Base);
  // A number that changes at each registration and each unregistration of a table of Base (null:
  // the tables without base), never coming back to a former value; 0 for a base never counted. Who
  // keeps a base's tables compares it with the one it saw.
  static uint64_t CompteurEnregistrements(const TBase* Base);
  // The referential must be verified again (set by changes to the tree, cleared by a verification).
  static bool AVerifier();
  static void MarquerAVerifier(bool Valeur);
};

// Owns the root; never instantiated.
class TReferentielManager : public TClasseFinalisable {
  KY_CLASSE(TReferentielManager, TClasseFinalisable)
 public:
  // The root (TArticle), made on first use: its verifier traces what it finds with the default
  // tracer, and it joins the application's verification service.
  static TNoeudReferentiel* Racine();
  static bool Existe();
  // Leaves the verification service and frees the root with every node.
  static void Finaliser();
};

// The referential's verifier (checks 1 to 3 of each node); its errors are gathered under one tree,
// the first error its root.
class TVerifierReferentiel : public TCustomVerifiable {
  KY_CLASSE_FABRIQUE(TVerifierReferentiel, TCustomVerifiable, nullptr)
 public:
  TVerifierReferentiel() : TCustomVerifiable(false) {}
  // When the referential exists, every node is checked; what is found joins Erreur (becomes it when
  // null); then the list's own pass; the referential is then marked verified.
  void Verifier(TypeOptionsVerification Options, TErreur*& Erreur) override;
};

// The visitors of the referential (each answers 0 unless stated).
class TVerifierPresenceBase : public TCustomTraiterInstance {
  KY_CLASSE_FABRIQUE(TVerifierPresenceBase, TCustomTraiterInstance, nullptr)
 public:
  explicit TVerifierPresenceBase(TBase* Base, bool Absent = true) : FBase(Base), FAbsent(Absent) {}
  // Whether the node holds an entry for Base (1 or 0), negated while Absent.
  int32_t Traiter(TObjetInterfacable* Instance) override;

 private:
  TBase* FBase;
  bool FAbsent;
};

class TTraiterAdressageNoeud : public TCustomTraiterInstance {
  KY_CLASSE_FABRIQUE(TTraiterAdressageNoeud, TCustomTraiterInstance, nullptr)
 public:
  explicit TTraiterAdressageNoeud(int32_t Niveau) : FNiveau(Niveau) {}
  // The node gets the level and the next number from 0; its children are renumbered one level deeper.
  int32_t Traiter(TObjetInterfacable* Instance) override;

 private:
  int32_t FNiveau;
  int32_t FNumero = 0;
};

class TTrouverTables : public TCustomTraiterInstance {
  KY_CLASSE_FABRIQUE(TTrouverTables, TCustomTraiterInstance, nullptr)
 public:
  TTrouverTables() : FTables(std::make_unique<TListeObjetsInterfacable>(false)) {}
  int32_t Traiter(TObjetInterfacable* Instance) override;
  // The tables found; the list does not own them.
  std::unique_ptr<TListeObjetsInterfacable> Extraire() { return std::move(FTables); }

 private:
  std::unique_ptr<TListeObjetsInterfacable> FTables;
};

class TSupprimerTable : public TCustomTraiterInstance {
  KY_CLASSE(TSupprimerTable, TCustomTraiterInstance)
 public:
  // Unregisters the table and frees it when it was registered.
  int32_t Traiter(TObjetInterfacable* Instance) override;
};

class TVerifierNoeud : public TCustomTraiterInstance {
  KY_CLASSE(TVerifierNoeud, TCustomTraiterInstance)
 public:
  ~TVerifierNoeud() override;
  int32_t Traiter(TObjetInterfacable* Instance) override;
  // The errors found (the first the root); the caller takes them.
  TErreur* Extraire();

 private:
  void Ajouter(std::string Message);
  TErreur* FErreur = nullptr;
};

void InitialiserUniteReferentiel();
void FinaliserUniteReferentiel();
