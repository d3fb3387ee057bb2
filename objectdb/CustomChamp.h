// Champs: the typed columns of a table of the object database.
//
// A table keeps its articles as columns. Each column is a champ: one object per published champ of
// the article class, holding that champ's value for every article of the table; the article's index
// (its row, from 0) is the cell index in the champ. A cell that holds no value is a null value (EstNul);
// a new article's cell receives the element type's default value (0, False, "", null, the zero
// duration), so it is occupied and EstValeurParDefaut. MaxInt stands for no index.
//
// The contract a table relies on:
// - Creation. A table creates one champ per published champ of its class through the champ class
//   found for the champ's type (TCustomChamp::ChercherClasseChamp of its type name, null for a name
//   no class accepts), with TClasseChamp::Creer(Nom, Table, Capacite, 0, False). The champ takes its
//   number from the table's count of champs, the access path of a computed champ from the table's
//   class, and a new event identifier (-2 in a transient table). A champ created with a null table
//   is number 0, stored, with an event identifier of its own.
// - Values. Every value is read through Valeur (a computed champ computes there), written by Put
//   (no event) or CopierValeur (event), emptied by SupprimerValeur (event). Put, Reinitialiser,
//   InitialiserPourNouvelArticle, Ajouter, Retirer and Vider publish nothing. An index outside the
//   cells reads the zero value and counts as empty; writing at a negative index does nothing.
// - Events. After CopierValeur and SupprimerValeur, and at no other time, the champ publishes
//   EvenementModification (a null parameter) to its subscribers: the evaluators of the computed
//   champs whose path reads this champ.
// - Order. Comparer, ComparerValeur, EstValeurParDefaut and the searches use the element compare of
//   the value array (containers/ArrayOf*.h); ComparerValeur answers -2 for an empty cell.
// - Copy. A table copy copies its champ array (TArrayOfChamp, objectdb/ArrayOfChamp.h): each champ
//   is made by its class's factory (the zero state) and then Assigner'd from the source. A copy is a
//   stored champ with the source's name, number and values, event identifier 0.
// - Misuse. Comparer, CopierValeur, CopierDansTableau, Assigner, EcrireValeur and LireValeur with a
//   champ, array or typed value of another element type throw std::bad_cast, nothing changed.
//
// Champ classes are known by type name through the champ-class registry (objectdb/
// NomTypeEtClasseChamp.h): each champ unit registers its class under every type name it accepts, at
// its start. Champs run on the main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "containers/ArrayOfNombres.h"
#include "containers/CustomArray.h"
#include "containers/Parametres.h"
#include "objectdb/EcritureXML.h"
#include "objectdb/InfosAcces.h"
#include "objectdb/ParametreAssignationChamp.h"
#include "objectdb/TypeDBNoyau.h"
#include "runtime/Abonnement.h"
#include "runtime/Tracable.h"

class TBase;
class TCustomChamp;
class TCustomTable;
class TListeArticles;

// A champ class reference: its run-time class, the type names it accepts and its virtual
// constructor. Each champ class has one (ClasseChampDe<T>()); compare them by address.
class TClasseChamp {
 public:
  using TypeTypesAcceptes = std::vector<std::string> (*)();
  using TypeCreer = std::unique_ptr<TCustomChamp> (*)(std::string Nom, TCustomTable* Table, int32_t& Capacite,
                                                      int32_t Reserve, bool LibererElements);

  constexpr TClasseChamp(const TClasse& (*Classe)(), TypeTypesAcceptes TypesAcceptes, TypeCreer Creer)
      : FClasse(Classe), FTypesAcceptes(TypesAcceptes), FCreer(Creer) {}
  TClasseChamp(const TClasseChamp&) = delete;
  TClasseChamp& operator=(const TClasseChamp&) = delete;

