/*
 * Checks how the program picks, updates and installs its language module. A locale is matched
 * against the lines of "Config.lng" to find a module file, the file may first be refreshed by
 * HTTP, and it is then loaded, offered to the registered notifiable and installed if accepted. The
 * configuration text, the installed module, the notifiable and the trace hook are global state, so
 * the fixture resets them before each test and restores them afterwards. Files go in a temporary
 * folder and downloads come from a local fake server.
 */
#include "objectdb/localisation/ChangementDeLangue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objectdb/localisation/ModulesRessources.h"
#include "tests/objectdb/DictionnaireMisDeCote.h"
#include "tests/objectdb/ServeurHttpFactice.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/Environnement.h"

namespace {

// Windows language identifiers: the low ten bits give the language and the bits above them the
// regional variant, so 0x040C is language 0x0C with variant 1.
constexpr int32_t FrancaisFrance = 0x040C;
constexpr int32_t AllemandAllemagne = 0x0407;

const std::string ModuleFrancais = "<chaines><chaine cle=\"Oui\">Oui</chaine></chaines>\n";
// Starts with the three-byte UTF-8 byte-order mark, which is why later comparisons use substr(3).
const std::string ModuleAnglais = "\xEF\xBB\xBF<chaines><chaine cle=\"Oui\">Yes</chaine></chaines>\n";

// A notifiable that logs what it is asked and accepts or refuses as told.
class TNotifiableFactice : public TObjetInterfacable, public INotifiable {
 public:
  explicit TNotifiableFactice(bool Accepte = true) : Accepte(Accepte) {}
  bool PreparerChangement(TypeHandleModule Module) override {
    // Logging the module handle with the call lets a test check both the order of the calls and
    // that they concern the same module.
    Journal.push_back("Preparer " + std::to_string(Module));
    return Accepte;
  }
  void AppliquerChangement(TypeHandleModule Module) override {
    Journal.push_back("Appliquer " + std::to_string(Module));
  }
  bool Accepte;
  std::vector<std::string> Journal;
};

// The languages folder in a fresh temporary folder, "Config.lng" read afresh, the trace captured,
// the download bounds short, the dictionary set aside; everything put back as found.
class ChangementDeLangue : public testing::Test {
 protected:
  // As a member, it is in place before SetUp and is released only after TearDown, so the final
  // check on ListeNotifiables runs while it still holds.
  TDictionnaireMisDeCote SansDictionnaire;
  void SetUp() override {
    // This variable decides the folder where "Config.lng" and the modules are looked for.
    Environnement.Definir("KY_LANGUES", Dossier.Chemin().c_str());
    ContenuConfigLng.clear();
    // The text is cached for the whole run behind this flag. Clearing both makes the next lookup
    // read the file of the current test, not that of an earlier one.
    ConfigLngLu = false;
    ModuleAvant = ModuleRessourcesInstalle();
    DefinirModuleRessourcesInstalle(0);
    // The hook captures the fixture, so TearDown must put the former one back before the fixture
    // is destroyed.
    TraceAvant = DefinirTraceLangue([this](std::string_view Ligne) { Trace.emplace_back(Ligne); });
    ReglagesAvant = DefinirReglagesMiseAJourModule({1000, 2000});
  }
  void TearDown() override {
    const TypeHandleModule Installe = ModuleRessourcesInstalle();
    // A module left installed by the test is unloaded here; otherwise it would still be counted in
    // the final check on loaded modules.
    if (Installe != 0) DechargerModuleRessources(Installe);
    DefinirModuleRessourcesInstalle(ModuleAvant);
    DefinirTraceLangue(TraceAvant);
    DefinirReglagesMiseAJourModule(ReglagesAvant);
    ContenuConfigLng.clear();
    ConfigLngLu = false;
    // Notifiables live on the stack of the test, so each test has to withdraw its own before it
    // ends, or the global pointer would outlive the object.
    EXPECT_EQ(ListeNotifiables, nullptr);
    EXPECT_EQ(NombreModulesCharges(), ModulesAvant);
  }

  void EcrireConfig(const std::string& Texte) { EcrireFichierEssai(Dossier / "Config.lng", Texte); }
  std::string Module(const std::string& Nom) const { return Dossier.Chemin() + "/" + Nom; }

