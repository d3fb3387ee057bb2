/*
 * Builds the XML document by handing each object a node to which it appends its own element.
 * ExporterXML checks the root name, creates the document and passes its root to
 * TReferentiel::EcrireXML, which writes the requested sections in a fixed order: referential,
 * schema, data. For the last two, one visitor first gathers the bases and the tables outside them;
 * two others carry a target node and a mode down to the tables of a base and the articles of a
 * table. Nodes are light handles into the one document, which lives until it has been serialised
 * to a string.
 */
#include "objectdb/ExportXML.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "objectdb/Article.h"
#include "objectdb/Base.h"
#include "objectdb/CustomChamp.h"
#include "objectdb/CustomTable.h"
#include "objectdb/Index.h"
#include "objectdb/ListeArticles.h"
#include "objectdb/Referentiel.h"
#include "objectdb/Table.h"
#include "objectdb/TableDeTransitoires.h"
#include "platform/FluxFichier.h"

namespace {

// The texts of the uniqueness rules.
const char* TexteUnicite(TypeRegleUniciteIndex Regle) {
  switch (Regle) {
    case ruiCleUnique:
      return "unique";
    case ruiCleUniqueSiNonNulle:
      return "saufzero";
    default:
      return "sans";
  }
}

// Appends an element "classe"-named after Classe: the shape of tables, bases and nodes.
pugi::xml_node ElementDeClasse(pugi::xml_node Noeud, const char* Nom, const TClasse& Classe) {
  pugi::xml_node Element = Noeud.append_child(Nom);
  AjouterAttributXML(Element, "classe", Classe.Nom());
  return Element;
}

// A name the root element may take: ASCII, so that the caller's bytes need no conversion.
bool NomRacineValide(std::string_view Nom) {
  // front() needs a character, so the empty name is refused first. The first character is held to
  // a narrower set than the rest: "a-1" passes, "1a" and "-a" do not.
  if (Nom.empty()) return false;
  const auto Lettre = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!Lettre(Nom.front())) return false;
  return std::all_of(Nom.begin(), Nom.end(),
                     [&](char c) { return Lettre(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; });
}

// Collects what pugixml writes.
class TEcrivainChaine : public pugi::xml_writer {
 public:
  // pugixml delivers its output in successive pieces, so each one is appended to what came before.
  void write(const void* Donnees, size_t Taille) override { Texte.append(static_cast<const char*>(Donnees), Taille); }
  std::string Texte;
};

}  // namespace

// --- the objects' elements ---------------------------------------------------------------------------

void TCustomChamp::EcrireXML(pugi::xml_node Noeud, uint8_t Mode, pugi::xml_node& Element) {
  Element = Noeud.append_child("champ");
  AjouterAttributXML(Element, "nom", Nom());
  // The type is dropped in data mode, where this element is repeated for the champs of each
  // article.
  if (Mode != MX_Donnees) AjouterAttributXML(Element, "type", NomType());
}

void TCustomTable::EcrireXML(pugi::xml_node Noeud, uint8_t, pugi::xml_node& Element) {
  Element = ElementDeClasse(Noeud, "table", ClasseArticle());
}

void TTable::EcrireXML(pugi::xml_node Noeud, uint8_t Mode, pugi::xml_node& Element) {
  TCustomTable::EcrireXML(Noeud, Mode, Element);
  if (Mode == MX_Schema) {
    // The loop starts at 1, so index 0 is not written: with FNombreIndexStructure at 3, indexes 1
    // and 2 appear. A null index is skipped.
    for (int32_t i = 1; i < FNombreIndexStructure; ++i) {
      pugi::xml_node ElementIndex;
      if (TIndex* Index = this->Index(i)) Index->EcrireXML(Element, Mode, ElementIndex);
    }
  } else if (Mode == MX_Donnees) {
    // The visitor keeps Element, so the articles land inside this table's element.
    TSaveArticleToXMLNode Sauvegarde(Element, Mode);
    Traiter(0, Sauvegarde);
  }
}

void TIndex::EcrireXML(pugi::xml_node Noeud, uint8_t Mode, pugi::xml_node& Element) {
  // Reset before the mode is tested, so that a caller reusing its handle does not keep an earlier
  // element when nothing is written.
  Element = pugi::xml_node();
  if (Mode != MX_Schema) return;
  Element = Noeud.append_child("index");
  AjouterAttributXML(Element, "nom", FNom);
  Element.append_attribute("unicite").set_value(TexteUnicite(FRegleUnicite));
  for (const TypePartieCle& Partie : FPartiesCle) {
    pugi::xml_node ElementChamp;
    // The champ creates the element and fills ElementChamp; the key's own attributes can only be
    // added after this call.
    Partie.Champ->EcrireXML(Element, Mode, ElementChamp);
    ElementChamp.append_attribute("sens").set_value(Partie.Decroissant ? "decroissant" : "croissant");
    ElementChamp.append_attribute("mode").set_value(Partie.Mode);
  }
}