  const TClasse& Classe() const { return FClasse(); }
  std::string_view Nom() const { return Classe().Nom(); }
  // The type names the class accepts, its own type name first; empty for a class that no type name
  // leads to.
  std::vector<std::string> TypesAcceptes() const { return FTypesAcceptes(); }
  // A new champ of the class (the champ's Create); the caller owns it.
  std::unique_ptr<TCustomChamp> Creer(std::string Nom, TCustomTable* Table, int32_t& Capacite, int32_t Reserve,
                                      bool LibererElements) const {
    return FCreer(std::move(Nom), Table, Capacite, Reserve, LibererElements);
  }

 private:
  const TClasse& (*FClasse)();
  TypeTypesAcceptes FTypesAcceptes;
  TypeCreer FCreer;
};

// The champ class reference of T, a TCustomChamp descendant with a static TypesAcceptes() and a
// constructor T(Nom, Table, Capacite, Reserve, LibererElements).
template <class T>
const TClasseChamp& ClasseChampDe() {
  static constexpr TClasseChamp Descripteur(
      &T::ClasseStatique, &T::TypesAcceptes,
      [](std::string Nom, TCustomTable* Table, int32_t& Capacite, int32_t Reserve,
         bool LibererElements) -> std::unique_ptr<TCustomChamp> {
        return std::make_unique<T>(std::move(Nom), Table, Capacite, Reserve, LibererElements);
      });
  return Descripteur;
}

// The abstract base of every champ: a publisher of its modification event, traceable. The
// operations are stated here; _CHAMP_CLASS_ gives them for each element type.
class TCustomChamp : public TObjetAbonnant, public _TDELEGUE_TRACABLE_<TCustomChamp>, public virtual IEcritureXML {
  KY_CLASSE_FABRIQUE(TCustomChamp, TObjetAbonnant, nullptr)
 public:
  ~TCustomChamp() override;

  // --- the class -----------------------------------------------------------------------------

  // No type name leads to the base class.
  static std::vector<std::string> TypesAcceptes() { return {}; }
  // The champ's class reference.
  virtual const TClasseChamp& ClasseChamp() const = 0;
  // The first name of the class's TypesAcceptes; empty when it has none.
  virtual std::string NomType() const;

  // --- values --------------------------------------------------------------------------------

  // The number of occupied cells.
  virtual int32_t NombreValeurs() const = 0;
  // False (reference champs answer True).
  virtual bool EstReference() const { return false; }
  // The copy of Source into a new table (this champ comes from its class's factory): Nom and Numero
  // of Source, Table := TableDestination; the template then copies the values. Throws std::bad_cast
  // for a Source of another element type.
  virtual void Assigner(const TCustomChamp& Source, TBase* BaseSource, TBase* BaseDestination,
                        TCustomTable* TableSource, TCustomTable* TableDestination);
  // The cell is empty (an index outside the cells counts as empty); a computed champ is not computed.
  virtual bool EstNul(int32_t Indice) const = 0;
  // The first empty cell.
  virtual int32_t PremierIndiceLibre() const = 0;
  // Stores the default value in the cell, which becomes occupied; no event.
  virtual void Reinitialiser(int32_t Indice) = 0;
  // The same; the table calls it on every champ of an article it creates.
  virtual void InitialiserPourNouvelArticle(int32_t Indice) = 0;
  // Empties the cell and publishes EvenementModification; True when a value was there.
  virtual bool SupprimerValeur(int32_t Indice) = 0;
  // The cell holds the default value (an empty cell does not).
  virtual bool EstValeurParDefaut(int32_t Indice) const = 0;
  // The sign of Autre's value at IndiceAutre against this champ's value at Indice (-1, 0, 1), -2 when
  // this cell is empty. Throws std::bad_cast for an Autre of another element type.
  virtual int8_t Comparer(const TCustomChamp& Autre, int32_t IndiceAutre, int32_t Indice,
                          TypeParametreComparaison Parametre, int32_t Parametre2) const = 0;
  // Stores Source's value at IndiceSource into cell Indice, then publishes EvenementModification.
  // Throws std::bad_cast for a Source of another element type.
  virtual void CopierValeur(const TCustomChamp& Source, int32_t IndiceSource, int32_t Indice) = 0;
  // True; the table calls it after writing a value (reference champs re-index).
  virtual bool ApresModificationValeur(int32_t Indice);
  // Nothing; the table calls it before writing or deleting a value.
  virtual void AvantModificationValeur(int32_t Indice, bool Destruction);
  // The null reference (reference champs answer the reference held at Indice).
  virtual TypeReferenceArticle Reference(int32_t Indice) const;
  // Parametre, a typed value of the element type, receives Valeur(Indice). std::bad_cast otherwise.
  virtual void EcrireValeur(int32_t Indice, TCustomParametre& Parametre) const = 0;
  // Put(Indice, Parametre's value). std::bad_cast for a typed value of another type.
  virtual void LireValeur(int32_t Indice, const TCustomParametre& Parametre) = 0;
  // A new plain array of the element type (32 a page, dynamic, not owning) holding Nombre default
  // values; the caller owns it.
  virtual std::unique_ptr<TCustomArray> CreerTableauValeurs(int32_t Nombre) const = 0;
  // Valeur(Indice) replaces the element at Position of Tableau when Position is below its count, or
  // is appended. Throws std::bad_cast for an array of another element type.
  virtual void CopierDansTableau(int32_t Indice, TCustomArray& Tableau, int32_t Position) const = 0;
  // The text of Valeur(Indice) (per class: decimal digits, "True", the date, the string...).
  virtual std::string Texte(int32_t Indice) const = 0;