  TDossierTemporaire Dossier;
  TEnvironnement Environnement;
  TypeHandleModule ModuleAvant = 0;
  // Counted when the fixture is built, before the test can load a module.
  size_t ModulesAvant = NombreModulesCharges();
  TypeTraceLangue TraceAvant;
  TypeReglagesMiseAJourModule ReglagesAvant;
  std::vector<std::string> Trace;
};

}  // namespace

TEST_F(ChangementDeLangue, InfoLocaleDesIdentifiantsWindows) {
  EXPECT_EQ(TImplChangementDeLangue::InfoLocale(FrancaisFrance, TypeElementLocale::Langue), "fr");
  EXPECT_EQ(TImplChangementDeLangue::InfoLocale(FrancaisFrance, TypeElementLocale::Pays), "FR");
  EXPECT_EQ(TImplChangementDeLangue::InfoLocale(AllemandAllemagne, TypeElementLocale::Langue), "de");
  // An unknown identifier gives an empty text and not an error.
  EXPECT_EQ(TImplChangementDeLangue::InfoLocale(0x7FFFFFFF, TypeElementLocale::Langue), "");
  // The folder comes back with its final slash, so a file name can be appended directly.
  EXPECT_EQ(TImplChangementDeLangue::DossierExecutable(), Dossier.Chemin() + "/");
}

TEST_F(ChangementDeLangue, ConfigLngChoisitLePremierNomQuiConvient) {
  // The order of the lines decides, not how precise the name is: "fr" placed before "fr-FR" wins
  // for fr-FR, and "Defaut" placed first hides the lines after it. Names are compared with their
  // case, so "FR" and "fr-fr" match nothing. Both CRLF and LF end a line, and the last line needs
  // no ending.
  struct Cas {
    const char* Nom;
    const char* Config;  // nullptr: no file
    int32_t Locale;
    const char* Module;  // "" for none
  } Liste[] = {
      {"fr avant Defaut, fr-FR", "fr=fr.dll\r\nDefaut=en.dll\r\n", FrancaisFrance, "fr.dll"},
      {"fr avant Defaut, de-DE", "fr=fr.dll\r\nDefaut=en.dll\r\n", AllemandAllemagne, "en.dll"},
      {"Defaut avant fr, fr-FR", "Defaut=en.dll\r\nfr=fr.dll\r\n", FrancaisFrance, "en.dll"},
      {"langue-pays", "fr=fr.dll\r\nfr-FR=frfr.dll\r\n", FrancaisFrance, "fr.dll"},
      {"FR n'est pas fr", "FR=fr.dll\r\nfr-fr=fr.dll\r\n", FrancaisFrance, ""},
      {"lignes LF seules", "de=de.dll\nfr-FR=frfr.dll\nDefaut=en.dll", FrancaisFrance, "frfr.dll"},
      {"sans fin de ligne", "fr=fr.dll", FrancaisFrance, "fr.dll"},
      {"ligne sans =", "fr\r\nDefaut=en.dll\r\n", FrancaisFrance, "en.dll"},
      {"rien ne convient", "de=de.dll\r\n", FrancaisFrance, ""},
      {"fichier vide", "", FrancaisFrance, ""},
      {"pas de fichier", nullptr, FrancaisFrance, ""},
  };
  for (const Cas& C : Liste) {
    std::filesystem::remove(Dossier / "Config.lng");
    if (C.Config) EcrireConfig(C.Config);
    // Without this reset each case would be answered from the text of the first one.
    ConfigLngLu = false;
    ContenuConfigLng.clear();
    // A match gives the full path in the languages folder, and no match gives an empty text. The
    // module file itself need not exist at this stage.
    const std::string Attendu = *C.Module ? Module(C.Module) : "";
    EXPECT_EQ(TImplChangementDeLangue::FichierModuleLangue(C.Locale), Attendu) << C.Nom;
  }
}

TEST_F(ChangementDeLangue, CheminMiseAJourJamaisSurLaPremiereLigne) {
  struct Cas {
    const char* Config;
    const char* Chemin;
  } Liste[] = {
      {"CheminMiseAJour=http://a/\r\nfr=fr.dll\r\n", ""},
      {"fr=fr.dll\r\nCheminMiseAJour=http://a/\r\n", "http://a/"},
      {"fr=fr.dll\r\nde=de.dll\r\nCheminMiseAJour=http://b/langues/", "http://b/langues/"},
      {"fr=fr.dll\nCheminMiseAJour=http://c/\nDefaut=en.dll\n", "http://c/"},
      {"fr=fr.dll\r\n CheminMiseAJour=http://d/\r\n", ""},
  };
  // The key counts only directly after a line break, so it is ignored on the first line and after
  // a leading space. The value runs to the next line break or to the end of the text.
  for (const Cas& C : Liste) EXPECT_EQ(ChercherCheminMiseAJour(C.Config), C.Chemin) << C.Config;
}

