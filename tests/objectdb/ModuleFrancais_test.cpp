// The project's French language module and its "Config.lng" (langues/), read by the program's own
// readers, as a module downloaded or installed by an operator would be: every text the code asks
// for exists, its placeholders are those the code formats it with, and what the code composes from
// several keys finds each of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "objectdb/localisation/ChangementDeLangue.h"
#include "objectdb/localisation/ModulesRessources.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/ChaineUnicode.h"
#include "runtime/Formatage.h"
#include "tests/objectdb/ModuleLangueEssai.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/tools/CheminsEssai.h"

namespace {

// The source folder langues/, with its final separator (set by the build).
const std::string DossierLangues = KY_DOSSIER_LANGUES;

}  // namespace

// The module passes the gate of every module (valid UTF-8, at most TailleMaximaleModule bytes)
// and holds entries.
TEST(ModuleFrancais, PasseLaPorteDeToutModule) {
  const TypeHandleModule Module = ChargerModuleRessources(DossierLangues + "fr.chaines");
  ASSERT_NE(Module, 0u) << "fr.chaines is not valid UTF-8 or is larger than TailleMaximaleModule";
  const auto Texte = ChainesModule(Module);
  ASSERT_NE(Texte, nullptr);
  EXPECT_NE(Texte->find("<chaine cle=\""), std::string::npos);
  EXPECT_TRUE(DechargerModuleRessources(Module));
}

// "Config.lng" names the French module for French of France, for any French and for any other
// locale, with CR LF line ends.
TEST(ModuleFrancais, ConfigLngLeNommePourToutesLesLocales) {
  const std::string Texte = LireFichierEssai(DossierLangues + "Config.lng");
  const struct {
    const char* Langue;
    const char* Pays;
  } Cas[] = {{"fr", "FR"}, {"fr", "BE"}, {"de", "DE"}, {"en", "US"}, {"", ""}};
  for (const auto& C : Cas) {
    std::string Valeur;
    EXPECT_TRUE(ChercherModuleConfigLng(Texte, C.Langue, C.Pays, Valeur)) << C.Langue << "-" << C.Pays;
    EXPECT_EQ(Valeur, "fr.chaines") << C.Langue << "-" << C.Pays;
  }
  ASSERT_FALSE(Texte.empty());
  EXPECT_EQ(Texte.substr(Texte.size() - 2), "\r\n");
  for (size_t i = Texte.find('\n'); i != std::string::npos; i = Texte.find('\n', i + 1))
    EXPECT_TRUE(i > 0 && Texte[i - 1] == '\r') << "line end without CR at byte " << i;
}

namespace {

// A key (with "&quot;" too) or a text of the module with its character references decoded, in the
// order the reader decodes them.
std::string Decoder(std::string Texte, bool Cle) {
  std::vector<std::pair<std::string, std::string>> References = {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}};
  if (Cle) References.emplace_back("&quot;", "\"");
  for (const auto& [Reference, Caractere] : References)
    for (size_t p = Texte.find(Reference); p != std::string::npos; p = Texte.find(Reference, p + 1))
      Texte.replace(p, Reference.size(), Caractere);
  return Texte;
}

// A key or a text as the code holds it: in Windows-1252.
std::string En1252(const std::string& Utf8) {
  TChaineUnicode Chaine;
  Chaine.EcrireTexteUnicode(Utf8);
  return Chaine.LireTexteCodePage(1252);
}

// How many specifiers a format holds: every "%" but those of "%%" (read left to right).
size_t NombreSpecificateurs(std::string_view Texte) {
  size_t Nombre = 0;
  for (size_t i = 0; i < Texte.size(); ++i) {
    if (Texte[i] != '%') continue;
    if (i + 1 < Texte.size() && Texte[i + 1] == '%')
      ++i;
    else
      ++Nombre;
  }
  return Nombre;
}

// The French module installed as the language through the language change, as an operator's
// module would be, and its texts asked of the translation dictionary by the real `TraduireCle`.
// The keys of the module are listed by the three delimiters of its format (after `cle="` the key up
// to `">`, then `</chaine>`), with "&amp;", "&lt;", "&gt;" and "&quot;" decoded, in Windows-1252 as
// the code asks for them.
class ModuleFrancaisCharge : public testing::Test {
 protected:
  void SetUp() override {
    const std::string Texte = LireFichierEssai(DossierLangues + "fr.chaines");
    constexpr std::string_view Debut = "cle=\"";
    for (size_t i = Texte.find(Debut); i != std::string::npos; i = Texte.find(Debut, i)) {
      i += Debut.size();
      const size_t FinCle = Texte.find("\">", i);
      if (FinCle == std::string::npos) break;
      const size_t FinTexte = Texte.find("</chaine>", FinCle);
      if (FinTexte == std::string::npos) break;
      Cles.push_back(En1252(Decoder(Texte.substr(i, FinCle - i), true)));
      i = FinTexte;
    }
    Langue = std::make_unique<TModuleLangueEssai>();
    ASSERT_TRUE(Langue->Installer("fr.chaines", Texte)) << "the language change refused fr.chaines";
  }

