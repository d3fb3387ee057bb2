// The XML export of the object database: one document holding the referential (the tree of article
// classes and their champs), the schema (each class's tables and indexes, once) and the data (every
// stored article with the texts of its champs).
//
// No other subsystem reads the document: it is an external interface and a debugging aid, so what
// matters is that any XML reader accepts it. Hence UTF-8 with its declaration, texts converted and
// cleaned at the edge (objectdb/EcritureXML.h), and a file that is replaced whole or not at all.
//
// This unit also holds the EcrireXML of every class that answers IEcritureXML (champs, tables,
// indexes, articles, bases and the referential), so that the XML library is used in these two units
// only and the classes' own units keep to their data.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "objectdb/EcritureXML.h"
#include "objectdb/TraiterArticle.h"
#include "runtime/Visiteurs.h"

class TArticle;
class TBase;
class TCustomTable;

// The document of the export of Base (null: every table of the referential) for Options: the XML
// declaration (version 1.0, UTF-8), then the root element NomRacine holding what
// TReferentiel::EcrireXML writes. NomRacine must be an XML name of ASCII letters, digits, "_", "-"
// and "." that starts with a letter or "_": std::invalid_argument otherwise.
std::string ExporterXML(std::string_view NomRacine, TypeOptionsXML Options, TBase* Base);
// The same document written to Chemin through a temporary file renamed over it, so that a reader or
// a crash meets the old file or the whole new one. False, with the path and the system's reason in
// Motif and any old file untouched, when the file cannot be written; the folder must exist.
bool ExporterXMLDansFichier(const std::string& Chemin, std::string_view NomRacine, TypeOptionsXML Options,
                            TBase* Base, std::string& Motif);

// Each visited table writes itself into Element in Mode; 0.
class TSaveTableToXMLNode : public TCustomTraiterInstance {
  KY_CLASSE_FABRIQUE(TSaveTableToXMLNode, TCustomTraiterInstance, nullptr)
 public:
  TSaveTableToXMLNode(pugi::xml_node Element, uint8_t Mode) : FElement(Element), FMode(Mode) {}
  int32_t Traiter(TObjetInterfacable* Instance) override;

 private:
  pugi::xml_node FElement;
  uint8_t FMode;
};

// Each article of the walk writes itself into Element in Mode, as what is stored: through one article
// object of the table's class designating each row in turn, not a working copy, and without leaving
// an object per row in the table's cache; 0.
class TSaveArticleToXMLNode : public TCustomTraiterArticle {
  KY_CLASSE_FABRIQUE(TSaveArticleToXMLNode, TCustomTraiterArticle, nullptr)
 public:
  TSaveArticleToXMLNode(pugi::xml_node Element, uint8_t Mode) : FElement(Element), FMode(Mode) {}
  ~TSaveArticleToXMLNode() override;
  uint8_t Traiter(TListeArticles& Liste) override;

 private:
  pugi::xml_node FElement;
  uint8_t FMode;
  std::unique_ptr<TArticle> FArticle;
};

// Gathers, from the tables it visits, the distinct bases (in the order met) with the distinct classes
// of those bases, and the distinct stored tables outside any base with their distinct article
// classes. Transient tables are left out; 0.
class TGetListesBasesEtTables : public TCustomTraiterInstance {
  KY_CLASSE_FABRIQUE(TGetListesBasesEtTables, TCustomTraiterInstance, nullptr)
 public:
  int32_t Traiter(TObjetInterfacable* Instance) override;

  const std::vector<TBase*>& Bases() const { return FBases; }
  const std::vector<const TClasse*>& ClassesBases() const { return FClassesBases; }
  const std::vector<TCustomTable*>& TablesSansBase() const { return FTablesSansBase; }
  const std::vector<const TClasse*>& ClassesTablesSansBase() const { return FClassesTablesSansBase; }

 private:
  std::vector<TBase*> FBases;
  std::vector<const TClasse*> FClassesBases;
  std::vector<TCustomTable*> FTablesSansBase;
  std::vector<const TClasse*> FClassesTablesSansBase;
};