  // --- traces --------------------------------------------------------------------------------

  // Nothing of its own.
  std::string TracerProprietes(TCustomTraceur* Traceur) const override;
  // The whole trace (default tracer, Complet false) while traceable; else the empty text.
  std::string Decrire() const override;

  // --- XML -----------------------------------------------------------------------------------

  // Appends an element "champ" with the attributes "nom" and, unless Mode is MX_Donnees, "type"
  // (NomType); the caller sets its text. Defined with the export (objectdb/ExportXML.cpp).
  void EcrireXML(pugi::xml_node Noeud, uint8_t Mode, pugi::xml_node& Element) override;

  // --- fields --------------------------------------------------------------------------------

  const std::string& Nom() const { return FNom; }
  // Sets the Nom of Champ (a class operation: no receiver).
  static void DefinirNom(TCustomChamp& Champ, std::string Nom) { Champ.FNom = std::move(Nom); }
  // The table that owns the champ; null for a champ outside any table.
  TCustomTable* Table() const { return FTable; }
  // The champ's number in its table: the count of champs the table had when it was created.
  int32_t Numero() const { return FNumero; }
  // The evaluator of a computed champ's path; null for a stored champ.
  TInfosAccesPourChamp* InfosAccesPourChamp() const { return FInfosAccesPourChamp.get(); }
  // The indices whose computed value is cached: a sorted set.
  const TArrayOfInteger& IndicesCalcules() const { return *FIndicesCalcules; }
  // The event published when a value is copied in or deleted: a new identifier per champ, -2 in a
  // transient table, 0 for a copy.
  TypeEventId EvenementModification() const { return FEvenementModification; }

  // The champ has an access path.
  bool EstCalcule() const { return FInfosAccesPourChamp != nullptr; }
  // EstCalcule and its evaluator is marked Invalide.
  bool CalculInvalide() const { return EstCalcule() && FInfosAccesPourChamp->Invalide(); }
  // Indice is not among IndicesCalcules.
  bool DoitCalculer(int32_t Indice) const;

  // --- the computation (objectdb/InfosAcces.h) ---------------------------------------------------