void TArticle::EcrireXML(pugi::xml_node Noeud, uint8_t Mode, pugi::xml_node& Element) {
  Element = Noeud.append_child("article");
  // MaxInt marks an article without a row. Testing it here also keeps the + 1 below from
  // overflowing.
  const bool AvecLigne = EstValide() && FIndiceArticle != MaxInt;
  int32_t Numero = MaxInt;
  if (AvecLigne) {
    auto* Transitoires = FModeArticle == MA_Transitoire ? dynamic_cast<TTableDeTransitoires*>(FTable) : nullptr;
    // Indices count from 0 and numbers from 1: index 4 gives numero 5. A transient article held in
    // a TTableDeTransitoires takes the number its table gives as the origin instead; in another
    // kind of table it falls back to index + 1.
    Numero = Transitoires ? Transitoires->NumeroOrigine(FIndiceArticle) : FIndiceArticle + 1;
  }
  Element.append_attribute("numero").set_value(Numero);
  // An article without a row still leaves an element, with MaxInt as its numero and no champs.
  if (!AvecLigne) return;
  for (int32_t i = 0; i < FTable->NombreChamps(); ++i) {
    TCustomChamp* Champ = FTable->Champ(i);
    pugi::xml_node ElementChamp;
    Champ->EcrireXML(Element, Mode, ElementChamp);
    ElementChamp.text().set(TexteXML(Champ->Texte(FIndiceArticle)).c_str());
  }
}

void TBase::EcrireXML(pugi::xml_node Noeud, uint8_t Mode, pugi::xml_node& Element) {
  if (Mode == MX_Referentiel) {
    // No endless recursion: the set holds MX_Referentiel alone, so TReferentiel::EcrireXML returns
    // before it reaches the bases.
    TReferentiel::EcrireXML(Noeud, {MX_Referentiel}, this);
    Element = Noeud;
  } else if (Mode == MX_Schema || Mode == MX_Donnees) {
    Element = ElementDeClasse(Noeud, "base", Classe());
    TSaveTableToXMLNode Sauvegarde(Element, Mode);
    Traiter(Sauvegarde);
  } else {
    Element = pugi::xml_node();
  }
}

void TNoeudReferentiel::EcrireNoeudXML(pugi::xml_node Element, TBase* Base) const {
  // Returning before the children are visited drops the whole subtree of a node that has no entry
  // for Base. A null Base keeps every node.
  if (Base && !EntreeDeBase(Base)) return;
  pugi::xml_node Noeud = ElementDeClasse(Element, "noeud", ClasseNoeud());
  const TListeChampsPublies& Champs = ListeChampsPropres();
  for (int32_t i = 0; i < Champs.GetNombreElements(); ++i) {
    const TChampPublie* Champ = Champs.ChampPublie(i);
    if (!Champ) continue;
    pugi::xml_node ElementChamp = Noeud.append_child("champ");
    AjouterAttributXML(ElementChamp, "nom", Champ->Libelle());
    AjouterAttributXML(ElementChamp, "type", Champ->NomDuType());
  }
  // Children are written inside their parent's element, so the nesting of the "noeud" elements
  // reproduces the tree.
  for (int32_t i = 0; i < NombreEnfants(); ++i) EnfantNoeud(i)->EcrireNoeudXML(Noeud, Base);
}

void TReferentiel::EcrireXML(pugi::xml_node Noeud, TypeOptionsXML Options, TBase* Base) {
  // Without a manager, neither the root is asked for nor any table visited. The sections requested
  // are still appended, but empty.
  const bool Existe = TReferentielManager::Existe();
  if (Options.Contient(MX_Referentiel)) {
    pugi::xml_node Referentiel = Noeud.append_child("referentiel");
    if (Existe) TReferentielManager::Racine()->EcrireNoeudXML(Referentiel, Base);
  }
  if (!Options.Contient(MX_Schema) && !Options.Contient(MX_Donnees)) return;
  TGetListesBasesEtTables Listes;
  // Fills the lists once for both sections below, so schema and data describe the same tables and
  // bases.
  if (Existe) Traiter(Listes, Base);
  pugi::xml_node Element;
  if (Options.Contient(MX_Schema)) {
    pugi::xml_node Schema = Noeud.append_child("schema");
    // One schema per class: the first table of each article class, the first base of each base class.
    for (const TClasse* Classe : Listes.ClassesTablesSansBase()) {
      // The search cannot fail, because the visitor records a class only along with a table of
      // that class. With tables A1 and A2 of one class and B1 of another, the schema gets A1 and
      // B1, while the data gets all three.
      const auto Table = std::find_if(Listes.TablesSansBase().begin(), Listes.TablesSansBase().end(),
                                      [&](TCustomTable* T) { return &T->ClasseArticle() == Classe; });
      (*Table)->EcrireXML(Schema, MX_Schema, Element);
    }
    for (const TClasse* Classe : Listes.ClassesBases()) {
      const auto Premiere = std::find_if(Listes.Bases().begin(), Listes.Bases().end(),
                                         [&](TBase* B) { return &B->Classe() == Classe; });
      (*Premiere)->EcrireXML(Schema, MX_Schema, Element);
    }
  }
  if (Options.Contient(MX_Donnees)) {
    pugi::xml_node Donnees = Noeud.append_child("data");
    for (TCustomTable* Table : Listes.TablesSansBase()) Table->EcrireXML(Donnees, MX_Donnees, Element);
    for (TBase* Chacune : Listes.Bases()) Chacune->EcrireXML(Donnees, MX_Donnees, Element);
  }
}

