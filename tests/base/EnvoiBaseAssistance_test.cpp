/*
 * Tests the mailing of a base to the support address, from the checks on the typed particulars to
 * the message a local SMTP server receives. The first tests call the helper functions alone; the
 * later ones use fixtures that open a real base in a temporary folder and register a scripted send
 * dialog. A send reports in two steps: the call says whether it was accepted, and the outcome
 * reaches a callback while the event loop is pumped. The open base, the console, the message box
 * and the registered dialog are shared state, so tests compare counts with those taken beforehand
 * and the fixture puts the previous dialog back.
 */
#include "base/EnvoiBaseAssistance.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/DialoguesCourrier.h"
#include "base/OuvertureBase.h"
#include "base/VersionProgramme.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/ArchiveZip.h"
#include "platform/Emplacements.h"
#include "runtime/Registre.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/base/ServeurSmtpEssai.h"
#include "tests/platform/Environnement.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_envoi_base_assistance {

using namespace essai_base;
using namespace essai_courrier;
using testing::HasSubstr;
using testing::Not;

namespace {

// Expected texts go through the same translation as the program's, so the tests hold keys and do
// not depend on the wording.
std::string K(std::string_view Cle) {
  return TraduireCle(Cle);
}

TEST(EnvoiBaseAssistance, LeTelephoneSansEspacesEtAffiche) {
  EXPECT_EQ(TelephoneSansEspaces("06 12 34 56 78 90"), "061234567890");
  EXPECT_EQ(TelephoneSansEspaces(" 0 6 "), "06");
  struct TypeCas {
    const char *Texte, *Affiche;
  };
  // A number is padded with spaces to twelve characters, so "0612" gains eight. Thirteen
  // characters are kept whole, not cut.
  const TypeCas Cas[] = {
      {"061234567890", "061234567890"},
      {"0612", "0612        "},
      {"", ""},  // twelve spaces show empty
      {"            ", ""},
      {"0612345678901", "0612345678901"},
  };
  for (const TypeCas& C : Cas) EXPECT_EQ(TelephoneAffiche(C.Texte), C.Affiche) << C.Texte;
}

TEST(EnvoiBaseAssistance, LesCodesDeVerification) {
  TDossierTemporaire Dossier;
  EcrireFichierEssai(Dossier / "Lycee.SMP", "base");
  // Builds particulars that pass the checks, so each case has only its own change to answer for.
  // The ten digits of the telephone are enough: the check does not ask for the twelve of the
  // display.
  const auto Complet = [&] {
    TypeInfosEnvoiBase I;
    I.FichierBase = Dossier / "Lycee.SMP";
    // The empty first line shows that one line with text is enough for a description.
    I.Description = {"", "La base ne s'ouvre plus."};
    I.NomEtablissement =
        "Coll\xE8ge";
    I.NomExpediteur = "Paul";
    I.Telephone = "0612345678";
    I.EmailDestinataire = "assistance@example.org";
    return I;
  };
  struct TypeCas {
    const char* Quoi;
    std::function<void(TypeInfosEnvoiBase&)> Changer;
    uint8_t Code;
  };
  // Each case gives the change to make and the code expected after it. The contact is the one
  // particular here whose absence is accepted.
  const std::vector<TypeCas> Cas = {
      {"complet", [](TypeInfosEnvoiBase&) {}, VEB_Complet},
      {"sans contact", [](TypeInfosEnvoiBase& I) { I.Contact.clear(); }, VEB_Complet},
      {"base absente", [&](TypeInfosEnvoiBase& I) { I.FichierBase = Dossier / "Autre.SMP"; },
       VEB_BaseAbsente},
      {"base vide", [](TypeInfosEnvoiBase& I) { I.FichierBase.clear(); }, VEB_BaseAbsente},
      {"base absente avant description vide",
       [](TypeInfosEnvoiBase& I) {
         // Two particulars are missing at once; the code must be that of the base, which is
         // checked before the description.
         I.FichierBase.clear();
         I.Description.clear();
       },
       VEB_BaseAbsente},
      {"description vide", [](TypeInfosEnvoiBase& I) { I.Description.clear(); }, VEB_DescriptionVide},
      {"description blanche",
       [](TypeInfosEnvoiBase& I) {
         // Lines of spaces and tabs count as no description, although the list is not empty.
         I.Description = {" ", "\t", ""};
       },
       VEB_DescriptionVide},
      {"\xE9tablissement", [](TypeInfosEnvoiBase& I) { I.NomEtablissement.clear(); }, VEB_EtablissementVide},
      {"expediteur",
       [](TypeInfosEnvoiBase& I) { I.NomExpediteur.clear(); }, VEB_ExpediteurVide},
      {"t\xE9l\xE9phone", [](TypeInfosEnvoiBase& I) { I.Telephone.clear(); }, VEB_TelephoneVide},
      {"destinataire", [](TypeInfosEnvoiBase& I) { I.EmailDestinataire.clear(); }, VEB_DestinataireVide},
  };
  for (const TypeCas& C : Cas) {
    // A fresh copy for each case keeps the changes from adding up.
    TypeInfosEnvoiBase I = Complet();
    C.Changer(I);
    EXPECT_EQ(VerifierInfosEnvoiBase(I), C.Code) << C.Quoi;
  }
}

TEST(EnvoiBaseAssistance, LeCorpsDuCourrier) {
  TMontageCourrier M;
  TypeInfosEnvoiBase I;
  RemplirVersion(I.Version);
  I.NomEtablissement =
      "Coll\xE8ge <Jean> Moulin";
  I.NomExpediteur = "Paul";
  I.Telephone = "061234567890";
  // The characters that mean something in HTML must come out as entities, while the bytes 0xFB and
  // 0x80 pass through unchanged.
  I.Description = {"La base ne s'ouvre plus.", "<script>alert(1)</script> & co\xFBt 10 \x80"};
  const std::string Version = FormaterVersion(I.Version, 4, true, GP_Serveur, true);

  // No contact and no customer number: their lines are left out.
  EXPECT_EQ(CorpsEnvoiBaseAssistance(I),
            (std::vector<std::string>{
                K("SupEnvoiBaseAssistanceVersion") + " " + Version + "<br>",
                K("SupEnvoiBaseAssistanceNomEtablissement") + " Coll\xE8ge &lt;Jean&gt; Moulin<br>",
                K("SupEnvoiBaseAssistanceNomExp\xE9" "diteur") +
                    " Paul<br>",
                K("SupEnvoiBaseAssistanceT\xE9l\xE9phone") + " 061234567890 " +
                    K("SupEnvoiBaseAssistanceDirect") + "<br>",
                "<br>",
                "<br>",
                K("SupEnvoiBaseAssistanceDescription") + "<br>",
                "<br>",
                "La base ne s'ouvre plus.<br>",
                "&lt;script&gt;alert(1)&lt;/script&gt; &amp; co\xFBt 10 \x80<br>",
            }));

  // With both given, the contact and the customer number take the first two lines, and the version
  // moves from index 0 to index 2.
  I.Contact = "Mme \"Martin\"";
  I.NumeroClient = "01234";
  I.EditionLUXO = true;
  I.LigneDirecte = false;
  const std::vector<std::string> Corps = CorpsEnvoiBaseAssistance(I);
  ASSERT_GE(Corps.size(), 5u);
  EXPECT_EQ(Corps[0], K("SupEnvoiBaseAssistanceNomContact") + " Mme &quot;Martin&quot;<br>");
  EXPECT_EQ(Corps[1], K("SupEnvoiBaseAssistanceClient") + " 01234<br>");
  EXPECT_EQ(Corps[2],
            K("SupEnvoiBaseAssistanceVersion") + " " + Version + K("SupEnvoiBaseAssistanceLUXO") + "<br>");
  EXPECT_EQ(Corps[5], K("SupEnvoiBaseAssistanceT\xE9l\xE9phone") + " 061234567890 " +
                          K("SupEnvoiBaseAssistanceStandard") + "<br>");
}

TEST(EnvoiBaseAssistance, LesDonneesDeLInstallationEtLeDossierDeTravail) {
  TDossierTemporaire Etat;
  TEnvironnement Environnement;
  Environnement.Definir("KY_ETAT", Etat.Chemin().c_str());
  {
    // The inner block ends this mail set-up before the second one is built below, so the two do
    // not overlap.
    TMontageCourrier M(ModuleFrancais("envois"));
    TypeInfosEnvoiBase I;
    // A name left from an earlier use must be gone after the initialisation.
    I.NomExpediteur = "oubli\xE9";
    InitialiserInfosEnvoiBase(I);
    // Nothing has been stored yet, so this is the number given when the setting is absent.
    EXPECT_EQ(I.NumeroClient, "00000");
    EXPECT_FALSE(I.EditionLUXO);
    EXPECT_EQ(I.NomExpediteur, "");
    EXPECT_TRUE(I.LigneDirecte);
    EXPECT_EQ(I.EmailDestinataire, K("SupEnvoiBaseAssitanceEmailSAV"));
    EXPECT_FALSE(I.EmailDestinataire.empty());
    EXPECT_EQ(I.Version.Majeur, VersionMajeureProgramme);

    TRegistre Assistance(CheminReglagesAssistance);
    // Seven digits are stored and five are expected back: the number is cut to "12345".
    Assistance.EcrireChaineMachine("NumeroClient", "1234567");
    Assistance.EcrireEntierMachine("EditionLUXO", 1);
    // The same record is filled again, which shows that the settings are read at each call.
    InitialiserInfosEnvoiBase(I);
    EXPECT_EQ(I.NumeroClient, "12345");
    EXPECT_TRUE(I.EditionLUXO);

    // A relative name is a folder of the state folder.
    EXPECT_EQ(RepertoireEnvoiBaseAssistance(), plateforme::RepertoireEtat() + "envois/");
  }
  // An absolute folder is used as it stands, with only the closing slash added.
  TMontageCourrier M(ModuleFrancais("/srv/assistance"));
  EXPECT_EQ(RepertoireEnvoiBaseAssistance(), "/srv/assistance/");
}

// The console's windows: the send dialog fills the particulars as a user would.
class TFenetresEssai final : public IDialoguesCourrier {
 public:
  // Does nothing, so incomplete mail settings stay incomplete when a test sends.
  void EditerParametresInternet(TParametresInternet&) override {}
  // Stands in for the user: keeps the working folder it is given for the test to compare, fills
  // the particulars, and answers as Valider says.
  bool SaisirEnvoiBaseAssistance(TypeInfosEnvoiBase& Infos, const std::string& RepertoireTravail) override {
    Repertoire = RepertoireTravail;
    Infos.Description = {"La base ne s'ouvre plus.", "<b>urgent</b>"};
    // A name already supplied is kept, which lets the SMTP test find the open base's changed name
    // in the mail.
    if (Infos.NomEtablissement.empty())
      Infos.NomEtablissement =
          "Coll\xE8ge Jean Moulin";
    Infos.NomExpediteur = "Paul";
    // Typed with spaces on purpose; the mail must carry the twelve digits alone.
    Infos.Telephone = "06 12 34 56 78 90";
    if (Remplir) Remplir(Infos);
    return Valider;
  }
  std::function<void(TypeInfosEnvoiBase&)> Remplir;
  // False plays a user who cancels the dialog.
  bool Valider = true;
  std::string Repertoire;
};

// A real base open in a temporary folder, the mail's set-up with the support's working folder in
// it, and the console's windows.
class EnvoiBaseAssistanceBase : public TEssaiOuverture {
 protected:
  // Travail is declared before M and so is built first; its path is needed here.
  EnvoiBaseAssistanceBase() : M(ModuleFrancais(Travail.Chemin() + "/envois")) {}
  void SetUp() override {
    TEssaiOuverture::SetUp();
    // The previous dialog is saved before anything that can fail, because TearDown runs even when
    // the assertion below stops SetUp.
    FFenetresAvant = EnregistrerDialoguesCourrier(&Fenetres);
    ASSERT_TRUE(CreerNouvelleBase(Dossier / "Lycee"));
  }
  void TearDown() override {
    // The registered pointer leads to a member of this fixture, so it must be replaced before the
    // fixture goes. This also covers a test that registered no dialog at all.
    EnregistrerDialoguesCourrier(FFenetresAvant);
    TEssaiOuverture::TearDown();
  }
  // The archive takes the name of the base created in SetUp; the path is only composed, the file
  // may not exist.
  std::string Archive() const { return Travail / "envois/Lycee.zip"; }

