/*
 * Shows the systemd unit of the served planning in a modal window, and copies its text or writes
 * it into a folder, with a credentials file beside it when asked. Charger keeps the profile,
 * controller and credentials; Composer turns the first two and a credentials path into FTexte,
 * which the memo, the clipboard and the saved file all use. Enregistrer checks the folder, writes
 * the credentials, composes the text again around their path, and writes the unit last.
 * AfficherUniteSystemd runs one window at a time, with GOuverte and GFicheUniteSystemd as shared
 * state.
 */
#include "server/console/FicheUniteSystemd.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <sys/stat.h>
#include <unistd.h>

#include "objectdb/localisation/Traduction.h"
#include "platform/FluxFichier.h"
#include "network/VxClient.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "server/ApplicationServeur.h"
#include "server/FormServeurPrincipal.h"
#include "server/IdentifiantsServeur.h"
#include "server/console/CommandesServiceConsole.h"
#include "server/console/FicheGlobalesConsole.h"
#include "ui/FichesGerees.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"

namespace {

constexpr int LargeurFicheUnite = 680;
constexpr int HauteurFicheUnite = 520;
constexpr int MargeFicheUnite = 12;

TFicheUniteSystemd* GFicheUniteSystemd = nullptr;
// True while the modal window is up: it stops a second opening and decides whether
// FicheUniteSystemd() gives the pointer or null.
bool GOuverte = false;

// Adds a slash only where the folder lacks one: "/srv" and "/srv/" both give "/srv/x" for "x", and
// the root "/" gives "/x".
std::string Joindre(const std::string& Dossier, const std::string& Nom) {
  return !Dossier.empty() && Dossier.back() == '/' ? Dossier + Nom : Dossier + "/" + Nom;
}

}  // namespace

bool DossierOuvertAuxAutres(const std::string& Dossier) {
  struct stat Etat {};
  // A path that cannot be examined counts as open, so a failure refuses the folder instead of
  // letting a secret in. stat follows links: a link to a folder is judged by its target.
  if (::stat(Dossier.c_str(), &Etat) != 0 || !S_ISDIR(Etat.st_mode)) return true;
  // Mode 0755 passes this test, 0775 fails on the group bit. The sticky bit is not looked at, so a
  // folder in mode 1777 fails as well.
  if ((Etat.st_mode & (S_IWGRP | S_IWOTH)) != 0) return true;
  // Its owner may grant himself the right at any time.
  return Etat.st_uid != ::geteuid() && Etat.st_uid != 0;
}

TFicheUniteSystemd::TFicheUniteSystemd(QWidget* Proprietaire) : TFiche(Proprietaire) {
  setObjectName("FicheUniteSystemd");
  resize(LargeurFicheUnite, HauteurFicheUnite);
  LabelFichier = new QLabel(this);
  LabelFichier->setObjectName("LabelFichier");
  // The label holds a file name made from the profile, which must not be read as markup.
  LabelFichier->setTextFormat(Qt::PlainText);
  MemoUnite = new QPlainTextEdit(this);
  MemoUnite->setObjectName("MemoUnite");
  MemoUnite->setReadOnly(true);
  // Each line of the unit stays one line on screen, as it will be in the file.
  MemoUnite->setLineWrapMode(QPlainTextEdit::NoWrap);
  CheckIdentifiants = new QCheckBox(this);
  CheckIdentifiants->setObjectName("CheckIdentifiants");
  BtnCopier = new QPushButton(this);
  BtnCopier->setObjectName("BtnCopier");
  BtnEnregistrer = new QPushButton(this);
  BtnEnregistrer->setObjectName("BtnEnregistrer");
  BtnFermer = new QPushButton(this);
  BtnFermer->setObjectName("BtnFermer");
}

void TFicheUniteSystemd::FormCreate() {
  BtnCopier->setText("Copier");
  BtnEnregistrer->setText("Enregistrer...");
  BtnFermer->setText(VersQString(TraduireCle("SupConstFermer")));
  CheckIdentifiants->setText(VersQString(TraduireCle("FicheUniteSystemdAvecIdentifiants")));
  QFont Fixe = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  Fixe.setPixelSize(11);
  MemoUnite->setFont(Fixe);
  LabelFichier->setGeometry(MargeFicheUnite, MargeFicheUnite, LargeurFicheUnite - 2 * MargeFicheUnite, 20);
  // With the constants above, the memo spans 38 to 434, the tick box 442 to 466 and the buttons
  // 478 to 508, which leaves the 12 pixel margin under them. A change to one offset must keep
  // these bands apart.
  MemoUnite->setGeometry(MargeFicheUnite, MargeFicheUnite + 26, LargeurFicheUnite - 2 * MargeFicheUnite, HauteurFicheUnite - 2 * MargeFicheUnite - 100);
  CheckIdentifiants->setGeometry(MargeFicheUnite, HauteurFicheUnite - MargeFicheUnite - 66, LargeurFicheUnite - 2 * MargeFicheUnite, 24);
  const int Y = HauteurFicheUnite - MargeFicheUnite - 30;
  BtnCopier->setGeometry(MargeFicheUnite, Y, 110, 30);
  BtnEnregistrer->setGeometry(MargeFicheUnite + 120, Y, 130, 30);
  BtnFermer->setGeometry(LargeurFicheUnite - MargeFicheUnite - 110, Y, 110, 30);
  QObject::connect(BtnCopier, &QPushButton::clicked, this, [this] { ExecuterProtege([this] { Copier(); }); });
  QObject::connect(BtnEnregistrer, &QPushButton::clicked, this,
                   [this] { ExecuterProtege([this] { BtnEnregistrerClick(); }); });
  QObject::connect(BtnFermer, &QPushButton::clicked, this, [this] { DefinirModalResult(mrOk); });
}