// --- visitors ------------------------------------------------------------------------------------------

int32_t TSaveTableToXMLNode::Traiter(TObjetInterfacable* Instance) {
  // An instance that does not answer the interface is passed over, and the walk goes on.
  if (auto* Table = Interroger<IEcritureXML>(Instance)) {
    pugi::xml_node Element;
    Table->EcrireXML(FElement, FMode, Element);
  }
  return 0;
}

// Defined here, where TArticle is a complete type: the unique_ptr member needs that to delete it.
TSaveArticleToXMLNode::~TSaveArticleToXMLNode() = default;

uint8_t TSaveArticleToXMLNode::Traiter(TListeArticles&) {
  TCustomTable* Table = Reference().Table;
  if (!Table) return 0;
  // For rows 1, 2 and 3 of one table, Creer runs once and AttacherA twice. A change of table makes
  // a new object, since the article's class comes from its table.
  if (FArticle && FArticle->Table() == Table)
    FArticle->AttacherA(Table, Numero(), false);
  else
    FArticle = TArticle::Creer(Table->ClasseArticle(), Table, MA_Reference, Numero());
  pugi::xml_node Element;
  FArticle->EcrireXML(FElement, FMode, Element);
  return 0;
}

int32_t TGetListesBasesEtTables::Traiter(TObjetInterfacable* Instance) {
  auto* Table = dynamic_cast<TCustomTable*>(Instance);
  if (!Table || Table->EstTransitoire()) return 0;
  const auto Ajouter = [](auto& Liste, auto Element) {
    if (std::find(Liste.begin(), Liste.end(), Element) == Liste.end()) Liste.push_back(Element);
  };
  // A table goes either through its base or on its own, never both, so its articles are not
  // exported twice. Bases are found only through their tables: one whose tables are all transient,
  // or that has none, is absent from schema and data.
  if (TBase* Base = Table->Base()) {
    Ajouter(FBases, Base);
    Ajouter(FClassesBases, &Base->Classe());
  } else {
    Ajouter(FTablesSansBase, Table);
    Ajouter(FClassesTablesSansBase, &Table->ClasseArticle());
  }
  return 0;
}

// --- the document --------------------------------------------------------------------------------------

std::string ExporterXML(std::string_view NomRacine, TypeOptionsXML Options, TBase* Base) {
  // Checked before anything is built, as the name goes into the markup unescaped.
  if (!NomRacineValide(NomRacine))
    throw std::invalid_argument("ExporterXML : nom d'\xE9l\xE9ment racine invalide : " + std::string(NomRacine));
  pugi::xml_document Document;
  pugi::xml_node Declaration = Document.append_child(pugi::node_declaration);
  Declaration.append_attribute("version").set_value("1.0");
  Declaration.append_attribute("encoding").set_value("UTF-8");
  pugi::xml_node Racine = Document.append_child(std::string(NomRacine).c_str());
  TReferentiel::EcrireXML(Racine, Options, Base);
  TEcrivainChaine Ecrivain;
  // The encoding must match the one declared above. As the document already holds a declaration
  // node, pugixml adds none of its own.
  Document.save(Ecrivain, "  ", pugi::format_indent, pugi::encoding_utf8);
  // Texte is a member, not a local variable, so without the move the return would copy the whole
  // document.
  return std::move(Ecrivain.Texte);
}

bool ExporterXMLDansFichier(const std::string& Chemin, std::string_view NomRacine, TypeOptionsXML Options,
                            TBase* Base, std::string& Motif) {
  // The document is complete before the file is touched. An invalid root name or a failed
  // conversion therefore leaves as an exception, not as false with a Motif.
  return plateforme::RemplacerFichier(Chemin, ExporterXML(NomRacine, Options, Base), 0644, Motif);
}