  TDossierTemporaire Travail;
  TMontageCourrier M;
  TFenetresEssai Fenetres;

 private:
  IDialoguesCourrier* FFenetresAvant = nullptr;
};

TEST_F(EnvoiBaseAssistanceBase, UneBaseDUnAutreDossierEstCompacteeSansEtreOuverte) {
  // Kept before the second base is created, so that the first can be opened again and compared at
  // the end.
  const std::string Ouverte = NomBaseCourante;
  fs::create_directories(Dossier / "autre");
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "autre/Autre"));
  ASSERT_TRUE(LireLaBase(Ouverte));
  const int32_t Enregistrees = Console.Enregistrees;
  fs::create_directories(Travail / "envois");

  // Goes in as the path of the base and comes out as the path of the archive.
  std::string Fichier = Dossier / "autre/Autre.SMP";
  EXPECT_TRUE(CompacterBaseAEnvoyer(Travail / "envois", Fichier, false));
  EXPECT_EQ(Fichier, Travail / "envois/Autre.zip");
  EXPECT_EQ(NomBaseCourante, Ouverte);
  // The other base is packed from its files: no save is made, the current base does not change and
  // no lock is left behind.
  EXPECT_EQ(Console.Enregistrees, Enregistrees);
  EXPECT_FALSE(VerrouBaseDetenu(Dossier / "autre/Autre.SMP"));
  plateforme::TArchiveZip Zip;
  ASSERT_TRUE(Zip.OuvrirLecture(Fichier));
  std::vector<std::string> Membres;
  ASSERT_TRUE(Zip.Entrees(Membres));
  // The member must bear the bare file name, without the folder it came from.
  EXPECT_NE(std::find(Membres.begin(), Membres.end(), "Autre.SMP"), Membres.end());
}