TEST_F(ChangementDeLangue, ConfigLngLuUneFoisParExecution) {
  EcrireConfig("fr=fr.dll\r\n");
  EXPECT_EQ(TImplChangementDeLangue::FichierModuleLangue(FrancaisFrance), Module("fr.dll"));
  EcrireConfig("fr=autre.dll\r\n");
  // The file now names another module, but the answer still comes from the text read the first
  // time.
  EXPECT_EQ(TImplChangementDeLangue::FichierModuleLangue(FrancaisFrance), Module("fr.dll"));
  // Missing at the first read: empty for the rest of the run.
  ConfigLngLu = false;
  ContenuConfigLng.clear();
  std::filesystem::remove(Dossier / "Config.lng");
  EXPECT_EQ(TImplChangementDeLangue::FichierModuleLangue(FrancaisFrance), "");
  EcrireConfig("fr=fr.dll\r\n");
  EXPECT_EQ(TImplChangementDeLangue::FichierModuleLangue(FrancaisFrance), "");
}

TEST_F(ChangementDeLangue, UnSeulNotifiable) {
  TNotifiableFactice A;
  TNotifiableFactice B;
  EXPECT_TRUE(TChangementDeLangue::AjouterNotifiable(&A));
  // The place is already taken, so the second registration is refused and the first stays.
  EXPECT_FALSE(TChangementDeLangue::AjouterNotifiable(&B));
  ASSERT_NE(ListeNotifiables, nullptr);
  // Whichever is named, the one registered goes.
  EXPECT_TRUE(TChangementDeLangue::RetirerNotifiable(&B));
  EXPECT_EQ(ListeNotifiables, nullptr);
  EXPECT_FALSE(TChangementDeLangue::RetirerNotifiable(&A));
}

TEST_F(ChangementDeLangue, AcceptationInstalleEtRefusNeChangeRien) {
  EcrireFichierEssai(Module("fr.mod"), ModuleFrancais);
  EcrireFichierEssai(Module("en.mod"), ModuleAnglais);
  TNotifiableFactice Dictionnaire;
  ASSERT_TRUE(TChangementDeLangue::AjouterNotifiable(&Dictionnaire));

  ASSERT_TRUE(TImplChangementDeLangue::ChangerModule(Module("fr.mod")));
  const TypeHandleModule Francais = ModuleRessourcesInstalle();
  ASSERT_NE(Francais, 0u);
  EXPECT_EQ(*ChainesModule(Francais), ModuleFrancais);
  // The notifiable is asked first and told to apply only after it accepts, both times with the
  // handle that ends up installed.
  const std::vector<std::string> Attendu = {"Preparer " + std::to_string(Francais),
                                            "Appliquer " + std::to_string(Francais)};
  EXPECT_EQ(Dictionnaire.Journal, Attendu);
  const size_t Charges = NombreModulesCharges();

  // Refused: the module is unloaded, the installed one stays.
  Dictionnaire.Accepte = false;
  Dictionnaire.Journal.clear();
  EXPECT_FALSE(TImplChangementDeLangue::ChangerModule(Module("en.mod")));
  EXPECT_EQ(ModuleRessourcesInstalle(), Francais);
  // The refused module was loaded for the question, so an unchanged count shows that it was
  // unloaded again.
  EXPECT_EQ(NombreModulesCharges(), Charges);
  // A single entry means that the question was asked but no application followed.
  ASSERT_EQ(Dictionnaire.Journal.size(), 1u);

  // Accepted: installed in place of the former, which is unloaded; the byte-order mark is skipped.
  Dictionnaire.Accepte = true;
  ASSERT_TRUE(TImplChangementDeLangue::ChangerModule(Module("en.mod")));
  EXPECT_NE(ModuleRessourcesInstalle(), Francais);
  // Once unloaded, the former handle no longer leads to its strings.
  EXPECT_EQ(ChainesModule(Francais), nullptr);
  EXPECT_EQ(*ChainesModule(ModuleRessourcesInstalle()), ModuleAnglais.substr(3));
  // One module replaced another, so the count is the same as after the first change.
  EXPECT_EQ(NombreModulesCharges(), Charges);

  EXPECT_TRUE(TChangementDeLangue::RetirerNotifiable(&Dictionnaire));
}

