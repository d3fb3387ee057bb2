// Writing the object database as XML: the interface its objects answer, and the edge of its texts.
//
// Champs, tables, indexes, articles and bases write themselves as an element appended at the end of
// the node they are given (IEcritureXML), nothing else: the document, its root and its file belong to
// the export (objectdb/ExportXML.h). The modes say what is written: the referential, the schema, the
// data.
//
// Texts are Windows-1252 bytes everywhere in the system and XML carries Unicode, so every attribute
// value and element text goes through TexteXML here: the run time's code-page conversion to UTF-8,
// pugixml then escaping what markup would misread ("<", "&", quotes). A character that XML 1.0 cannot
// carry at all, even as a character reference (a control other than tab, line feed and carriage
// return), would make the whole document unreadable to every reader: it is written as U+FFFD, the
// replacement character, and the rest of the text is kept. A carriage return in an element's text
// is written as is, so a reader's end-of-line handling gives it back as a line feed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "runtime/Ensembles.h"
#include "runtime/Objet.h"

// The modes of EcrireXML, which are also the options of the export.
enum TypeModeXML : uint8_t {
  MX_Referentiel = 0,  // the tree of article classes and their champs
  MX_Schema = 1,       // tables and their indexes
  MX_Donnees = 2,      // articles and the texts of their champs
};
// What an export holds: a set of modes.
using TypeOptionsXML = TypeEnsembleOptions<TypeModeXML>;

// The XML-writing interface.
class IEcritureXML : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{1B27371E-5703-4E17-93EA-891D3BC3D737}");

  // Appends the object's element at the end of Noeud as Mode asks, and answers it in Element (the
  // node given when the object writes into it directly; a null node when the mode writes nothing).
  virtual void EcrireXML(pugi::xml_node Noeud, uint8_t Mode, pugi::xml_node& Element) = 0;

 protected:
  ~IEcritureXML() = default;
};

// Texte, Windows-1252 bytes, as UTF-8 that XML 1.0 accepts: every control but tab, line feed and
// carriage return becomes U+FFFD. Raises the run time's conversion error when the code page cannot
// be had (see runtime/ChaineUnicode.h).
std::string TexteXML(std::string_view Texte);
// Adds the attribute Nom to Element with the value Texte (Windows-1252) through TexteXML.
void AjouterAttributXML(pugi::xml_node Element, const char* Nom, std::string_view Texte);

// Registers the interface's identity.
void InitialiserUniteEcritureXML();