TEST_F(EnvoiBaseAssistanceBase, SansArchivePasDeCourrierEtLUtilisateurLeSait) {
  // The working folder cannot be made: a file stands where its parent should be.
  EcrireFichierEssai(Travail / "envois", "un fichier");
  EXPECT_FALSE(EnvoyerBaseAssistance());
  EXPECT_EQ(Fenetres.Repertoire, Travail / "envois/");
  // Two messages are expected in this order: the write failure, then the archive that could not be
  // made.
  ASSERT_EQ(Boite.Textes.size(), 2u);
  EXPECT_EQ(Boite.Textes[0], K("EcrMenusPbEcritureSurC"));
  // Only the first 20 bytes of the text are compared; the path of the archive is looked for
  // separately.
  EXPECT_THAT(Boite.Textes[1], HasSubstr(K("EcrAffEnvoiBaseAssistanceArchiveImpossible").substr(0, 20)));
  EXPECT_THAT(Boite.Textes[1], HasSubstr(Archive()));
  // No mail was even prepared.
  EXPECT_FALSE(TraceContient("Courrier"));

  // Cancelled, or nobody to fill the dialog in: nothing at all.
  fs::remove(Travail / "envois");
  Boite.Textes.clear();
  // The blocking file is gone by now, so the refusal can only come from the dialog.
  Fenetres.Valider = false;
  EXPECT_FALSE(EnvoyerBaseAssistance());
  EnregistrerDialoguesCourrier(nullptr);
  EXPECT_FALSE(EnvoyerBaseAssistance());
  // Covers both refusals above: neither may show a message or leave an archive.
  EXPECT_TRUE(Boite.Textes.empty());
  EXPECT_FALSE(fs::exists(Archive()));
}