  // The dictionary's text of Cle, in Windows-1252; empty for an unknown key.
  static std::string TraduireCle(const std::string& Cle) { return ::TraduireCle(Cle); }

  std::unique_ptr<TModuleLangueEssai> Langue;
  std::vector<std::string> Cles;
};

}  // namespace

// Every key of the module has a non-empty text, and every "%" of a text
// begins a specifier that FormaterTexte reads (a "%" it cannot read would be shown as written).
TEST_F(ModuleFrancaisCharge, ChaqueCleAUnTexteDontChaquePourcentEstUnSpecificateur) {
  ASSERT_GT(Cles.size(), 400u);
  // Arguments enough for any text, none holding a "%": what is left of a "%" after formatting is
  // a "%%" or a "%" that is no specifier.
  const std::vector<TypeArgumentFormat> Arguments(10, TypeArgumentFormat("x"));
  for (const std::string& Cle : Cles) {
    const std::string Texte = TraduireCle(Cle);
    EXPECT_FALSE(Texte.empty()) << Cle;
    const std::string Forme = FormaterTexte(Texte, Arguments);
    const size_t PourcentsDoubles = std::count(Texte.begin(), Texte.end(), '%') - NombreSpecificateurs(Texte);
    EXPECT_EQ(static_cast<size_t>(std::count(Forme.begin(), Forme.end(), '%')), PourcentsDoubles / 2)
        << Cle << ": " << Texte;
  }
}

// What the code composes at run time finds a text for each of its keys. One row per composition;
// the routines that compose keys add theirs as they come.
TEST_F(ModuleFrancaisCharge, LesClesComposeesOntUnTexte) {
  const auto Prefixe = [](const std::string& Debut, std::initializer_list<const char*> Fins) {
    std::vector<std::string> Cles;
    for (const char* Fin : Fins) Cles.push_back(Debut + Fin);
    return Cles;
  };
  const struct {
    const char* Nom;
    std::vector<std::string> Cles;
  } Cas[] = {
      {"noms des jours, longs et courts",
       {"SupConstLundi", "SupConstMardi", "SupConstMercredi", "SupConstJeudi", "SupConstVendredi",
        "SupConstSamedi", "SupConstDimanche", "SupConstLun.4", "SupConstMar.4", "SupConstMer.4",
        "SupConstJeu.4", "SupConstVen.4", "SupConstSam.4", "SupConstDim.4"}},
      {"question d'une ligne refusée au chargement", {"netxiP", "netxid", "netxiV"}},
      {"fichier de table en lecture seule", {"netfichiA", "netfichie", "netfichiI"}},
      {"fichier d'en-tête en lecture seule", {"netbasesA", "netbases)", "netbasesI", "netbasesV",
                                               "netbasesVe", "netbasesp", "netbasesVeu"}},
      {"arrêt du chargement", {"netconneCe", "netconneCet", "netconneCett", "netconneVo",
                               "netconneConv", "netconneLec"}},
      {"messages de recherche de la publication",
       Prefixe("EcrParametreInternetPublicationMessageRecherche",
               {"Enseignants", "Diplomes", "Etudiants", "Salles"})},
      {"onglet Compte de la publication",
       Prefixe("EcrParametreInternetPublication",
               {"TitrePageCompte", "LabelIdentifiant", "LabelMotDePasseActuel", "LabelNouveauMotDePasse",
                "LabelConfirmNouveauMotDePasse", "LabelBouton", "MessageIdVide", "MessagePwdVide",
                "MessageNouveauPwdVide", "MessagePwdIncoherants", "MessageSuccesModificationPwd",
                "MessageEchecModificationPwd", "MessagePwdSaisiInvalide", "MessageModificationImpossible"})},
      {"traductions générales de la publication",
       Prefixe("EcrParametreInternetPublication",
               {"AffichageEnGrille", "AffichageEnListe", "Ferie", "Seances", "Infos", "Zoom", "Actualiser",
                "Valider", "Nom", "Imprimer", "MotDePasse", "MotDePasseIncorrect", "SeConnecter",
                "SeDeconnecter", "EchecIdentification", "TitreEchecIdentification", "Url", "Ligne",
                "MessageErreur", "TitreAideALaRecherche", "MessageAucuneDonneeExistante",
                "MessageAideALaRecherche", "MessageAideALaRechercheTotale", "MessageErreurRessInexist",
                "MessageCodeErreur", "MessageAttendre", "MessageSaturation", "MessageErreurPage"})},
      {"fiche de cours de la publication",
       Prefixe("EcrParametreInternetPublication", {"Enseignant", "Public", "Regroupement", "Diplome", "TD",
                                                   "Option", "Salle", "Site", "Seance", "Ponderation"})},
  };
  for (const auto& C : Cas)
    for (const std::string& Cle : C.Cles) EXPECT_FALSE(TraduireCle(Cle).empty()) << C.Nom << ": " << Cle;
}