  // What reads the end of a path: the list of the articles reached (which it may take) and the
  // number of the end champ.
  using TypeLireFinChemin = std::function<void(std::unique_ptr<TListeArticles>& Articles, int32_t NumeroChamp)>;
  // For a computed champ, the champ that holds the computation of row Indice and its row there
  // (Ligne): this champ and Indice in a stored table; for a transient row, the champ of the same
  // number in the origin article's table, at the origin's row. The holder's cache is emptied when its
  // evaluator is Invalide. Null (Ligne MaxInt) for a stored champ or a transient row without origin.
  TCustomChamp* ChampCalcul(int32_t Indice, int32_t& Ligne) const;
  // Evaluates the path from row Ligne of this champ's table and hands the result to Lire; False,
  // nothing evaluated, while this champ's own evaluation is under way (a path that ends on the champ
  // it computes).
  bool CalculerChemin(int32_t Ligne, const TypeLireFinChemin& Lire);
  // The champ NumeroChamp of the table of the first article of Articles and that article's row
  // (Indice); null when Articles is null or empty or that table has no such champ.
  static TCustomChamp* ChampFinChemin(const TListeArticles* Articles, int32_t NumeroChamp, int32_t& Indice);

  // --- the champ-class registry ----------------------------------------------------------------

  // Registers the class under each type name it accepts (upper-cased), creating the registry at the
  // first call, and by class name. A name already registered keeps its first class.
  static void EnregistrerClasseChamp(const TClasseChamp& Classe);
  // The class registered for NomType (ASCII case ignored); null when none is.
  static const TClasseChamp* ChercherClasseChamp(std::string_view NomType);

 protected:
  // The zero state made by a class's factory, to be assigned from a source: no name, no table,
  // number 0, event identifier 0, stored.
  TCustomChamp();
  // The champ's Create: name, table, number, access path, event identifier, IndicesCalcules.
  TCustomChamp(std::string Nom, TCustomTable* Table);

  // Publishes EvenementModification with a null parameter.
  void PublierModification() { Notifier(FEvenementModification, nullptr); }
  // Adds Indice to IndicesCalcules.
  void MarquerCalcule(int32_t Indice) { FIndicesCalcules->Ajouter(Indice); }
  // Takes Indice out of IndicesCalcules: the row's cell no longer holds its computed value.
  void OublierCalcul(int32_t Indice) {
    if (FIndicesCalcules) FIndicesCalcules->RetirerValeur(Indice);
  }

 private:
  std::string FNom;
  TCustomTable* FTable = nullptr;
  int32_t FNumero = 0;
  std::unique_ptr<TInfosAccesPourChamp> FInfosAccesPourChamp;
  std::unique_ptr<TArrayOfInteger> FIndicesCalcules;
  TypeEventId FEvenementModification = 0;
  bool FEnCalcul = false;
};

// The operations a champ of values of TypeValeur answers (found with Interroger; no identity of its
// own). Each runs the champ operation of the same name.
template <class TypeValeur>
class _CHAMP_INTERFACE_ : public virtual IInterface {
 public:
  virtual int32_t NombreValeurs() const = 0;
  virtual const TypeValeur& Valeur(int32_t Indice) const = 0;
  virtual void Put(int32_t Indice, const TypeValeur& Valeur) = 0;
  virtual void EcrireValeur(int32_t Indice, TCustomParametre& Parametre) const = 0;
  virtual void LireValeur(int32_t Indice, const TCustomParametre& Parametre) = 0;
  virtual void Assigner(const TCustomChamp& Source, TBase* BaseSource, TBase* BaseDestination,
                        TCustomTable* TableSource, TCustomTable* TableDestination) = 0;
  virtual void Vider() = 0;
  virtual int32_t Ajouter(const TypeValeur& Valeur) = 0;
  virtual void Retirer(int32_t Indice) = 0;
  virtual bool EstValeurParDefaut(int32_t Indice) const = 0;
  virtual int8_t ComparerValeur(const TypeValeur& Valeur, int32_t Indice, TypeParametreComparaison Parametre,
                                int32_t Parametre2) const = 0;
  virtual bool Rechercher(const TypeValeur& Valeur, int32_t& Indice, int32_t Depuis) const = 0;
  virtual bool RechercherArriere(const TypeValeur& Valeur, int32_t& Indice, int32_t Depuis) const = 0;

