/*
 * Follows a translation from the text of a language module to the string returned for a key, a
 * resource identifier or a resource string. TraduireCle, TraduireParId and ChargerChaineRessource
 * answer from a shared dictionary, built on demand and counted by its users. Some tests go below
 * it and fill a TTableTraductions directly, with ChargerChaines before ChargerDefinitions, because
 * the second attaches identifiers to the entries loaded by the first. The others check the life of
 * the dictionary and its lock: release, a construction that fails, threads translating while the
 * language changes, and a registration that is refused.
 */
#include "objectdb/localisation/Traduction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "objectdb/localisation/ChangementDeLangue.h"
#include "objectdb/localisation/ModulesRessources.h"
#include "runtime/ChainesRessources.h"
#include "tests/objectdb/DictionnaireMisDeCote.h"
#include "tests/objectdb/ModuleLangueEssai.h"
#include "tests/platform/Environnement.h"

namespace {

// A module of translations, with the awkward entries of the format.
const std::string ModuleEssai =
    "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<chaines>\n"
    "<chaine cle=\"Simple\">Bonjour</chaine>\n"
    "<chaine cle=\"Double\">premier</chaine>\n"
    "<chaine cle=\"Double\">second</chaine>\n"
    "<chaine cle=\" Blancs \">avec blancs</chaine>\n"
    "<chaine cle=\"Guillemet&quot;Cle\">a &quot;b&quot; &amp; &lt;c&gt;</chaine>\n"
    "<chaine cle=\"Numerique&#233;\">x &#233; y</chaine>\n"
    "<chaine cle=\"Lignes\">un\ndeux\rtrois\r\nquatre</chaine>\n"
    "<chaine cle=\"Accent\">\xC3\xA9t\xC3\xA9</chaine>\n"
    "<chaine cle=\"Essai_Traduite\">traduite</chaine>\n"
    "<chaine cle=\"Essai_Tardive\">tardive traduite</chaine>\n"
    "<chaine cle=\"Coupee\">jamais ferm\xC3\xA9" "e\n";

// The language modules of a test in a fresh languages folder, the language trace silenced;
// everything put back as found.
class Traduction : public testing::Test {
 protected:
  void SetUp() override {
    Environnement.Definir("KY_LANGUES", Langue.Dossier.Chemin().c_str());
    // DefinirTraceLangue returns the trace it replaces. It is kept for TearDown, which runs even
    // after a failed assertion, so a test may install its own trace without restoring it.
    TraceAvant = DefinirTraceLangue([](std::string_view) {});
  }
  void TearDown() override { DefinirTraceLangue(TraceAvant); }

  std::string Ecrire(const std::string& Nom, const std::string& Texte) { return Langue.Ecrire(Nom, Texte); }
  bool Installer(const std::string& Nom, const std::string& Texte) { return Langue.Installer(Nom, Texte); }

  TModuleLangueEssai Langue;
  // Members are destroyed in reverse order, so this one goes before Langue, whose folder
  // KY_LANGUES names.
  TEnvironnement Environnement;
  TypeTraceLangue TraceAvant;
};

}  // namespace

TEST_F(Traduction, LesCasDuFormatDesChaines) {
  ASSERT_TRUE(Installer("essai.lng", ModuleEssai));
  // Keys and texts are not decoded alike. In a key &quot; becomes a quote, while in a text it
  // stays as written and &amp;, &lt; and &gt; are decoded; &#233; is left alone in both. Blanks in
  // a key count, the first of two equal keys wins, and LF, CR or CR LF in a text each become one
  // CR LF.
  struct Cas {
    const char* Cle;
    int32_t CodePage;
    const char* Attendu;
  } Liste[] = {
      {"Simple", 0, "Bonjour"},
      {"SIMPLE", 0, "Bonjour"},  // keys are ordered as strings are: case ignored
      {"Inconnue", 0, ""},
      {"Inconnue", 1252, ""},
      {"Inconnue", 65001, ""},
      {"Inconnue", 20127, ""},
      {"Double", 0, "premier"},
      {" Blancs ", 0, "avec blancs"},
      {"Blancs", 0, ""},
      {"Guillemet\"Cle", 0, "a &quot;b&quot; & <c>"},
      {"Guillemet&quot;Cle", 0, ""},
      {"Numerique&#233;", 0, "x &#233; y"},
      {"Lignes", 0, "un\r\ndeux\r\ntrois\r\nquatre"},
      {"Accent", 0, "\xE9t\xE9"},
      {"Accent", 65001, "\xC3\xA9t\xC3\xA9"},
      {"Coupee", 0, ""},
  };
  for (const Cas& C : Liste) EXPECT_EQ(TraduireCle(C.Cle, C.CodePage), C.Attendu) << C.Cle << " " << C.CodePage;
  EXPECT_EQ(Traduire("Simple"), "Bonjour");
}