TEST_F(ChangementDeLangue, UnModuleQuiNeSeChargePasRepondFaux) {
  // The length is given because the text contains a zero byte, at which the string would otherwise
  // be cut short.
  EcrireFichierEssai(Module("binaire.mod"), std::string("MZ\x90\x00\x03\xFF\xFE", 7));
  EcrireFichierEssai(Module("surlong.mod"), "\xC0\xAF");  // overlong "/"
  TNotifiableFactice Dictionnaire;
  ASSERT_TRUE(TChangementDeLangue::AjouterNotifiable(&Dictionnaire));
  for (const char* Nom : {"absent.mod", "binaire.mod", "surlong.mod"})
    EXPECT_FALSE(TImplChangementDeLangue::ChangerModule(Module(Nom))) << Nom;
  // A path that names a folder is refused like a file that cannot be read.
  EXPECT_FALSE(TImplChangementDeLangue::ChangerModule(Dossier.Chemin()));
  // Loading comes before the question, so the notifiable hears nothing of a module that failed to
  // load.
  EXPECT_TRUE(Dictionnaire.Journal.empty());
  EXPECT_EQ(ModuleRessourcesInstalle(), 0u);
  EXPECT_TRUE(TChangementDeLangue::RetirerNotifiable(&Dictionnaire));
}

TEST_F(ChangementDeLangue, ChangerLangueSansNotifiableInstalleLeModuleDeLaLocale) {
  EcrireConfig("de=de.mod\r\nfr=fr.mod\r\n");
  EcrireFichierEssai(Module("fr.mod"), ModuleFrancais);
  EXPECT_FALSE(TChangementDeLangue::ChangerLangue(0x0410));  // Italian: no line
  EXPECT_FALSE(TChangementDeLangue::ChangerLangue(AllemandAllemagne));  // no file
  // With no notifiable registered there is nobody to refuse, and the module is installed directly.
  ASSERT_TRUE(TChangementDeLangue::ChangerLangue(FrancaisFrance));
  EXPECT_EQ(*ChainesModule(ModuleRessourcesInstalle()), ModuleFrancais);
  EXPECT_TRUE(Trace.empty());  // no update path, no download
}

namespace {

std::string ReponseHttp(const std::string& Statut, const std::string& Corps, bool AvecLongueur = true) {
  std::string Reponse = "HTTP/1.1 " + Statut + "\r\nConnection: close\r\n";
  // Leaving the length out lets a test check that a body of unannounced size is refused.
  if (AvecLongueur) Reponse += "Content-Length: " + std::to_string(Corps.size()) + "\r\n";
  return Reponse + "\r\n" + Corps;
}

}  // namespace