TEST_F(EnvoiBaseAssistanceBase, UnCourrierQuiNePartPasEstDitALUtilisateur) {
  // Settings incomplete and no window to complete them: refused before any exchange.
  bool Appele = false;
  // A send refused at once returns false and does not run the callback, so a caller must not wait
  // for it.
  EXPECT_FALSE(EnvoyerBaseAssistance([&](bool) { Appele = true; }));
  EXPECT_FALSE(Appele);
  const std::string Debut =
      K("EcrAffEnvoiBaseAssistanceEmailPasEnvoyeA") + " " + K("SupEnvoiBaseAssitanceEmailSAV");
  EXPECT_THAT(Boite.Dernier(), HasSubstr(Debut));
  EXPECT_THAT(Boite.Dernier(), HasSubstr(K("EcrAffEnvoiBaseAssistanceEmailPasEnvoyeLigne4")));
  EXPECT_THAT(Boite.Dernier(), HasSubstr(K("CourrierParametresIncomplets")));

  // A server that cannot be reached: told once the outcome arrives.
  const TPortFerme Ferme;
  TMontageCourrier::Ecrire(TMontageCourrier::Reglages(Ferme.Port()));
  Boite.Textes.clear();
  // Envoye starts at the opposite of the expected outcome, so the test fails if the callback does
  // not set it.
  bool Fini = false, Envoye = true;
  ASSERT_TRUE(EnvoyerBaseAssistance([&](bool E) {
    Fini = true;
    Envoye = E;
  }));
  // The call was accepted, and the failure is known only once events are pumped.
  EXPECT_TRUE(Boite.Textes.empty());
  // Waits for the callback and for the send to be released; the callback writes to local variables
  // that must still exist when it runs.
  ASSERT_TRUE(M.Pomper([&] { return Fini && NombreEnvoisBaseAssistance() == 0; }));
  EXPECT_FALSE(Envoye);
  EXPECT_THAT(Boite.Dernier(), HasSubstr(Debut));
  // The text is compared up to its first % only, since what follows is filled in when the message
  // is made.
  const std::string Modele = K("CourrierConnexionImpossible");
  EXPECT_THAT(Boite.Dernier(), HasSubstr(Modele.substr(0, Modele.find('%'))));
}

