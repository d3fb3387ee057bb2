// The XML export of the object database: the referential, the schema and the data of two bases, the
// elements each object writes, the texts at the XML edge and the file replaced whole.
#include "objectdb/ExportXML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ClassesEssai.h"
#include "objectdb/ChampReference.h"
#include "objectdb/Table.h"
#include "tests/platform/DossierTemporaire.h"

namespace essai {
namespace {

const TClasse& ClasseVille();

// Nom (string).
class TVille : public TArticle {
  KY_CLASSE(TVille, TArticle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {{"Nom", "string", tkLString, nullptr, 0}};
};
// Nom (string), Age (Integer), Ville (a TVille).
class TPersonne : public TArticle {
  KY_CLASSE(TPersonne, TArticle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Nom", "string", tkLString, nullptr, 0},
      {"Age", "Integer", tkInteger, nullptr, 1},
      {"Ville", "TVille", tkClass, &ClasseVille, 2},
  };
};
const TClasse& ClasseVille() { return ClasseDe<TVille>(); }

// The table of TPersonne: its constructor adds a unique index on Nom ascending and Age descending
// (compare mode 3).
class TTablePersonnes : public TTable {
  KY_CLASSE(TTablePersonnes, TTable)
 public:
  void CreerIndexSupplementaires() override {
    const TypeDescriptionPartieCle Cle[] = {{0, false, 0}, {1, true, 3}};
    AjouterIndex("ParNomEtAge", Cle, ruiCleUnique);
  }
};

// A base whose TPersonne table is a TTablePersonnes.
class TBaseEssaiXML : public TBase {
  KY_CLASSE(TBaseEssaiXML, TBase)
 public:
  using TBase::TBase;
  const TClasse* ClasseTable(const TClasse& ClasseArticle) const override {
    return &ClasseArticle == &ClasseDe<TPersonne>() ? &ClasseDe<TTablePersonnes>() : TBase::ClasseTable(ClasseArticle);
  }
};

// The attribute Attribut of each node (null: its text), in document order.
std::vector<std::string> Valeurs(const pugi::xpath_node_set& Noeuds, const char* Attribut) {
  std::vector<std::string> R;
  for (const pugi::xpath_node& N : Noeuds)
    R.emplace_back(Attribut ? N.node().attribute(Attribut).value() : N.node().text().get());
  return R;
}

// Two bases of one class, as a base class makes them, with the same tables: B1 holds Villes1 (Paris,
// Lyon) and Personnes (with its index), B2 holds Villes2 (Nice) and an empty table of TPersonne. B3,
// a plain TBase, holds only Villes3 (Rome). Real reference champs.
class ExportXML : public ObjectDB {
 protected:
  static void SetUpTestSuite() {
    ObjectDB::SetUpTestSuite();
    EnregistrerClasseArticle<TVille>();
    EnregistrerClasseArticle<TPersonne>();
  }
  void SetUp() override {
    ObjectDB::SetUp();
    TCustomTable::DefinirCreationChampReference(&CreerChampReference);
    B1 = std::make_unique<TBaseEssaiXML>("B1", false);
    B2 = std::make_unique<TBaseEssaiXML>("B2", false);
    Villes1 = B1->CreerTable(ClasseDe<TVille>());
    Personnes = B1->CreerTable(ClasseDe<TPersonne>());
    Villes2 = B2->CreerTable(ClasseDe<TVille>());
    B2->CreerTable(ClasseDe<TPersonne>());
    B3 = std::make_unique<TBase>("B3", false);
    Villes3 = B3->CreerTable(ClasseDe<TVille>());
    Ville(*Villes1, "Paris");
    Ville(*Villes1, "Lyon");
    Ville(*Villes2, "Nice");
    Ville(*Villes3, "Rome");
  }
  void TearDown() override {
    B3.reset();
    B2.reset();
    B1.reset();
    TGestionnaireTablesTransitoires::Finaliser();
    TReferentielManager::Finaliser();
    ObjectDB::TearDown();
  }

  // A new stored article of Table made from a working copy whose champ 0 is Nom; its number.
  static int32_t Nouveau(TTable& Table, const std::string& Nom, int32_t Age = 0) {
    TArticle* Copie = TArticle::CreerTransitoire(Table.ClasseArticle(), nullptr, MaxInt);
    Copie->SetString(0, Nom);
    if (Table.NombreChamps() > 1) Copie->SetInteger(1, Age);
    const int32_t Numero = Table.CreerArticleDepuis(*Copie);
    EXPECT_NE(Numero, MaxInt);
    Copie->LibererTransitoire();
    return Numero;
  }
  static int32_t Ville(TTable& Villes, const std::string& Nom) { return Nouveau(Villes, Nom); }
  // A person living in the city of number NumeroVille of Villes1 (MaxInt: nowhere).
  int32_t Personne(const std::string& Nom, int32_t Age, int32_t NumeroVille) {
    const int32_t Numero = Nouveau(*Personnes, Nom, Age);
    if (NumeroVille != MaxInt)
      dynamic_cast<TChampReference&>(*Personnes->Champ(2)).AffecterReference(NumeroVille - 1, Villes1, Numero - 1);
    return Numero;
  }

