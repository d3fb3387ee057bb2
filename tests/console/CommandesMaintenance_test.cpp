// The maintenance commands of the main window (archive and compact, restore, verify, send to the
// support service), clicked as a person would: the file dialogs and the send dialog answered by the
// test, the files on disk as each command leaves them, the wait window stepping once per file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/DialoguesCourrier.h"
#include "base/EnvoiBaseAssistance.h"
#include "base/OuvertureBase.h"
#include "base/VerificationBase.h"
#include "base/ZipBase.h"
#include "fenetres/Connexion.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/FichiersBase.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/ArchiveZip.h"
#include "runtime/Formatage.h"
#include "runtime/Xi.h"
#include "server/console/DialoguesCourrierConsole.h"
#include "server/console/FicheEnvoieBaseAsssitance.h"
#include "server/console/FicheZip.h"
#include "server/console/GalerieConsole.h"
#include "tests/base/ServeurSmtpEssai.h"
#include "tests/console/EssaiCommandesBase.h"
#include "tests/ui/EssaiUi.h"
#include "ui/Saisies.h"
#include "ui/TexteQt.h"

namespace essai_CommandesMaintenance {

using namespace essai_commandes_base;
namespace fs = std::filesystem;

std::string K(std::string_view Cle) {
  return TraduireCle(Cle);
}

// The wait window of the zip work while it shows (null otherwise).
TFicheZip* FicheZipOuverte() {
  for (QWidget* W : QApplication::topLevelWidgets())
    if (auto* Fiche = dynamic_cast<TFicheZip*>(W); Fiche && Fiche->isVisible()) return Fiche;
  return nullptr;
}

int64_t NombreMembres(const std::string& Archive) {
  plateforme::TArchiveZip Zip;
  return Zip.OuvrirLecture(Archive) ? Zip.NombreMembres() : -1;
}

// The steps of the wait window's bar as each file is done, and whether the main window stayed
// disabled meanwhile; the picture of the first step compared with its reference when Reference is
// given.
class TSuiviProgression {
 public:
  TSuiviProgression(QWidget& Principale, const char* Reference = nullptr) {
    SurProgressionZip = [this, &Principale, Reference] {
      TFicheZip* Fiche = FicheZipOuverte();
      ASSERT_NE(Fiche, nullptr);
      Valeurs.push_back(Fiche->ProgressBar1->value());
      AutresDesactivees = AutresDesactivees && !Principale.isEnabled();
      if (Reference && Valeurs.size() == 1) {
        EXPECT_TRUE(ComparerAvecReference(*Fiche, Reference));
      }
    };
  }
  ~TSuiviProgression() { SurProgressionZip = nullptr; }
  TSuiviProgression(const TSuiviProgression&) = delete;
  TSuiviProgression& operator=(const TSuiviProgression&) = delete;
  // 1, 2, ... n.
  bool UnPasParFichier(int64_t n) const {
    if (static_cast<int64_t>(Valeurs.size()) != n) return false;
    for (size_t i = 0; i < Valeurs.size(); ++i)
      if (Valeurs[i] != static_cast<int>(i + 1)) return false;
    return true;
  }

  std::vector<int> Valeurs;
  bool AutresDesactivees = true;
};

class CommandesMaintenance : public CommandesBase {
 protected:
  void SetUp() override {
    CommandesBase::SetUp();
    Form->SurConfirmerMotDePasse = [this](int32_t Mode, int32_t Profil) {
      Confirmations.push_back({Mode, Profil});
      return true;
    };
    FDialoguesAvant = EnregistrerDialoguesCourrier(&FDialogues);
    // The server's own rights, whatever users base or login an earlier test of the process left: the
    // tests change the base as the server does.
    FDroitsAvant = EnregistrerDroitsRequete(&FDroits);
  }
  void TearDown() override {
    EnregistrerDroitsRequete(FDroitsAvant);
    EnregistrerDialoguesCourrier(FDialoguesAvant);
    CommandesBase::TearDown();
  }
  std::string Dir() const { return Dossier.Chemin(); }

  TDossierTemporaire Travail;
  std::vector<std::pair<int32_t, int32_t>> Confirmations;