// A text formatted by the code holds one specifier per argument the code gives, and shows each
// argument, in the order given.
TEST_F(ModuleFrancaisCharge, LesFormatsPrennentLeursArgumentsDansLOrdre) {
  const struct {
    const char* Cle;
    std::vector<TypeArgumentFormat> Arguments;
    std::vector<std::string> Attendus;
  } Cas[] = {
      {"SupTraitementInconnu", {int32_t(-2146828287)}, {"-2146828287"}},
      {"SupAffPonderationFormatH", {int64_t(1)}, {"1"}},
      {"SupAffPonderationFormatHM", {int64_t(1), int64_t(30)}, {"1", "30"}},
      {"SupAffPonderationFormatHMS", {int64_t(2), int64_t(15), int64_t(45)}, {"2", "15", "45"}},
      {"SupAffPonderationFormatHMSD", {int64_t(1), int64_t(0), int64_t(0), int64_t(5)}, {"1", "00", "00", "5"}},
      {"SupPrefeLectureImpossibleFichiersManquants", {int32_t(3)}, {"3"}},
      {"DBaseChampManquant_SS", {"NOMELEVE", "ELEVES.DBF"}, {"NOMELEVE", "ELEVES.DBF"}},
      {"DBaseNomFichierNomDuChamp_SS", {"ELEVES.DBF", "NOMELEVE"}, {"ELEVES.DBF", "NOMELEVE"}},
      {"DBaseErreurCreation_S", {"ELEVES.DBF"}, {"ELEVES.DBF"}},
      {"EcrZipEstPresentSurDisqueDesirezEcraser", {"/bases/Lycee(SMP).zip"}, {"/bases/Lycee(SMP).zip"}},
      {"EcrExportationAutoQuivelRepInexistant", {"/export/"}, {"/export/"}},
      {"VclCommTcpErreurReseauFormat", {"ENVOI", "10.0.0.7"}, {"ENVOI", "10.0.0.7"}},
      {"ProfilServeurKyServeurPrincipalFormatNomRaccourci", {"Lycee"}, {"Lycee"}},
      {"ProfilServeurKyServeurPrincipalFormatDescriptionRaccourci", {"Lycee"}, {"Lycee"}},
      {"NetUserFormatConnexion", {"CORVALA", int32_t(5), int32_t(0), int32_t(6), int32_t(1)},
       {"CORVALA", "5", "0", "6", "1"}},
      {"KyServeurPrincipalFormatProfilInconnu", {"Lycee"}, {"Lycee"}},
      {"KyServeurPrincipalFormatChargementProfilImpossible", {"Lycee"}, {"Lycee"}},
      {"VclSaisiePortFormatServiceNonTrouve", {"smtps"}, {"smtps"}},
      {"VclSaisiePortFormatPortInvalide", {int32_t(70000)}, {"70000"}},
      {"VclSaisiePortFormatPortReserve", {int32_t(80)}, {"80"}},
  };
  for (const auto& C : Cas) {
    const std::string Texte = TraduireCle(C.Cle);
    EXPECT_EQ(NombreSpecificateurs(Texte), C.Arguments.size()) << C.Cle << ": " << Texte;
    const std::string Forme = FormaterTexte(Texte, C.Arguments);
    size_t Position = 0;
    for (const std::string& Attendu : C.Attendus) {
      Position = Forme.find(Attendu, Position);
      ASSERT_NE(Position, std::string::npos) << C.Cle << ": " << Attendu << " in " << Forme;
      Position += Attendu.size();
    }
  }
}

// Texts whose form the code relies on.
TEST_F(ModuleFrancaisCharge, LesTextesQueLeCodeDecoupe) {
  // The hour mark: a label such as 08h00 is valid only when its third character is the mark.
  EXPECT_EQ(TraduireCle("SupConstH").size(), 1u);
  // Day names in lower case: NomJour puts capitals on demand.
  for (const char* Cle : {"SupConstLundi", "SupConstLun.4", "SupConstDimanche", "SupConstDim.4"}) {
    const std::string Nom = TraduireCle(Cle);
    ASSERT_FALSE(Nom.empty()) << Cle;
    EXPECT_TRUE(Nom[0] >= 'a' && Nom[0] <= 'z') << Cle << ": " << Nom;
  }
  // The default civilities are stored cut to 5 characters; a protected row is recognised by its text.
  for (const char* Cle : {"SupCivilite/DefautM", "SupCivilite/DefautMlle", "SupCivilite/DefautMme"})
    EXPECT_LE(TraduireCle(Cle).size(), 5u) << Cle;
  // A key with a letter outside ASCII is asked in Windows-1252.
  EXPECT_EQ(TraduireCle("SupConstNon_plac\xE9" "3"), "Non plac\xE9");
}