TEST_F(Traduction, UnTexteCoupeOuMalEncodeNeLitJamaisAuDela) {
  struct Cas {
    const char* Nom;
    std::string Texte;
    // Both the result of ChargerChaines and the size of the table. An entry counts only once its
    // closing tag is found: a text cut at "</chai" gives 0, and a whole entry followed by a cut
    // one gives 1.
    int32_t Entrees;
  } Liste[] = {
      {"vide", "", 0},
      {"cle sans fin", "<chaine cle=\"A", 0},
      {"texte sans fin", "<chaine cle=\"A\">texte</chai", 0},
      {"une puis coupee", "<chaine cle=\"A\">a</chaine><chaine cle=\"B\">b", 1},
      {"cle=\" seul a la fin", "<chaine cle=\"A\">a</chaine>cle=\"", 1},
      {"UTF-8 invalide garde", "<chaine cle=\"M\xFF\">t\xC3 x</chaine>", 1},
  };
  for (const Cas& C : Liste) {
    TTableTraductions Table;
    EXPECT_EQ(TDictionnaire::ChargerChaines(C.Texte, Table), C.Entrees) << C.Nom;
    EXPECT_EQ(Table.NombreEntrees(), C.Entrees) << C.Nom;
  }
  TTableTraductions Table;
  TDictionnaire::ChargerChaines("<chaine cle=\"M\xFF\">t\xC3 x</chaine>", Table);
  // The table lends this article and each successful search fills it, so what it holds must be
  // read before the next search.
  TTraduction& Article = Table.ArticleRecherche();
  // Invalid bytes are replaced, not dropped: the key holding FF is found as "M?", and the lone C3
  // of the text reads back as U+FFFD, which is EF BF BD in UTF-8.
  ASSERT_TRUE(Table.ChercherParCle("M?", Article));
  EXPECT_EQ(Article.GetChaineUnicode()->LireTexteUnicode(), "t\xEF\xBF\xBD x");
}

TEST_F(Traduction, LesDefinitionsDRC) {
  TTableTraductions Table;
  ASSERT_EQ(TDictionnaire::ChargerChaines("<chaine cle=\"Unite_Traduite\">traduit</chaine>"
                                          "<chaine cle=\"Autre\">x</chaine><chaine cle=\"Autre\">y</chaine>",
                                          Table),
            3);  // entries of "CHAINES" all share (0, 0)
  // The #define lines give each symbol its identifier and the STRINGTABLE lines its original text.
  // A symbol whose key is already in the table keeps the text loaded there, so 64790 gives
  // "traduit" and not "non traduit".
  const std::string DRC =
      "#define Unite_Traduite 64790\r\n"
      "#define Unite_Brute 64791\r\n"
      "#define Unite_PasDecimal 64x92\r\n"
      "#define Unite_SansLigne 64793\r\n"
      "#define Unite_Apres 64794\r\n"
      "#define Unite_Doublon 64791\r\n"
      "STRINGTABLE\r\nBEGIN\r\n"
      "\tUnite_Traduite,\t\"non traduit\"\r\n"
      "\tUnite_Brute,\t\"a\\\"b\\\\c\\r\\nd\\x\nz\"\r\n"
      "\tUnite_PasDecimal,\t\"p\"\r\n"
      "\tUnite_Apres,\t\"apres\"\r\n"
      "\tUnite_Doublon,\t\"doublon\"\r\n"
      "END\r\n";
  constexpr TypeHandleModule Module = 7;
  TDictionnaire::ChargerDefinitions(Table, DRC, Module);
  struct Cas {
    int32_t Id;
    bool Trouve;
    const char* Texte;
  } Liste[] = {
      {64790, true, "traduit"},                   // the module's translation of the symbol
      {64791, true, "a\"b\\c\r\nd" "x\r\nz"},    // untranslated, escapes decoded, line breaks CR LF
      {64792, false, ""},                         // identifier not decimal: skipped
      {64793, true, ""},                          // no string-table line: empty, the others still found
      {64794, true, "apres"},
  };
  TTraduction& Article = Table.ArticleRecherche();
  for (const Cas& C : Liste) {
    ASSERT_EQ(Table.ChercherParIdRessource(C.Id, Module, Article), C.Trouve) << C.Id;
    if (C.Trouve) {
      // For 64791, the unknown escape \x gives a plain x, and the raw line feed after it comes out
      // as CR LF.
      EXPECT_EQ(Article.GetChaineUnicode()->LireTexteCodePage(0), C.Texte) << C.Id;
    }
  }
  // An identifier is found only together with its module: 64790 was loaded for module 7, so module
  // 0 does not have it.
  EXPECT_FALSE(Table.ChercherParIdRessource(64790, 0, Article));
  // A second string of one (identifier, module) is refused.
  EXPECT_FALSE(Table.ChercherParCle("Unite_Doublon", Article));
  // Three entries from the module, then Unite_Brute, Unite_SansLigne and Unite_Apres.
  // Unite_Traduite completes an entry already there, and the two skipped symbols add none.
  EXPECT_EQ(Table.NombreEntrees(), 3 + 3);
  ASSERT_TRUE(Table.ChercherParCle("Unite_Traduite", Article));
  EXPECT_EQ(Article.GetIdRessource(), 64790);
  EXPECT_EQ(Article.GetModule(), Module);
}