TEST_F(ChangementDeLangue, TelechargementVerifieAvantDeRemplacer) {
  const std::string Nouveau = "<chaines><chaine cle=\"Oui\">Oui, nouveau</chaine></chaines>\n";
  struct Cas {
    const char* Nom;
    std::string Reponse;
    bool Muet;
    bool Remplace;
    // The reason is searched for as a fragment of the traced line. The line is in a single-byte
    // encoding where \xE9 is an accented e. One literal is split before its last "e" because that
    // letter is also a hexadecimal digit and would be read as part of the escape.
    const char* Motif;  // in the trace
  } Liste[] = {
      {"200 et un module", ReponseHttp("200 OK", Nouveau), false, true, "module remplac\xE9"},
      {"404", ReponseHttp("404 Not Found", "Nothing to see at this address."), false, false, "statut 404"},
      {"page HTML", ReponseHttp("200 OK", "<!doctype html><html><body>maintenance</body></html>"), false, false, "page HTML"},
      {"moins de 9 octets", ReponseHttp("200 OK", "<chaine>"), false, false, "moins de 9 octets"},
      {"sans longueur", ReponseHttp("200 OK", Nouveau, false), false, false, "longueur non annonc\xE9" "e"},
      {"corps court", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\nConnection: close\r\n\r\n" + Nouveau, false,
       false, "chec du transfert"},
      {"pas de l'UTF-8", ReponseHttp("200 OK", "<chaines>\xE9t\xE9</chaines>"), false, false, "pas un texte UTF-8"},
      {"trop grand", ReponseHttp("200 OK", std::string(TailleMaximaleModule + 1, 'a')), false, false, "plus de 16777216 octets"},
      {"aucune r\xE9ponse", "", true, false, "chec du transfert"},
  };
  for (const Cas& C : Liste) {
    Trace.clear();
    // The server has to exist before the configuration is written, since its address goes into it.
    TServeurHttpFactice Serveur(C.Reponse, C.Muet);
    // The update path goes on the second line because it is ignored on the first.
    EcrireConfig("fr=fr.mod\r\nCheminMiseAJour=" + Serveur.Url() + "\r\n");
    ConfigLngLu = false;
    ContenuConfigLng.clear();
    // The old module is written again for each case, because an earlier successful download leaves
    // the new text in its place.
    EcrireFichierEssai(Module("fr.mod"), ModuleFrancais);
    // The download fails or not, the language change goes on with the file as it then is.
    EXPECT_TRUE(TChangementDeLangue::ChangerLangue(FrancaisFrance)) << C.Nom;
    const std::string Attendu = C.Remplace ? Nouveau : ModuleFrancais;
    EXPECT_EQ(LireFichierEssai(Module("fr.mod")), Attendu) << C.Nom;
    // The installed strings must match the file, which shows that the download is settled before
    // the module is loaded.
    EXPECT_EQ(*ChainesModule(ModuleRessourcesInstalle()), Attendu) << C.Nom;
    ASSERT_EQ(Trace.size(), 1u) << C.Nom;
    EXPECT_NE(Trace[0].find(Serveur.Url() + "fr.mod"), std::string::npos) << Trace[0];
    // The line speaks of a refusal exactly when the file was not replaced, so both sides of the
    // comparison must agree.
    EXPECT_EQ(Trace[0].find("refus\xE9") == std::string::npos, C.Remplace) << Trace[0];
    EXPECT_NE(Trace[0].find(C.Motif), std::string::npos) << Trace[0];
    if (!C.Muet) {
      EXPECT_TRUE(Serveur.Requete().starts_with("GET /fr.mod HTTP/1.1\r\n")) << C.Nom;
    }
    EXPECT_NE(Serveur.Requete().find("User-Agent: Module de traduction Veltoria\r\n"), std::string::npos);
    // Nothing is left beside the module.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dossier.Chemin()), {}), 2) << C.Nom;
  }
}

TEST_F(ChangementDeLangue, SeulsHttpEtHttpsSontTelecharges) {
  EcrireFichierEssai(Module("fr.mod"), ModuleFrancais);
  EcrireFichierEssai(Module("source.mod"), "<chaines>autre</chaines>");
  TModuleDeRessources ModuleFr(Module("fr.mod"));
  for (const std::string& Chemin : {"file://" + Dossier.Chemin() + "/", std::string("ftp://127.0.0.1/"),
                                   std::string("fr.mod")}) {
    // Covers another scheme, ftp, and a bare name without a scheme. Each is refused and leaves the
    // module file as it was.
    EXPECT_FALSE(ModuleFr.MettreAJour(Chemin)) << Chemin;
  }
  EXPECT_EQ(LireFichierEssai(Module("fr.mod")), ModuleFrancais);
  // Each of the three refusals leaves one line in the trace.
  EXPECT_EQ(Trace.size(), 3u);
}

TEST_F(ChangementDeLangue, LePremierAppelDesRessourcesChoisitLaLangue) {
  // The user's locale, whatever it is, falls on the "Defaut" line.
  EcrireConfig("Defaut=en.mod\r\n");
  EcrireFichierEssai(Module("en.mod"), ModuleAnglais);
  // The choice is made once per run, so an earlier test may already have used it up. This makes
  // the next call choose again.
  OublierChoixLangue();
  // From here on the name hides the fixture's Module method, so the file path had to be built
  // before this line.
  const TypeHandleModule Module = ModuleRessourcesProgramme();
  ASSERT_NE(Module, 0u);
  EXPECT_EQ(*ChainesModule(Module), ModuleAnglais.substr(3));
  // Once per run.
  EcrireConfig("");
  // The configuration is now empty, yet the same handle comes back because the choice is not made
  // again.
  EXPECT_EQ(ModuleRessourcesProgramme(), Module);
}