  // The export parsed back.
  static pugi::xml_document Relire(const std::string& Texte) {
    pugi::xml_document Document;
    const pugi::xml_parse_result Resultat = Document.load_string(Texte.c_str());
    EXPECT_TRUE(Resultat) << Resultat.description() << "\n" << Texte;
    return Document;
  }

  std::unique_ptr<TBaseEssaiXML> B1;
  std::unique_ptr<TBaseEssaiXML> B2;
  std::unique_ptr<TBase> B3;
  TTable* Villes1 = nullptr;
  TTable* Personnes = nullptr;
  TTable* Villes2 = nullptr;
  TTable* Villes3 = nullptr;
};

TEST_F(ExportXML, ReferentielDesNoeudsQuiTiennentLaBase) {
  // B3 holds TVille only: TPersonne's node is left out.
  pugi::xml_document Doc3 = Relire(ExporterXML("export", {MX_Referentiel}, B3.get()));
  EXPECT_EQ(Valeurs(Doc3.select_nodes("/export/referentiel//noeud"), "classe"),
            (std::vector<std::string>{"TArticle", "TVille"}));
  EXPECT_EQ(Doc3.select_nodes("/export/*").size(), 1u);
  // B1: the designated class's node comes first; each node lists its own champs with their types.
  pugi::xml_document Doc1 = Relire(ExporterXML("export", {MX_Referentiel}, B1.get()));
  EXPECT_EQ(Valeurs(Doc1.select_nodes("/export/referentiel/noeud/noeud"), "classe"),
            (std::vector<std::string>{"TVille", "TPersonne"}));
  const auto Champs = Doc1.select_nodes("//noeud[@classe='TPersonne']/champ");
  EXPECT_EQ(Valeurs(Champs, "nom"), (std::vector<std::string>{"Nom", "Age", "Ville"}));
  EXPECT_EQ(Valeurs(Champs, "type"), (std::vector<std::string>{"STRING", "INTEGER", "TVILLE"}));
  EXPECT_TRUE(Doc1.select_nodes("/export/referentiel/noeud/champ").empty());
  // The base's own mode 0 writes the same into the node it is given, which it answers.
  pugi::xml_document Doc;
  pugi::xml_node Racine = Doc.append_child("export");
  pugi::xml_node Element;
  B3->EcrireXML(Racine, MX_Referentiel, Element);
  EXPECT_EQ(Element, Racine);
  EXPECT_EQ(Doc.select_nodes("//noeud").size(), 2u);
}

TEST_F(ExportXML, SchemaUneFoisParClasse) {
  // Two tables outside any base, each of its own class, a working copy (its transient table is not
  // written) and an index added after the constructor (not part of the schema).
  TTable Libre(ClasseDe<TArticleAutre>(), nullptr);
  TTable Libre2(ClasseDe<TArticleEssai>(), nullptr);
  TArticle::CreerTransitoire(ClasseDe<TVille>(), Villes1, 1);
  const TypeDescriptionPartieCle ParAge[] = {{1, false, 0}};
  ASSERT_NE(Personnes->AjouterIndex("Tardif", ParAge, ruiSansRegle), MaxInt);

  pugi::xml_document Doc = Relire(ExporterXML("export", {MX_Schema}, nullptr));
  // The tables outside any base first, then one base per class (in the order the bases are met).
  std::vector<std::string> Classes = Valeurs(Doc.select_nodes("/export/schema/*"), "classe");
  ASSERT_EQ(Classes.size(), 4u);
  std::sort(Classes.begin(), Classes.begin() + 2);
  std::sort(Classes.begin() + 2, Classes.end());
  EXPECT_EQ(Classes, (std::vector<std::string>{"TArticleAutre", "TArticleEssai", "TBase", "TBaseEssaiXML"}));
  EXPECT_EQ(Doc.select_nodes("/export/schema/table").size(), 2u);
  EXPECT_EQ(Valeurs(Doc.select_nodes("/export/schema/base[@classe='TBaseEssaiXML']/table"), "classe"),
            (std::vector<std::string>{"TVille", "TPersonne"}));
  EXPECT_EQ(Valeurs(Doc.select_nodes("/export/schema/base[@classe='TBase']/table"), "classe"),
            (std::vector<std::string>{"TVille"}));
  const auto Index = Doc.select_nodes("//index");
  ASSERT_EQ(Index.size(), 1u);
  EXPECT_STREQ(Index[0].node().attribute("nom").value(), "ParNomEtAge");
  EXPECT_STREQ(Index[0].node().attribute("unicite").value(), "unique");
  EXPECT_STREQ(Index[0].parent().attribute("classe").value(), "TPersonne");
  const auto Cle = Doc.select_nodes("//index/champ");
  EXPECT_EQ(Valeurs(Cle, "nom"), (std::vector<std::string>{"Nom", "Age"}));
  EXPECT_EQ(Valeurs(Cle, "type"), (std::vector<std::string>{"STRING", "INTEGER"}));
  EXPECT_EQ(Valeurs(Cle, "sens"), (std::vector<std::string>{"croissant", "decroissant"}));
  EXPECT_EQ(Valeurs(Cle, "mode"), (std::vector<std::string>{"0", "3"}));
  EXPECT_TRUE(Doc.select_nodes("//article").empty());
}

TEST_F(ExportXML, DonneesDansLOrdreDeLIndex) {
  Personne("Alice", 30, 2);
  Personne("Bruno", 41, 1);
  Personne("Chloe", 25, MaxInt);
  // Alice's row is freed and taken again by Denis: index 0 puts Denis first.
  ASSERT_TRUE(Personnes->SupprimerIndice(1));
  Personne("Denis", 52, 1);

  const std::string Texte = ExporterXML("export", {MX_Referentiel, MX_Schema, MX_Donnees}, B1.get());
  pugi::xml_document Doc = Relire(Texte);
  EXPECT_EQ(Doc.select_nodes("/export/*").size(), 3u);
  EXPECT_STREQ(Doc.first_child().name(), "export");
  const auto Tables = Doc.select_nodes("/export/data/base/table");
  EXPECT_EQ(Valeurs(Tables, "classe"), (std::vector<std::string>{"TVille", "TPersonne"}));
  const pugi::xml_node Gens = Tables[1].node();
  EXPECT_EQ(Valeurs(Gens.select_nodes("article"), "numero"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Valeurs(Gens.select_nodes("article/champ[@nom='Nom']"), nullptr),
            (std::vector<std::string>{"Denis", "Bruno", "Chloe"}));
  EXPECT_EQ(Valeurs(Gens.select_nodes("article/champ[@nom='Age']"), nullptr),
            (std::vector<std::string>{"52", "41", "25"}));
  // A reference champ's text is the designated article's; the null reference's is empty.
  EXPECT_EQ(Valeurs(Gens.select_nodes("article/champ[@nom='Ville']"), nullptr),
            (std::vector<std::string>{"Paris", "Paris", ""}));
  EXPECT_TRUE(Doc.select_nodes("/export/data//champ[@type]").empty());
  EXPECT_EQ(Doc.select_nodes("/export/data//article").size(), 5u);
  // Only B1: Nice (B2) is not there.
  EXPECT_TRUE(Doc.select_nodes("//champ[text()='Nice']").empty());
  EXPECT_EQ(Texte.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);

  // Every base and its tables when no base is given.
  pugi::xml_document Tout = Relire(ExporterXML("export", {MX_Donnees}, nullptr));
  EXPECT_EQ(Tout.select_nodes("/export/data/base").size(), 3u);
  EXPECT_EQ(Tout.select_nodes("//article").size(), 7u);
  // The working copies' tables are no part of the export.
  EXPECT_TRUE(Tout.select_nodes("/export/data/table").empty());
}

TEST_F(ExportXML, ArticlesSansLigneEtCopiesDeTravail) {
  const int32_t Alice = Personne("Alice", 30, 1);
  const int32_t Bruno = Personne("Bruno", 41, 2);
  pugi::xml_document Doc;
  pugi::xml_node Racine = Doc.append_child("articles");
  pugi::xml_node Element;

  // A working copy: its origin's number, the values of its own row, types unless mode 2.
  TArticle* Copie = TArticle::CreerTransitoire(ClasseDe<TPersonne>(), Personnes, Bruno);
  Copie->SetString(0, "Bruno modifi\xE9");
  Copie->EcrireXML(Racine, MX_Schema, Element);
  EXPECT_EQ(Element.attribute("numero").as_int(), Bruno);
  EXPECT_STREQ(Element.child("champ").text().get(), "Bruno modifi\xC3\xA9");
  EXPECT_STREQ(Element.child("champ").attribute("type").value(), "STRING");
  EXPECT_STREQ(Personnes->Champ(0)->Texte(Bruno - 1).c_str(), "Bruno");

  // An article without row, and one whose row is gone: MaxInt and no champ.
  auto SansLigne = TArticle::Creer(ClasseDe<TPersonne>(), Personnes, MA_Reference, MaxInt);
  SansLigne->EcrireXML(Racine, MX_Donnees, Element);
  EXPECT_EQ(Element.attribute("numero").as_int(), MaxInt);
  EXPECT_TRUE(Element.children().empty());
  auto Partie = TArticle::Creer(ClasseDe<TPersonne>(), Personnes, MA_Reference, Alice);
  ASSERT_TRUE(Personnes->SupprimerIndice(Alice));
  Partie->EcrireXML(Racine, MX_Donnees, Element);
  EXPECT_EQ(Element.attribute("numero").as_int(), MaxInt);
  EXPECT_TRUE(Element.children().empty());

  // An index writes only its schema; every object of the database answers the interface.
  Personnes->Index(1)->EcrireXML(Racine, MX_Donnees, Element);
  EXPECT_FALSE(Element);
  B1->EcrireXML(Racine, 7, Element);
  EXPECT_FALSE(Element);
  EXPECT_EQ(Doc.select_nodes("/articles/*").size(), 3u);
  const std::vector<IInterface*> Objets = {Personnes, Personnes->Champ(0), Personnes->Index(1), Copie, B1.get()};
  for (IInterface* Objet : Objets) EXPECT_NE(Objet->QueryInterface(IEcritureXML::IID), nullptr);
}

TEST_F(ExportXML, TextesAuBordXML) {
  struct Cas {
    std::string Windows1252;
    std::string Utf8;
  };
  const Cas Table[] = {
      {"Paris", "Paris"},
      {"<a & \"b\" 'c'>", "<a & \"b\" 'c'>"},           // escaped by the writer, read back as is
      {"\xE9t\xE9 \x80 \xFF", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xC3\xBF"},  // é, €, ÿ
      {"a\tb\nc", "a\tb\nc"},                         // the controls XML carries
      {std::string("a\x01" "b\x1F" "c\0d", 7), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD" "d"},
      {"\x7F", "\x7F"},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Utf8);
    EXPECT_EQ(TexteXML(C.Windows1252), C.Utf8);
    // Through a champ text and an attribute of the whole document, read back by a parser.
    const int32_t Numero = Ville(*Villes2, C.Windows1252);
    const std::string Texte = ExporterXML("export", {MX_Donnees}, B2.get());
    EXPECT_EQ(Texte.find("&#"), std::string::npos);
    for (char c : Texte) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r');
    pugi::xml_document Doc = Relire(Texte);
    const auto Articles = Doc.select_nodes("//table[@classe='TVille']/article");
    ASSERT_FALSE(Articles.empty());
    EXPECT_EQ(std::string(Articles[Articles.size() - 1].node().child("champ").text().get()), C.Utf8);
    ASSERT_TRUE(Villes2->SupprimerIndice(Numero));
  }
}

TEST_F(ExportXML, NomDeLaRacine) {
  for (const char* Nom : {"export", "_base.2-b", "X"}) EXPECT_NO_THROW(ExporterXML(Nom, {}, nullptr)) << Nom;
  for (const char* Nom : {"", "2a", "a b", "a<b", "\xE9t\xE9", "a:b"})
    EXPECT_THROW(ExporterXML(Nom, {}, nullptr), std::invalid_argument) << Nom;
  pugi::xml_document Doc = Relire(ExporterXML("vide", {}, nullptr));
  EXPECT_TRUE(Doc.child("vide").children().empty());
}

TEST_F(ExportXML, FichierRemplaceEntier) {
  TDossierTemporaire Dossier;
  const std::string Chemin = Dossier / "export.xml";
  EcrireFichierEssai(Chemin, "ancien");
  std::string Motif;
  ASSERT_TRUE(ExporterXMLDansFichier(Chemin, "export", {MX_Schema, MX_Donnees}, nullptr, Motif)) << Motif;
  EXPECT_EQ(LireFichierEssai(Chemin), ExporterXML("export", {MX_Schema, MX_Donnees}, nullptr));
  // Nothing left beside it.
  int32_t Fichiers = 0;
  for ([[maybe_unused]] const auto& Entree : std::filesystem::directory_iterator(Dossier.Chemin())) ++Fichiers;
  EXPECT_EQ(Fichiers, 1);
  // A folder that does not exist: refused with the reason, nothing written.
  const std::string Absent = Dossier / "absent/export.xml";
  EXPECT_FALSE(ExporterXMLDansFichier(Absent, "export", {MX_Donnees}, nullptr, Motif));
  EXPECT_NE(Motif.find("absent"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Absent));
}

}  // namespace
}  // namespace essai