TEST_F(Traduction, LireChaineDRC) {
  struct Cas {
    const char* Nom;
    std::string Texte;
    const char* Attendu;
    size_t Position;  // after the call, from 0
  } Liste[] = {
      {"ligne", "x\tA,\t\"ab\"\r\n", "ab", 9},
      {"absente", "\tB,\t\"ab\"\r\n", "", 0},
      {"sans guillemet final", "\tA,\t\"ab", "", std::string::npos},
      {"barre finale", "\tA,\t\"ab\\", "", std::string::npos},
      {"guillemet echappe", "\tA,\t\"\\\"\"", "\"", 8},
  };
  for (const Cas& C : Liste) {
    // Updated by the call. After a string it stands just past the closing quote: in the first case
    // the quotes are at 5 and 8, which gives 9. It is still 0 when the symbol is absent and npos
    // when the text ends inside the string, which tells the two empty results apart.
    size_t Position = 0;
    EXPECT_EQ(TDictionnaire::LireChaineDRC("A", C.Texte, Position), C.Attendu) << C.Nom;
    EXPECT_EQ(Position, C.Position) << C.Nom;
  }
  TTableTraductions Table;
  TDictionnaire::ChargerDefinitions(Table, "#define A 6479", 0);  // cut short: nothing
  // The #define is whole but its string is cut, so no entry is added, unlike Unite_SansLigne
  // above, which has no string line and gets an empty text.
  TDictionnaire::ChargerDefinitions(Table, "#define A 64790\r\nSTRINGTABLE\r\n\tA,\t\"coup", 0);
  EXPECT_EQ(Table.NombreEntrees(), 0);
}

TEST_F(Traduction, LesChainesDeRessourcesPassentParLeDictionnaire) {
  // The registry works with pointers to these strings, hence static storage.
  static TypeChaineRessource Traduite{"Essai_Traduite", "d\xE9" "clar\xE9" "e"};
  static TypeChaineRessource Brute{"Essai_Brute", "a \"b\"\r\nc\\"};
  static TypeChaineRessource Tardive{"Essai_Tardive", "tardive"};
  static TypeChaineRessource TardiveBrute{"Essai_TardiveBrute", "tardive brute"};
  static TypeChaineRessource NonEnregistree{"Essai_NonEnregistree", "libre"};
  TRegistreChainesRessources& Registre = RegistreChainesRessources();
  const std::vector<TypeChaineRessource*> Avant = Registre.Chaines();
  std::vector<TypeChaineRessource*> Avec = Avant;
  Avec.push_back(&Traduite);
  Avec.push_back(&Brute);
  // Avec repeats the strings of Avant, already registered, so the registry is emptied before it is
  // filled again. Avant is a copy and survives this, ready to be put back at the end.
  Registre.Vider();
  Registre.Enregistrer(Avec);

  ASSERT_TRUE(Installer("essai.lng", ModuleEssai));
  EXPECT_EQ(ChargerChaineRessource(Traduite), "traduite");
  EXPECT_EQ(TraduireParId(Traduite.Identifiant, 0, 0), "traduite");
  // The module has no entry for this key, so the declared text comes back, with its quotes, line
  // break and backslash unchanged.
  EXPECT_EQ(ChargerChaineRessource(Brute), Brute.Texte);
  EXPECT_EQ(ChargerChaineRessource(NonEnregistree), "libre");
  // Registered after the dictionary was built: answered on first demand, by identifier and by key
  // (a key asked before is not answered from what was kept then).
  EXPECT_EQ(TraduireCle("Essai_TardiveBrute"), "");
  TypeChaineRessource* Tardives[] = {&Tardive, &TardiveBrute};
  Registre.Enregistrer(Tardives);
  EXPECT_EQ(ChargerChaineRessource(Tardive), "tardive traduite");
  EXPECT_EQ(ChargerChaineRessource(TardiveBrute), "tardive brute");
  EXPECT_EQ(TraduireCle("Essai_TardiveBrute"), "tardive brute");

  Registre.Vider();
  Registre.Enregistrer(Avant);
  // Vider resets the identifier to 0 and Avant does not contain Tardive. Without an identifier the
  // string gives its declared text, even though the installed module translates its key.
  EXPECT_EQ(Tardive.Identifiant, 0);
  EXPECT_EQ(ChargerChaineRessource(Tardive), "tardive");
  if (!Avant.empty()) {
    EXPECT_EQ(ChargerChaineRessource(*Avant.front()), Avant.front()->Texte);
  }
}

