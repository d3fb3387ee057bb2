// Bases: named sets of tables.
//
// A base holds at most one table per article class, all registered in the referential (objectdb/
// Referentiel.h) under the base; the base keeps no list of its own: every question about its tables
// goes through the referential. A table made with a base belongs to that base (AdopterTable takes
// it): the base frees its tables when it is freed.
//
// Saved form (ISerialisable): Nom (EcrireChaine), then Indicateur (EcrireBooleen); the tables are not
// saved. The class is registered by class name, so a base can be recreated from its name.
// Every trace is empty while the base's Tracable flag is off.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "objectdb/EcritureXML.h"
#include "objectdb/TypeDBNoyau.h"
#include "runtime/Serialisation.h"
#include "runtime/Tracable.h"
#include "runtime/Visiteurs.h"

class TCustomTable;
class TTable;

class TBase : public TObjetInterfacable,
              public ISerialisable,
              public _TDELEGUE_TRACABLE_<TBase>,
              public virtual IEcritureXML {
  KY_CLASSE(TBase, TObjetInterfacable)
 public:
  // The factory's: no name, Indicateur False, EI_Valide.
  TBase() = default;
  // Slot 5: Etat EI_Valide, Nom, Indicateur.
  TBase(std::string Nom, bool Indicateur);
  // Etat EI_Detruite; every table of the base is unregistered and freed.
  ~TBase() override;

  // Slot 0: the class of the tables CreerTable makes: TTable; a descendant answers its own table
  // class (TTable or a descendant).
  virtual const TClasse* ClasseTable(const TClasse& ClasseArticle) const;
  // Slot 1: nothing.
  virtual void OperationSansNom();
  // Slot 2: a new table of ClasseArticle in this base, of class ClasseTable(ClasseArticle), with its
  // primary index and capacity 1024; the base owns it. std::logic_error for a table class that is
  // not a TTable.
  virtual TTable* CreerTable(const TClasse& ClasseArticle);
  // Slots 3, 4: the saved form above. Lire throws EErreurLectureFlux on a short stream.
  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override;
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override;
  // Slot 6: Nom and Indicateur from Source; unless SansTables, every table of this base is freed
  // and each table of Source copied into it (TReferentiel::CopierBase). A table class that cannot be
  // made by class throws std::logic_error before anything changes.
  virtual void Assigner(const TBase& Source, bool SansTables);
  // Slot 7: each table of the base creates its default articles (TCreerArticlesParDefaut).
  virtual void CreerArticlesParDefaut();
  // Slots 8, 9: empty.
  std::string TracerProprietes(TCustomTraceur* Traceur) const override;
  std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const override;
  // Slot 10: empty while not traceable; Complet: each table of the base traces itself to Traceur
  // (TTracerInstance) and the answer stays empty; otherwise Decrire.
  std::string Tracer(bool Complet, TCustomTraceur* Traceur) const override;
  // Slot 11: "<class name> contenant <n> tables(s)".
  std::string Decrire() const override;

  // The tables of the class and its descendants in the base; the list does not own them.
  std::unique_ptr<TListeObjetsInterfacable> TablesDeClasse(const TClasse& ClasseArticle) const;
  // The table when exactly one table of the class or its descendants is in the base; else null.
  TCustomTable* TableDeClasse(const TClasse& ClasseArticle) const;
  int32_t NombreTables() const;
  // MX_Schema and MX_Donnees: an element "base" with "classe" (the base's class name) in which each
  // table of the base writes itself in that mode (TSaveTableToXMLNode). MX_Referentiel: the
  // referential's export of the nodes that hold the base, written into Noeud, which is Element. Any
  // other mode writes nothing (a null Element). Defined with the export (objectdb/ExportXML.cpp).
  void EcrireXML(pugi::xml_node Noeud, uint8_t Mode, pugi::xml_node& Element) override;
  // Traitement on each table of the base until one answers other than 0.
  int32_t Traiter(TCustomTraiterInstance& Traitement) const;
  // Takes a table made with this base; std::logic_error, the table freed, for a table of another base.
  TCustomTable* AdopterTable(std::unique_ptr<TCustomTable> Table);

  const std::string& Nom() const { return FNom; }
  bool Indicateur() const { return FIndicateur; }
  TypeEtatInstance Etat() const { return FEtat; }

 private:
  TypeEtatInstance FEtat = EI_Valide;
  bool FIndicateur = false;
  std::string FNom;
};

// The visitor of CreerArticlesParDefaut: the visited stored table's CreerArticlesParDefaut; 0.
class TCreerArticlesParDefaut : public TCustomTraiterInstance {
  KY_CLASSE(TCreerArticlesParDefaut, TCustomTraiterInstance)
 public:
  int32_t Traiter(TObjetInterfacable* Instance) override;
};

void InitialiserUniteBase();