 protected:
  ~_CHAMP_INTERFACE_() = default;
};

// The champ of the element type that the element methods M know (containers/ArrayOf*.h), whose
// typed value class is P (containers/Parametres.h). Values live in a plain array of the element type,
// 1024 cells a page, dynamic: cell i holds the value of the article of index i.
template <class M, class P>
class _CHAMP_CLASS_ : public TCustomChamp, public _CHAMP_INTERFACE_<typename M::TypeElement> {
 public:
  using TypeValeur = typename M::TypeElement;
  using TypeMethodes = M;
  using TypeParametre = P;
  using TypeTableau = typename decltype(M::CreerTableau(1, false, false))::element_type;
  static constexpr int32_t ValeursParPage = 1024;

  // The champ's Create; Capacite and Reserve are not used by value champs. LibererElements: the
  // value array owns its elements (objects).
  _CHAMP_CLASS_(std::string Nom, TCustomTable* Table, int32_t& Capacite, int32_t Reserve, bool LibererElements)
      : TCustomChamp(std::move(Nom), Table), FValeurs(M::CreerTableau(ValeursParPage, true, LibererElements)) {
    (void)Capacite;
    (void)Reserve;
  }

  // The default value a new article receives: the element methods' ValeurParDefaut when they give
  // one (the null reference), else the zero value.
  static TypeValeur Defaut() {
    if constexpr (requires { M::ValeurParDefaut(); })
      return M::ValeurParDefaut();
    else
      return TypeValeur{};
  }

  // --- reading ------------------------------------------------------------------------------

  // The champ's value at Indice (an empty cell yields what the array keeps there: the zero value
  // for a cell never written). A computed champ answers the value cached by the champ that holds
  // the computation (ChampCalcul), computing and caching it first when needed; the default value
  // for a transient row without origin. The reference is valid until the champ changes.
  const TypeValeur& Valeur(int32_t Indice) const override {
    if (!EstCalcule()) return ValeurStockee(Indice);
    int32_t Ligne = MaxInt;
    auto* Porteur = dynamic_cast<_CHAMP_CLASS_*>(ChampCalcul(Indice, Ligne));
    if (!Porteur) return DefautPartage();
    if (!Porteur->DoitCalculer(Ligne)) return Porteur->ValeurStockee(Ligne);
    TypeValeur Resultat = Defaut();
    const bool Calcule = Porteur->CalculerChemin(Ligne, [&](std::unique_ptr<TListeArticles>& Articles, int32_t Fin) {
      Resultat = Porteur->ValeurFinChemin(Articles, Fin);
    });
    if (!Calcule) return DefautPartage();
    Porteur->StockerValeurCalculee(Resultat, Ligne);
    return Porteur->ValeurStockee(Ligne);
  }
  // The cell's content, never computed.
  const TypeValeur& ValeurStockee(int32_t Indice) const { return FValeurs->GetCellule(Indice); }
  // The value at the end of an access path: the Valeur of champ NumeroChamp of the first article
  // reached, at that article's row; the default value when no article was reached (or its table has
  // no such champ). Throws std::bad_cast when that champ holds another element type.
  virtual TypeValeur ValeurFinChemin(std::unique_ptr<TListeArticles>& Articles, int32_t NumeroChamp) const {
    int32_t Indice = MaxInt;
    const TCustomChamp* Fin = ChampFinChemin(Articles.get(), NumeroChamp, Indice);
    if (!Fin) return Defaut();
    return dynamic_cast<const _CHAMP_CLASS_&>(*Fin).Valeur(Indice);
  }

  int32_t NombreValeurs() const override { return FValeurs->GetNombreElements(); }
  bool EstNul(int32_t Indice) const override { return FValeurs->CelluleLibre(Indice); }
  int32_t PremierIndiceLibre() const override { return FValeurs->PremiereCelluleLibre(); }
  bool EstValeurParDefaut(int32_t Indice) const override { return ComparerValeur(Defaut(), Indice, 0, 0) == 0; }