TEST_F(Traduction, UneFinSansUtilisateurLibereLeDictionnaire) {
  ASSERT_TRUE(Installer("essai.lng", ModuleEssai));
  TDictionnaire::LibererDictionnaire();
  EXPECT_EQ(Dictionnaire, nullptr);
  // A translation still works after the release: it builds a dictionary for itself and frees it as
  // its last user, so the pointer is null and the count 0 again.
  EXPECT_EQ(TraduireCle("Simple"), "Bonjour");
  EXPECT_EQ(Dictionnaire, nullptr);
  EXPECT_EQ(NombreUtilisateursDictionnaire, 0);

  // Freed only by its last user.
  TDictionnaireMisDeCote::Reconstruire();
  // Counts this test as a user, so the release asked for next waits until RelacherDictionnaire
  // gives the use back. D must not be used after that.
  TDictionnaire* D = TDictionnaire::ObtenirDictionnaire();
  TDictionnaire::LibererDictionnaire();
  EXPECT_EQ(Dictionnaire.get(), D);
  TDictionnaire::RelacherDictionnaire();
  EXPECT_EQ(Dictionnaire, nullptr);
}

TEST_F(Traduction, UnModuleSansEntreeEstRefuse) {
  ASSERT_TRUE(Installer("essai.lng", ModuleEssai));
  const TypeHandleModule Installe = ModuleRessourcesInstalle();
  EXPECT_FALSE(Installer("vide.lng", "<chaines>\n</chaines>\n"));
  EXPECT_EQ(ModuleRessourcesInstalle(), Installe);
  EXPECT_EQ(TraduireCle("Simple"), "Bonjour");
  ASSERT_TRUE(Installer("autre.lng", "<chaine cle=\"Simple\">Hello</chaine>"));
  EXPECT_EQ(TraduireCle("Simple"), "Hello");
  // A new module replaces the former one as a whole: "Double" existed only in the first, and
  // nothing of it remains.
  EXPECT_EQ(TraduireCle("Double"), "");
}

TEST_F(Traduction, UnEchecDeConstructionLaisseLeVerrouLibreEtSeraRetente) {
  // The language is chosen again while the dictionary is built, and its download's trace fails.
  Ecrire("essai.lng", ModuleEssai);
  ContenuConfigLng = "Defaut=essai.lng\r\nCheminMiseAJour=http://127.0.0.1:1/\r\n";
  OublierChoixLangue();
  TDictionnaire::LibererDictionnaire();
  {
    // LibererDictionnaire left an end asked for, under which each translation would free its
    // dictionary. Clearing the flag, under its lock, lets the dictionary of the second attempt
    // stay for the last check.
    TGardeSection Garde(SectionDictionnaire);
    FinalisationDictionnaireDemandee = false;
  }
  DefinirTraceLangue([](std::string_view) { throw std::runtime_error("trace en panne"); });
  EXPECT_THROW(TraduireCle("Simple"), std::runtime_error);
  EXPECT_EQ(Dictionnaire, nullptr);
  EXPECT_EQ(NombreUtilisateursDictionnaire, 0);
  EXPECT_FALSE(SectionDictionnaire.DetenueParCeThread());
  // The line above speaks only for this thread. Another thread that enters the section shows it is
  // really free; if it were still held, join would not return.
  std::thread([] { TGardeSection Garde(SectionDictionnaire); }).join();

  DefinirTraceLangue([](std::string_view) {});
  EXPECT_EQ(TraduireCle("Simple"), "");  // the language was chosen, without success
  EXPECT_NE(Dictionnaire, nullptr);
}