// Needs FProfil and FControleur set. On a refusal it shows the reason and leaves FTexte and the
// memo as they were, so the text on screen and the text saved stay the same.
bool TFicheUniteSystemd::Composer(const std::string& FichierIdentifiants) {
  std::string Erreur;
  const auto Texte = UniteSystemdPlanning(FProfil, FControleur, FichierIdentifiants, Erreur);
  if (!Texte) {
    AfficherErreur(Erreur);
    return false;
  }
  FTexte = *Texte;
  MemoUnite->setPlainText(VersQString(FTexte));
  return true;
}

bool TFicheUniteSystemd::Charger(const std::string& Profil, const std::string& Controleur,
                                 const TypeIdentifiantsService& Identifiants) {
  // Kept before Composer is called below, since it reads the fields; Enregistrer uses them again
  // later.
  FProfil = Profil;
  FControleur = Controleur;
  FIdentifiants = Identifiants;
  DefinirTitre(FormaterTexte(TraduireCle("FicheUniteSystemdTitre"), {Profil}));
  FNomFichier = NomFichierUnite(IdentiteServicePlanning(0, Profil));
  LabelFichier->setText(VersQString(FormaterTexte(TraduireCle("FicheUniteSystemdFichier"), {FNomFichier})));
  // Nothing to save without a login.
  CheckIdentifiants->setEnabled(!Identifiants.Login.empty());
  // Each load starts unticked, so a password reaches the disk only after a tick made for this
  // unit.
  CheckIdentifiants->setChecked(false);
  return Composer("");
}

void TFicheUniteSystemd::Copier() {
  QApplication::clipboard()->setText(VersQString(FTexte));
}

void TFicheUniteSystemd::BtnEnregistrerClick() {
  TAppel Appel(this);
  std::string Dossier;
  const bool Choisi =
      SurChoisirDossier ? SurChoisirDossier(Dossier)
                        : ChoisirRepertoire(Dossier, TraduireCle("SupConstEnregistrer1"), "", this);
  // The result is dropped because Enregistrer has already told the user of its success or failure.
  if (Choisi) Enregistrer(Dossier);
}

bool TFicheUniteSystemd::Enregistrer(const std::string& Dossier) {
  // Tested before the first write and whether or not the box is ticked, so a refused folder
  // receives neither file.
  if (DossierOuvertAuxAutres(Dossier)) {
    AfficherErreur(FormaterTexte(TraduireCle("FicheUniteSystemdDossierOuvert"), {Dossier}));
    return false;
  }
  // A box disabled for want of a login does not count, even if it is ticked by code.
  const bool AvecIdentifiants = CheckIdentifiants->isChecked() && CheckIdentifiants->isEnabled();
  const std::string Identifiants = Joindre(Dossier, NomFichierIdentifiantsUnite);
  if (AvecIdentifiants) {
    std::string Erreur;
    // The credentials go first: if they cannot be written, no unit naming them is saved.
    if (!EcrireFichierIdentifiants(Identifiants, FIdentifiants, Erreur)) {
      AfficherErreur(Erreur);
      return false;
    }
    // The unit names the file where it now lies.
    if (!Composer(Identifiants)) return false;
  }
  const std::string Unite = Joindre(Dossier, FNomFichier);
  std::string Motif;
  // Readable by all, unlike the credentials file: Composer hands over only the path of the
  // credentials, not the login or password.
  if (!plateforme::RemplacerFichier(Unite, FTexte, 0644, Motif)) {
    AfficherErreur(Motif);
    return false;
  }
  std::string Texte = FormaterTexte(TraduireCle("FicheUniteSystemdEnregistree"), {Unite});
  if (AvecIdentifiants)
    Texte += "\n" + FormaterTexte(TraduireCle("FicheUniteSystemdIdentifiantsEnregistres"), {Identifiants});
  AfficherMessageOk(Texte, TypeGenreMessage::GM_Information);
  return true;
}

TFicheUniteSystemd* FicheUniteSystemd() {
  return GOuverte ? GFicheUniteSystemd : nullptr;
}

void AfficherUniteSystemd(TFormServeurPrincipalNouveau& Serveur) {
  if (GOuverte || !VerifierServicePossible(Serveur)) return;
  const std::string Profil = NomProfilServi();
  CreerFicheGeree(GFicheUniteSystemd);
  // The controller this console reaches is the one the service will.
  const TVxClient& Lien = Serveur.ClientControleur();
  const std::string Controleur = Lien.AdresseIpServeur() + ":" + Lien.PortTcpServeur();
  if (GFicheUniteSystemd->Charger(Profil, Controleur, {Serveur.Login, Serveur.MotDePasse})) {
    GOuverte = true;
    // The destructor clears GOuverte on every way out of the block, an exception included;
    // otherwise the command would stay blocked by its own guard.
    struct TFin {
      ~TFin() { GOuverte = false; }
    } Fin;
    GFicheUniteSystemd->MontrerModal();
  }
  // Reached after a refused load as well as after the window closes, so a window created but not
  // shown is released too.
  if (GFicheUniteSystemd) DifferLiberationFiche(GFicheUniteSystemd);
}