  // The value array's compare of Valeur against cell Indice, with the two comparison parameters:
  // -1, 0 or 1, -2 for an empty cell. A computed champ computes the cell first.
  int8_t ComparerValeur(const TypeValeur& Valeur, int32_t Indice, TypeParametreComparaison Parametre,
                        int32_t Parametre2) const override {
    if (EstCalcule()) {
      // Valeur may be a cell that the computation moves.
      const TypeValeur Copie(Valeur);
      (void)this->Valeur(Indice);
      return ComparerStocke(Copie, Indice, Parametre, Parametre2);
    }
    return ComparerStocke(Valeur, Indice, Parametre, Parametre2);
  }
  int8_t ComparerStocke(const TypeValeur& Valeur, int32_t Indice, TypeParametreComparaison Parametre,
                        int32_t Parametre2) const {
    FValeurs->SetParametreComparaison(Parametre);
    FValeurs->SetParametreComparaison2(Parametre2);
    return FValeurs->ComparerElement(Valeur, Indice, true);
  }
  int8_t Comparer(const TCustomChamp& Autre, int32_t IndiceAutre, int32_t Indice, TypeParametreComparaison Parametre,
                  int32_t Parametre2) const override {
    const auto& Source = dynamic_cast<const _CHAMP_CLASS_&>(Autre);
    return ComparerValeur(Source.Valeur(IndiceAutre), Indice, Parametre, Parametre2);
  }

  // The first (resp. last) cell holding a value equal to Valeur from Depuis (MaxInt: from the
  // start, resp. the end); Indice is MaxInt when there is none. Cells are positions of the array:
  // they are the article indices while no empty cell lies below the last value.
  bool Rechercher(const TypeValeur& Valeur, int32_t& Indice, int32_t Depuis) const override {
    int32_t Position = -1;
    const bool Trouve = FValeurs->Rechercher(Valeur, Position, Depuis == MaxInt ? -1 : Depuis);
    Indice = Position < 0 ? MaxInt : Position;
    return Trouve;
  }
  bool RechercherArriere(const TypeValeur& Valeur, int32_t& Indice, int32_t Depuis) const override {
    int32_t Position = -1;
    const bool Trouve = FValeurs->RechercherArriere(Valeur, Position, Depuis == MaxInt ? -1 : Depuis);
    Indice = Position < 0 ? MaxInt : Position;
    return Trouve;
  }

  std::string Texte(int32_t Indice) const override {
    if constexpr (requires(const TypeValeur& V) { M::EnChaine(V); })
      return M::EnChaine(Valeur(Indice));
    else
      return std::string(M::NomType);
  }

  // --- writing ------------------------------------------------------------------------------

  // Stores Valeur in the cell, growing the array as needed; no event.
  void Put(int32_t Indice, const TypeValeur& Valeur) override { FValeurs->SetCellule(Valeur, Indice); }
  void Reinitialiser(int32_t Indice) override { FValeurs->SetCellule(Defaut(), Indice); }
  // A new article's computed value is yet to be computed, even on a reused row.
  void InitialiserPourNouvelArticle(int32_t Indice) override {
    Reinitialiser(Indice);
    OublierCalcul(Indice);
  }
  bool SupprimerValeur(int32_t Indice) override {
    OublierCalcul(Indice);
    const bool Occupee = !FValeurs->CelluleLibre(Indice);
    FValeurs->Retirer(Indice, true);
    PublierModification();
    return Occupee;
  }
  void CopierValeur(const TCustomChamp& Source, int32_t IndiceSource, int32_t Indice) override {
    const auto& Champ = dynamic_cast<const _CHAMP_CLASS_&>(Source);
    FValeurs->SetCellule(Champ.Valeur(IndiceSource), Indice);
    PublierModification();
  }
  // Stores a computed value and marks its index cached.
  void StockerValeurCalculee(const TypeValeur& Valeur, int32_t Indice) {
    FValeurs->SetCellule(Valeur, Indice);
    MarquerCalcule(Indice);
  }
  // Empties every cell (owned values released), capacity 0; no event.
  void Vider() override { FValeurs->Vider(); }
  // Stores Valeur in the first empty cell and answers its index; no event.
  int32_t Ajouter(const TypeValeur& Valeur) override { return FValeurs->Ajouter(Valeur); }
  // Empties the cell; no event.
  void Retirer(int32_t Indice) override { FValeurs->Retirer(Indice, true); }