TEST_F(Traduction, DesThreadsTraduisentPendantUnChangementDeLangue) {
  constexpr int NombreCles = 50;
  std::string A = "<chaines>";
  std::string B = "<chaines>";
  for (int i = 0; i < NombreCles; ++i) {
    A += "<chaine cle=\"Cle" + std::to_string(i) + "\">A" + std::to_string(i) + "</chaine>";
    B += "<chaine cle=\"Cle" + std::to_string(i) + "\">B" + std::to_string(i) + "</chaine>";
  }
  const std::string FichierA = Ecrire("a.lng", A);
  const std::string FichierB = Ecrire("b.lng", B);
  ASSERT_TRUE(TImplChangementDeLangue::ChangerModule(FichierA));

  std::atomic<bool> Fini = false;
  std::atomic<int> Erreurs = 0;
  std::atomic<int> Traductions = 0;
  std::vector<std::thread> Traducteurs;
  for (int t = 0; t < 4; ++t) {
    Traducteurs.emplace_back([&, t] {
      int i = t;
      while (!Fini.load()) {
        const std::string Numero = std::to_string(i % NombreCles);
        const std::string Texte = TraduireCle("Cle" + Numero, i % 2 == 0 ? 0 : 65001);
        // During a change either language is right, but an empty text or one of another key means
        // that a dictionary was seen half replaced. The texts are ASCII, so both code pages must
        // give the same bytes.
        if (Texte != "A" + Numero && Texte != "B" + Numero) ++Erreurs;
        ++Traductions;
        ++i;
      }
    });
  }
  // Each change waits for a few translations, so that they interleave whatever the machine's pace.
  const auto Attendre = [&](int Nombre) {
    while (Traductions.load() < Nombre) std::this_thread::yield();
  };
  // The results are gathered here and checked after the joins: an ASSERT that returned from inside
  // the loop would destroy joinable threads, which ends the program.
  bool Changements = true;
  for (int n = 0; n < 20; ++n) {
    Attendre(Traductions.load() + 8);
    Changements &= TImplChangementDeLangue::ChangerModule(n % 2 == 0 ? FichierB : FichierA);
  }
  Fini = true;
  for (std::thread& T : Traducteurs) T.join();
  EXPECT_TRUE(Changements);
  EXPECT_EQ(Erreurs.load(), 0);
  EXPECT_GT(Traductions.load(), 0);
  // The last round is n = 19, odd, so the module left in place is FichierA.
  EXPECT_EQ(TraduireCle("Cle3"), "A3");
}

TEST(TypeSectionCritiqueGlobale, ReentranteEtExclusive) {
  // constinit demands an initialisation at compile time, so that a global section can be used
  // before any dynamic initialisation has run.
  static constinit TypeSectionCritiqueGlobale Section;
  Section.Entrer();
  Section.Entrer();
  EXPECT_TRUE(Section.DetenueParCeThread());
  int Compteur = 0;
  // The section is already held when the thread starts, so the thread waits until the second
  // Sortir. Compteur can be a plain int because the section, then join, order its accesses.
  std::thread Autre([&] {
    TGardeSection Garde(Section);
    EXPECT_EQ(Compteur, 1);  // entered only once the owner left twice
    ++Compteur;
  });
  Compteur = 1;
  Section.Sortir();
  EXPECT_TRUE(Section.DetenueParCeThread());
  Section.Sortir();
  EXPECT_FALSE(Section.DetenueParCeThread());
  Autre.join();
  EXPECT_EQ(Compteur, 2);
}

namespace {

// Accepts every change and does nothing; it is there only to occupy the list of objects to notify.
class TNotifiableMuet : public TObjetInterfacable, public INotifiable {
 public:
  bool PreparerChangement(TypeHandleModule) override { return true; }
  void AppliquerChangement(TypeHandleModule) override {}
};

}  // namespace

TEST_F(Traduction, UnDictionnaireRefuseParLeChangementDeLangueNeRetireQueLuiMeme) {
  TDictionnaireMisDeCote SansDictionnaire;
  TNotifiableMuet Autre;
  ASSERT_TRUE(TChangementDeLangue::AjouterNotifiable(&Autre));
  // A dictionary made and freed for one translation: its registration is refused.
  EXPECT_EQ(TraduireCle("Simple"), "");
  EXPECT_EQ(Dictionnaire, nullptr);
  // True shows that Autre was still registered once the refused dictionary was gone. It was the
  // last one, so its removal also leaves ListeNotifiables null.
  EXPECT_TRUE(TChangementDeLangue::RetirerNotifiable(&Autre));
  EXPECT_EQ(ListeNotifiables, nullptr);
}