 private:
  TDialoguesCourrierConsole FDialogues;
  IDialoguesCourrier* FDialoguesAvant = nullptr;
  TDroitsServeur FDroits;
  IDroitsRequete* FDroitsAvant = nullptr;
};

// A file dialog answered with Nom in Dossier after checking its title and the name it proposes.
TReponses::TypeReponse Propose(const char* CleTitre, const std::string& Propose, const std::string& Dossier,
                               const std::string& Nom) {
  return [=](QWidget& Fenetre) {
    auto* Dialogue = qobject_cast<QFileDialog*>(&Fenetre);
    if (!Dialogue) return false;
    EXPECT_EQ(DepuisQString(Dialogue->windowTitle()), K(CleTitre));
    auto* Champ = Dialogue->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_EQ(Champ ? DepuisQString(Champ->text()) : std::string(), Propose);
    return Fichier(Dossier, Nom)(Fenetre);
  };
}

// Compacting the open, modified base asks whether to save it first; a file chosen under its name
// counts as the open base, open again afterwards. No compacts the files as they are on disk.
TEST_F(CommandesMaintenance, CompacterLaBaseOuverteModifiee) {
  ASSERT_TRUE(CreerNouvelleBase(Chemin("Lycee.SMP")));
  const struct {
    int32_t Reponse;
    bool Enregistree;
  } Cas[] = {{ReponseNon, false}, {ReponseOui, true}};
  for (const auto& C : Cas) {
    Fiche->FichierTyx.SetModifie(true);
    fs::remove(Dossier / "Lycee(SMP).zip");
    TBoitesEssaiConsole Reponses(C.Reponse);
    ASSERT_TRUE(Cliquer("CmdArchiverCompacter",
                        {Propose("EcrZipChoixBaseArchiver", "", Dir(), "Lycee.SMP"),
                         Propose("EcrZipChoixRepertoire", "Lycee(SMP).zip", Dir(), "Lycee(SMP).zip")}))
        << C.Reponse;
    ASSERT_EQ(Reponses.Textes.size(), 1u);
    EXPECT_EQ(Reponses.Textes[0], K("EcrZipDesirezEnregistrerBase"));
    EXPECT_EQ(Fiche->FichierTyx.Modifie(), !C.Enregistree);
    // The header archived is the one on disk.
    plateforme::TArchiveZip Zip;
    std::string Entete;
    ASSERT_TRUE(Zip.OuvrirLecture(Chemin("Lycee(SMP).zip")));
    ASSERT_TRUE(Zip.LireEntree("Lycee.SMP", Entete, 1 << 24));
    EXPECT_EQ(Entete, LireFichierEssai(Chemin("Lycee.SMP")));
    EXPECT_TRUE(BaseChargee);
    EXPECT_EQ(NomBaseCourante, Chemin("Lycee.SMP"));
  }
}

// Every cancelled dialog and a No to replacing leave every file as it was; Yes replaces the archive,
// the wait window's bar stepping once per file while the other windows are disabled. The global
// form's dialogs are given back as they were.
TEST_F(CommandesMaintenance, LArchiveExistanteNEstRemplaceeQuApresOui) {
  ASSERT_TRUE(CreerNouvelleBase(Chemin("Lycee.SMP")));
  EcrireFichierEssai(Dossier / "Ancienne.zip", "ancienne");
  const QStringList FiltresAvant = Globales->OpenDialogTyx().nameFilters();
  const QString TitreAvant = Globales->SaveDialogTyx().windowTitle();
  const struct {
    const char* Quoi;
    std::vector<TReponses::TypeReponse> Reponses;
    int32_t Reponse;
  } Refus[] = {
      {"the base not chosen", {Fichier(Dir(), "")}, ReponseOui},
      {"the archive not chosen", {Fichier(Dir(), "Lycee.SMP"), Fichier(Dir(), "")}, ReponseOui},
      {"No to replacing", {Fichier(Dir(), "Lycee.SMP"), Fichier(Dir(), "Ancienne.zip")}, ReponseNon},
  };
  for (const auto& R : Refus) {
    TBoitesEssaiConsole Reponses(R.Reponse);
    ASSERT_TRUE(Cliquer("CmdArchiverCompacter", R.Reponses)) << R.Quoi;
    EXPECT_EQ(LireFichierEssai(Chemin("Ancienne.zip")), "ancienne") << R.Quoi;
    EXPECT_FALSE(Existe("Lycee(SMP).zip")) << R.Quoi;
  }
  {
    TSuiviProgression Suivi(*Fenetre, "FicheZip-compactage");
    ASSERT_TRUE(Cliquer("CmdArchiverCompacter", {Fichier(Dir(), "Lycee.SMP"), Fichier(Dir(), "Ancienne.zip")}));
    const int64_t Membres = NombreMembres(Chemin("Ancienne.zip"));
    EXPECT_GT(Membres, 2);
    EXPECT_TRUE(Suivi.UnPasParFichier(Membres)) << testing::PrintToString(Suivi.Valeurs);
    EXPECT_TRUE(Suivi.AutresDesactivees);
  }
  EXPECT_EQ(FicheZipOuverte(), nullptr);
  EXPECT_TRUE(Fenetre->isEnabled());
  EXPECT_EQ(Globales->OpenDialogTyx().nameFilters(), FiltresAvant);
  EXPECT_EQ(Globales->SaveDialogTyx().windowTitle(), TitreAvant);
}

// An archive whose header was stored as ".NPR" is restored under the ".SMP" name chosen, every file
// named after the new base, which is then opened; cancelled dialogs restore nothing, and a
// restoration onto the open base is refused and told.
TEST_F(CommandesMaintenance, UneArchiveEnNPRRestaureeSousLeNomChoisiPuisOuverte) {
  ASSERT_TRUE(CreerNouvelleBase(Chemin("Lycee.SMP")));
  // The base's files as a compaction archives them, the header's entry renamed ".NPR".
  ASSERT_TRUE(ExecuterZip(NomBaseCourante, Chemin("Ordinaire.zip"), OperationCompactage, true));
  {
    plateforme::TArchiveZip Ordinaire, Zip;
    std::vector<std::string> Noms;
    ASSERT_TRUE(Ordinaire.OuvrirLecture(Chemin("Ordinaire.zip")));
    ASSERT_TRUE(Ordinaire.Entrees(Noms));
    fs::create_directories(Travail / "membres");
    ASSERT_TRUE(Zip.Ouvrir(Chemin("Lycee.zip")));
    for (const std::string& Nom : Noms) {
      std::string Octets;
      ASSERT_TRUE(Ordinaire.LireEntree(Nom, Octets, 1 << 26));
      EcrireFichierEssai(Travail / ("membres/" + Nom), Octets);
      ASSERT_TRUE(Zip.AjouterFichier(Travail / ("membres/" + Nom), Nom == "Lycee.SMP" ? "Lycee.NPR" : Nom)) << Zip.Raison();
    }
    ASSERT_TRUE(Zip.Enregistrer());
  }
  const int64_t Membres = NombreMembres(Chemin("Lycee.zip"));
  fs::create_directories(Dossier / "restauree");
  const std::string Cible = Chemin("restauree");
  // A base of another name already there, which a restoration replaces only after Yes.
  EcrireFichierEssai(Dossier / "restauree/Existante.SMP", "existante");
  const struct {
    const char* Quoi;
    std::vector<TReponses::TypeReponse> Reponses;
    int32_t Reponse;
    std::vector<std::string> Messages;
  } Refus[] = {
      {"the archive not chosen", {Fichier(Dir(), "")}, ReponseOui, {}},
      {"the new base not named", {Fichier(Dir(), "Lycee.zip"), Fichier(Cible, "")}, ReponseOui, {}},
      {"No to replacing a base",
       {Fichier(Dir(), "Lycee.zip"), Fichier(Cible, "Existante.SMP")},
       ReponseNon,
       {FormaterTexte(K("EcrZipEstPresentSurDisqueDesirezEcraser"), {Cible + "/Existante.SMP"})}},
      {"onto the open base",
       {Fichier(Dir(), "Lycee.zip"), Fichier(Dir(), "Lycee.SMP")},
       ReponseOui,
       {FormaterTexte(K("EcrZipEstPresentSurDisqueDesirezEcraser"), {Chemin("Lycee.SMP")}),
        K("EcrZipRecuperationSurBaseOuverte")}},
  };
  for (const auto& R : Refus) {
    TBoitesEssaiConsole Reponses(R.Reponse);
    ASSERT_TRUE(Cliquer("CmdRecupererBase", R.Reponses)) << R.Quoi;
    EXPECT_EQ(LireFichierEssai(Chemin("restauree/Existante.SMP")), "existante") << R.Quoi;
    EXPECT_EQ(std::distance(fs::directory_iterator(Dossier / "restauree"), fs::directory_iterator()), 1) << R.Quoi;
    EXPECT_EQ(NomBaseCourante, Chemin("Lycee.SMP")) << R.Quoi;
    EXPECT_TRUE(BaseAOuvrir.empty()) << R.Quoi;
    EXPECT_EQ(Reponses.Textes, R.Messages) << R.Quoi;
  }
  TSuiviProgression Suivi(*Fenetre);
  ASSERT_TRUE(Cliquer("CmdRecupererBase",
                      {Propose("EcrZipChoixUneArchiveRecuperer", "", Dir(), "Lycee.zip"),
                       Propose("EcrZipChoixRepDecompacterArchive", "Lycee" + K("EcrZipArchive") + "smp", Cible,
                               "Nouvelle.SMP")}));
  EXPECT_TRUE(Suivi.UnPasParFichier(Membres)) << testing::PrintToString(Suivi.Valeurs);
  EXPECT_TRUE(Existe("restauree/Nouvelle.SMP"));
  EXPECT_FALSE(Existe("restauree/Lycee.NPR"));
  EXPECT_FALSE(Existe("restauree/Nouvelle.NPR"));
  EXPECT_TRUE(BaseChargee);
  EXPECT_EQ(NomBaseCourante, Chemin("restauree/Nouvelle.SMP"));
}

// A damaged base: the question, the repair, the save, the copy kept before it named, and the error
// log told of; verified again, no defect is left.
TEST_F(CommandesMaintenance, VerifierUneBaseEndommagee) {
  ASSERT_TRUE(CreerNouvelleBase(Chemin("Lycee.SMP")));
  ASSERT_TRUE(CreerRessource(GR_Professeur, "NOMME", "NOMME", false, 0, ""));
  // Its name lost: a defect the repair mends by giving it its code as a name.
  bool Endommagee = false;
  void* T = TableRessources.Magasin();
  for (bool Ok = XiAllerAuPremier(T, 0); Ok && !Endommagee; Ok = XiAllerAuSuivant(T, 0)) {
    if (VueChaineCourte(TableRessources.Ligne().Code) != "NOMME") continue;
    TableRessources.Ligne().Nom[0] = 0;
    Endommagee = XiModifier(T);
  }
  ASSERT_TRUE(Endommagee);
  TBoitesEssaiConsole Reponses(ReponseOui);
  ASSERT_TRUE(Cliquer("CmdVerifierBase", {}));
  ASSERT_EQ(Reponses.Textes.size(), 2u) << testing::PrintToString(Reponses.Textes);
  EXPECT_EQ(Reponses.Textes[0], K("EcrMenusDefautsDetectes") + "\n" + K("EcrMenusVoulezVousReparerBase"));
  const std::string Copie = EtatVerification().Copie;
  ASSERT_FALSE(Copie.empty());
  EXPECT_TRUE(fs::is_regular_file(Copie));
  EXPECT_NE(Reponses.Textes[1].find(Copie), std::string::npos) << Reponses.Textes[1];
  EXPECT_NE(Reponses.Textes[1].find(K("EcrMenusReparationJournal")), std::string::npos);
  EXPECT_FALSE(Fiche->FichierTyx.Modifie());
  ASSERT_TRUE(Cliquer("CmdVerifierBase", {}));
  ASSERT_EQ(Reponses.Textes.size(), 3u);
  EXPECT_EQ(Reponses.Textes[2], K("EcrMenusAucunDefautsDetectes"));
}

// ---- the send dialog ----------------------------------------------------------------------------------

// Types into the in-place fields as they open over the given edits, in order: each text then the
// key that ends it.
class TFrappes {
 public:
  struct TypeFrappe {
    QLineEdit* Sur;
    std::string Texte;
    Qt::Key Touche;
  };
  explicit TFrappes(std::vector<TypeFrappe> Frappes) : FFrappes(std::move(Frappes)) {
    FMinuterie = plateforme::BoucleCourante()->CreerMinuterie([this] {
      TChampsSaisieSimple* Champ = ChampsSaisieSimple();
      if (!Champ) return;
      // A field nobody expected is cancelled, so that the test fails instead of waiting for ever.
      if (FSuivante >= FFrappes.size() || Champ->geometry().topLeft() != FFrappes[FSuivante].Sur->geometry().topLeft()) {
        if (++FAttente > 2000) TerminerSaisie(true);
        return;
      }
      FAttente = 0;
      const TypeFrappe& F = FFrappes[FSuivante++];
      Champ->selectAll();
      QTest::keyClicks(Champ, VersQString(F.Texte));
      QTest::keyClick(Champ, F.Touche);
    });
    FMinuterie->Demarrer(1, true);
  }
  bool Toutes() const { return FSuivante == FFrappes.size(); }