  void EcrireValeur(int32_t Indice, TCustomParametre& Parametre) const override {
    dynamic_cast<P&>(Parametre).SetValeur(Valeur(Indice));
  }
  void LireValeur(int32_t Indice, const TCustomParametre& Parametre) override {
    Put(Indice, dynamic_cast<const P&>(Parametre).GetValeur());
  }

  // --- arrays of values ---------------------------------------------------------------------

  std::unique_ptr<TCustomArray> CreerTableauValeurs(int32_t Nombre) const override {
    std::unique_ptr<TypeTableau> Tableau = M::CreerTableau(TCustomArray::ElementsParPageParDefaut, true, false);
    Tableau->SetNombreTotalElements(Nombre);
    for (int32_t i = 0; i < Nombre; ++i) Tableau->Ajouter(Defaut());
    return Tableau;
  }
  void CopierDansTableau(int32_t Indice, TCustomArray& Tableau, int32_t Position) const override {
    auto& Valeurs = dynamic_cast<_CUSTOM_ARRAY_CLASS_<M>&>(Tableau);
    if (Position < Valeurs.GetNombreElements())
      Valeurs.SetCellule(Valeur(Indice), Valeurs.IndicePhysique(Position));
    else
      Valeurs.Ajouter(Valeur(Indice));
  }

  // The copy into a new table: the base part, then a new value array (32 a page, dynamic) assigned
  // from Source's with a TParametreAssignationChamp of the four arguments.
  void Assigner(const TCustomChamp& Source, TBase* BaseSource, TBase* BaseDestination, TCustomTable* TableSource,
                TCustomTable* TableDestination) override {
    const auto& Champ = dynamic_cast<const _CHAMP_CLASS_&>(Source);
    if (&Champ == this) return;
    TCustomChamp::Assigner(Source, BaseSource, BaseDestination, TableSource, TableDestination);
    std::unique_ptr<TypeTableau> Valeurs = M::CreerTableau(TCustomArray::ElementsParPageParDefaut, true, false);
    const auto Parametre =
        std::make_unique<TParametreAssignationChamp>(BaseSource, BaseDestination, TableSource, TableDestination);
    Valeurs->Assigner(*Champ.FValeurs, Parametre.get());
    FValeurs = std::move(Valeurs);
  }

  // --- traces -------------------------------------------------------------------------------

  // The trace of the value array.
  std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const override {
    if (!GetTracable()) return {};
    return FValeurs->Tracer(Complet, Traceur);
  }

  // The value array, for the table's own walks; the champ keeps it.
  const TypeTableau& Valeurs() const { return *FValeurs; }

 protected:
  // The default value, kept for the answers given by reference.
  static const TypeValeur& DefautPartage() {
    static const TypeValeur Valeur = Defaut();
    return Valeur;
  }

  // The zero state of the class factory: an empty value array, to be replaced by Assigner.
  _CHAMP_CLASS_() : FValeurs(M::CreerTableau(ValeursParPage, true, false)) {}

  TypeTableau& ValeursModifiables() { return *FValeurs; }
  // Replaces the value array (an empty one of another ownership, for instance).
  void RemplacerValeurs(std::unique_ptr<TypeTableau> Valeurs) { FValeurs = std::move(Valeurs); }

 private:
  std::unique_ptr<TypeTableau> FValeurs;
};

// Announces "Finalisation du module CustomChamp." and frees the champ-class registry.
void FinaliserUniteCustomChamp();