// The same with a plain SMTP server for the suite.
class EnvoiBaseAssistanceSmtp : public EnvoiBaseAssistanceBase {
 protected:
  // One server serves the whole suite, so its messages add up from test to test and are counted
  // from a starting number.
  static void SetUpTestSuite() { Serveur = new TServeurSmtpEssai(); }
  static void TearDownTestSuite() {
    delete Serveur;
    Serveur = nullptr;
  }
  static inline TServeurSmtpEssai* Serveur = nullptr;
};

TEST_F(EnvoiBaseAssistanceSmtp, LaBaseOuverteEstEnregistreeCompacteePuisJointeAuCourrier) {
  TMontageCourrier::Ecrire(TMontageCourrier::Reglages(Serveur->Port()));
  // A change the files do not hold yet: only a save writes it.
  NomEtablissementSPR =
      "Coll\xE8ge modifi\xE9";
  // Marks the base as changed, so that the send has something to save before it packs the files.
  Console.AEnregistrer = true;
  const int32_t Enregistrees = Console.Enregistrees;
  const size_t Messages = Serveur->NombreMessages();

  bool Fini = false, Envoye = false;
  ASSERT_TRUE(EnvoyerBaseAssistance([&](bool E) {
    Fini = true;
    Envoye = E;
  }));
  // The send is already counted when the call returns, before any event is handled.
  EXPECT_EQ(NombreEnvoisBaseAssistance(), 1u);
  ASSERT_TRUE(M.Pomper([&] { return Fini; }));
  ASSERT_TRUE(Envoye) << (Boite.Textes.empty() ? "" : Boite.Textes.back());
  // The connection closes after, and the mail goes with it.
  EXPECT_TRUE(M.Pomper([] { return NombreEnvoisBaseAssistance() == 0; }));
  EXPECT_EQ(Boite.Dernier(), K("EcrAffEnvoiBaseAssistanceVotreBaseDeDonnees"));
  // Exactly one save: the pending change is written once, before the packing.
  EXPECT_EQ(Console.Enregistrees, Enregistrees + 1);

  ASSERT_EQ(Serveur->NombreMessages(), Messages + 1);
  // The server numbers its messages from 1, so the new one bears the former count plus one.
  const size_t n = Messages + 1;
  EXPECT_EQ(Serveur->Message(n, "env"),
            "de ecole@lycee.example\na " + K("SupEnvoiBaseAssitanceEmailSAV") + "\n");
  const auto E = Serveur->Entetes(n);
  EXPECT_EQ(E.at("Subject"), K("SupEnvoiBaseAssistanceEnvoiAutomatique"));
  EXPECT_EQ(E.at("Piece-1"), "Lycee.zip");

  // The telephone as twelve digits, the typed text escaped, no contact and no customer lines.
  const std::string Html = Serveur->Message(n, "html");
  EXPECT_THAT(Html, HasSubstr(" 061234567890 "));
  EXPECT_THAT(Html, Not(HasSubstr("06 12")));
  EXPECT_THAT(Html, HasSubstr("&lt;b&gt;urgent&lt;/b&gt;<br>"));
  // The name comes from the open base and not from the dialog, which fills it in only when empty.
  EXPECT_THAT(Html, HasSubstr(K("SupEnvoiBaseAssistanceNomEtablissement") + " Coll\xE8ge modifi\xE9<br>"));
  EXPECT_THAT(Html, Not(HasSubstr(K("SupEnvoiBaseAssistanceNomContact"))));
  EXPECT_THAT(Html, Not(HasSubstr(K("SupEnvoiBaseAssistanceClient"))));

  // The attachment is the archive, byte for byte, and the archive holds the saved header.
  const std::string Piece = Serveur->Message(n, "piece-1");
  EXPECT_EQ(Piece, LireFichierEssai(Archive()));
  plateforme::TArchiveZip Zip;
  ASSERT_TRUE(Zip.OuvrirLecture(Archive()));
  std::string Entete;
  ASSERT_TRUE(Zip.LireEntree("Lycee.SMP", Entete, 1 << 24));
  // Finding the changed name in the packed file proves that the save came before the packing.
  EXPECT_THAT(Entete, HasSubstr("Coll\xE8ge modifi\xE9"));
}

}  // namespace

}  // namespace essai_envoi_base_assistance