 private:
  std::vector<TypeFrappe> FFrappes;
  size_t FSuivante = 0;
  int FAttente = 0;
  std::unique_ptr<plateforme::IMinuterie> FMinuterie;
};

class DialogueEnvoi : public TEssaiAvecReglages {
 protected:
  void SetUp() override {
    EcrireFichierEssai(Dossier / "Lycee.SMP", "base");
    TypeInfosEnvoiBase Infos;
    Infos.FichierBase = Dossier / "Lycee.SMP";
    Infos.EmailDestinataire = "assistance@example.org";
    F = TFiche::Creer<TFicheEnvoieBaseAsssitance>();
    F->Charger(Infos, Dossier.Chemin());
    F->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    if (F) F->Detruire();
  }

  TBoitesEssaiConsole Boites{ReponseOk};
  TFicheEnvoieBaseAsssitance* F = nullptr;
};

TEST_F(DialogueEnvoi, OKRefuseTantQuUnChampManqueLeFocusSurLeChampFautif) {
  QTest::mouseClick(F->BtnValider, Qt::LeftButton);
  EXPECT_EQ(F->ModalResult(), mrNone);
  ASSERT_EQ(Boites.Textes.size(), 1u);
  EXPECT_EQ(Boites.Textes[0], K("EcrAffEnvoiBaseAssistanceUnDesChamps"));
  EXPECT_EQ(Boites.Titres[0], K("EcrAffEnvoiBaseAssistanceEnvoiImpossible"));
  EXPECT_EQ(F->focusWidget(), F->MemoDescription);
  // A description typed: the establishment is next at fault.
  F->MemoDescription->setPlainText("La base ne s'ouvre plus.\n\tDepuis lundi.");
  QTest::mouseClick(F->BtnValider, Qt::LeftButton);
  EXPECT_EQ(F->ModalResult(), mrNone);
  EXPECT_EQ(F->focusWidget(), F->EditNomEtablissement);
  EXPECT_EQ(F->Infos().Description, (std::vector<std::string>{"La base ne s'ouvre plus.", "\tDepuis lundi."}));
}

// Six pairs typed, with or without their spaces, are stored as twelve digits.
TEST_F(DialogueEnvoi, LeTelephoneEstStockeEnDouzeChiffres) {
  for (const char* Tape : {"061234567890", "06 12 34 56 78 90"}) {
    F->EditTelephone->clear();
    F->EditTelephone->setFocus();
    F->EditTelephone->setCursorPosition(0);
    QTest::keyClicks(F->EditTelephone, Tape);
    QTest::keyClick(F->EditTelephone, Qt::Key_Return);
    EXPECT_EQ(F->Infos().Telephone, "061234567890") << Tape;
  }
}

// Fields typed in place, Tab passing on to the next one; a base path naming no file is refused with
// its message, the former path kept and the focus on the field.
TEST_F(DialogueEnvoi, LesChampsSaisisSurPlaceEtLeCheminDeBaseVerifie) {
  {
    TFrappes Frappes({{F->EditNomEtablissement, "Lycee Jean Moulin", Qt::Key_Tab},
                      {F->EditNomExpediteur, "Alice Martin", Qt::Key_Return}});
    QTest::mouseClick(F->EditNomEtablissement, Qt::LeftButton);
    EXPECT_TRUE(Frappes.Toutes());
  }
  EXPECT_EQ(F->Infos().NomEtablissement, "Lycee Jean Moulin");
  EXPECT_EQ(F->Infos().NomExpediteur, "Alice Martin");
  EXPECT_EQ(DepuisQString(F->EditNomExpediteur->text()), "Alice Martin");
  {
    TFrappes Frappes({{F->EditNomFichier, Dossier / "Absente.SMP", Qt::Key_Return}});
    QTest::mouseClick(F->EditNomFichier, Qt::LeftButton);
    EXPECT_TRUE(Frappes.Toutes());
  }
  ASSERT_EQ(Boites.Textes.size(), 1u);
  EXPECT_EQ(Boites.Textes[0], K("EcrAffEnvoiBaseAssistanceVerifiezNom"));
  EXPECT_EQ(Boites.Titres[0], K("EcrAffEnvoiBaseAssistanceBaseInexistante"));
  EXPECT_EQ(F->Infos().FichierBase, Dossier / "Lycee.SMP");
  EXPECT_EQ(DepuisQString(F->EditNomFichier->text()), Dossier / "Lycee.SMP");
  EXPECT_EQ(F->focusWidget(), F->EditNomFichier);
}

TEST_F(DialogueEnvoi, LeDialogueRempliCommeSaReference) {
  F->Detruire();
  F = nullptr;
  for (const TypeFenetreGalerie& G : GalerieConsole()) {
    if (std::string_view(G.Nom) != "TFicheEnvoieBaseAsssitance") continue;
    F = static_cast<TFicheEnvoieBaseAsssitance*>(G.Ouvrir());
  }
  ASSERT_NE(F, nullptr);
  F->show();
  QApplication::processEvents();
  EXPECT_TRUE(ComparerAvecReference(*F, "FicheEnvoieBaseAsssitance"));
}

// The whole command on the test's SMTP server: the planning's administrator confirmed, the open base
// compacted and mailed, the success told once the mail has left; a second sending while the first is
// on its way is refused.
TEST_F(CommandesMaintenance, UneBaseEnvoyeeAuServeurSmtpDeLEssai) {
  essai_courrier::TServeurSmtpEssai Smtp;
  essai_courrier::TMontageCourrier::Ecrire(essai_courrier::TMontageCourrier::Reglages(Smtp.Port()));
  ASSERT_TRUE(CreerNouvelleBase(Chemin("Lycee.SMP")));
  const auto Remplir = [](QWidget& Fenetre) {
    auto* Dialogue = dynamic_cast<TFicheEnvoieBaseAsssitance*>(&Fenetre);
    if (!Dialogue) return false;
    TypeInfosEnvoiBase Infos = Dialogue->Infos();
    Infos.Description = {"La base ne s'ouvre plus."};
    Infos.NomEtablissement = "Coll\xE8ge Jean Moulin";
    Infos.NomExpediteur = "Alice Martin";
    Infos.Telephone = "0123456789";
    Infos.EmailDestinataire = "assistance@example.org";
    Dialogue->Charger(Infos, Dialogue->RepertoireTravail());
    QTest::mouseClick(Dialogue->BtnValider, Qt::LeftButton);
    return true;
  };
  ASSERT_TRUE(Cliquer("CmdEnvoiBaseAssistance", {Remplir}));
  EXPECT_EQ(Confirmations, (std::vector<std::pair<int32_t, int32_t>>{{ConfirmationAdministrateurPlanning, 77}}));
  ASSERT_EQ(NombreEnvoisBaseAssistance(), 1u);
  // Meanwhile the console answers, and a second sending is refused.
  const size_t Avant = Boites.Textes.size();
  ASSERT_TRUE(Cliquer("CmdEnvoiBaseAssistance", {}));
  ASSERT_EQ(Boites.Textes.size(), Avant + 1);
  EXPECT_EQ(Boites.Textes.back(), K("EcrMenusEnvoiBaseAssistanceEnCours"));
  EXPECT_TRUE(plateforme::BoucleCourante()->PomperEtAttendre([] { return NombreEnvoisBaseAssistance() == 0; }, 60000));
  ASSERT_EQ(Smtp.NombreMessages(), 1u);
  ASSERT_EQ(Boites.Textes.size(), Avant + 2);
  EXPECT_EQ(Boites.Textes.back(), K("EcrAffEnvoiBaseAssistanceVotreBaseDeDonnees"));
  // The support service's working folder: the state folder's (the tests' own).
  EXPECT_TRUE(fs::is_regular_file(RepertoireEnvoiBaseAssistance() + "Lycee.zip"));
}

}  // namespace essai_CommandesMaintenance
