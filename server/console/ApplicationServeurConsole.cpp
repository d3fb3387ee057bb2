/*
 * Puts windows around the planning server: the base class starts and ends the server, and this
 * code adds the console between the two. Initialiser installs program-wide settings and hooks,
 * keeping the values they replace, then creates the windows; Finaliser undoes this while the
 * server still exists and then runs the base class. FConsoleInitialisee tells whether that set-up
 * is in force and guards both ends as well as the session's end. A closed window and an ending
 * desktop session both lead to Arreter, which merely asks for the stop: the windows are freed
 * later.
 */
#include "server/console/ApplicationServeurConsole.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QSessionManager>
#include <csignal>
#include <iostream>

#include "base/OuvertureBase.h"
#include "fenetres/Connexion.h"
#include "model/tables/Voisinage.h"
#include "network/CommunicationTcpServeur.h"
#include "platform/Boucle.h"
#include "platform/SignalBoucle.h"
#include "runtime/Registre.h"
#include "objectdb/localisation/Traduction.h"
#include "server/FormServeurPrincipal.h"
#include "server/IdentifiantsServeur.h"
#include "server/console/FenetreServeurPrincipal.h"
#include "server/console/FicheGlobalesConsole.h"
#include "server/console/FicheLoginControleur.h"
#include "server/console/GalerieConsole.h"
#include "ui/Dialogue.h"
#include "ui/Fiche.h"
#include "ui/FichesGerees.h"
#include "ui/ImagesDessinees.h"
#include "ui/Patience.h"

bool TApplicationServeurConsole::TFiltreFermeture::eventFilter(QObject* Objet, QEvent* Evenement) {
  if (Evenement->type() == QEvent::Close) {
    // The window stays until the finalisation frees it: an accepted close stops the loop, and the
    // program ends as the daemon does on SIGTERM.
    Evenement->ignore();
    if (auto* Fenetre = dynamic_cast<TFenetreServeurPrincipal*>(Objet); Fenetre && Fenetre->FormCloseQuery())
      FApplication.Arreter();
    // True ends the delivery here, so the window's own close handling does not run, whether the
    // query was accepted or refused.
    return true;
  }
  return QObject::eventFilter(Objet, Evenement);
}

TApplicationServeurConsole::TApplicationServeurConsole() = default;

TApplicationServeurConsole::~TApplicationServeurConsole() {
  // The signal watcher goes before the photographer its callback uses. After Finaliser both are
  // already null and resetting them again does nothing.
  FSignalGalerie.reset();
  FPhotographe.reset();
  LibererFenetres();
}

TFenetreServeurPrincipal* TApplicationServeurConsole::Fenetre() const { return FFenetre.data(); }
TFicheLoginControleur* TApplicationServeurConsole::FicheLogin() const { return FFicheLogin.data(); }
TFichePatienceConnexion* TApplicationServeurConsole::FichePatience() const { return FFichePatience.data(); }

void TApplicationServeurConsole::Initialiser() {
  TApplicationServeur::Initialiser();
  // The flag keeps the set-up from running twice: a second run would save the console's own hooks
  // as the previous ones, and Finaliser would then put those back.
  if (NiveauInitialisation() != 1 || FConsoleInitialisee) return;
  FConsoleInitialisee = true;
  TFormServeurPrincipalNouveau& Serveur = *FormServeurPrincipal();

  if (const QImage* Icone = ImageDessinee("KYSERVEUR")) QApplication::setWindowIcon(QIcon(QPixmap::fromImage(*Icone)));
  // With Qt's default, the last window closed would quit the loop by itself, past the close query
  // and Arreter. The former value is kept for Finaliser.
  FQuitterSurDerniereFenetre = QApplication::quitOnLastWindowClosed();
  QApplication::setQuitOnLastWindowClosed(false);
  // The console's menus are drawn in its window, never handed to the desktop: without this, the
  // first menu bar asks the platform for one of its own, which looks for a session bus (and may
  // start a program to find one) while the start waits.
  FSansMenuNatifAvant = QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar);
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar, true);

  // A login refused is told and asked again: someone is here to type another.
  Serveur.SurLoginRefuse = nullptr;
  Serveur.EtatDemandeLogin = DemandeInvite;
  // The hook receives the mode first, while ConfirmerMotDePasseUtilisateur takes the profile
  // first. Both are int32_t here, so a swap would go unnoticed by the compiler.
  Serveur.SurConfirmerMotDePasse = [](int32_t Mode, int32_t Profil) {
    return ConfirmerMotDePasseUtilisateur(Profil, Mode);
  };
  // An unreadable file throws from here, before any window is created.
  if (!OptionsServeur().Identifiants.empty()) LireIdentifiantsConsole();

  FDialogues = std::make_unique<TDialoguesConsole>();
  // The registration answers the dialogs it replaces, as the patience hook does below; Finaliser
  // hands both back.
  FDialoguesPrecedents = EnregistrerDialogues(FDialogues.get());
  FCrochetPrecedent = DefinirCrochetPatience(CrochetPatienceConsole);

  FGlobalesConsole = std::make_unique<TFicheGlobalesConsole>(*FicheGlobales());
  // Read before the next line replaces it, otherwise the console's own globals would be kept as
  // the previous ones.
  FGlobalesConsolePrecedente = FicheGlobalesConsole();
  DefinirFicheGlobalesConsole(FGlobalesConsole.get());
  FFenetre = TFiche::Creer<TFenetreServeurPrincipal>(Serveur);
  FFenetre->DefinirTitre(Titre());
  FFicheLogin = TFiche::Creer<TFicheLoginControleur>(&Serveur);
  FFichePatience = TFiche::Creer<TFichePatienceConnexion>();
  // The main window is given the two connection windows before it becomes the server's display, so
  // it already knows them when state changes start to reach it.
  FFenetre->DefinirFenetresConnexion(FFicheLogin, FFichePatience);
  Serveur.DefinirAffichage(FFenetre);
  DefinirFichePrincipale(FFenetre);
  FFenetre->installEventFilter(&FFiltreFermeture);
  // The context object is qApp, which can outlive this application object, and the lambda holds
  // this: the connection is kept so that Finaliser can cut it.
  FConnexionSession = QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                                       [this](QSessionManager& Gestionnaire) { FinSession(Gestionnaire); });
  FFenetre->show();
  if (!OptionsServeur().Galerie.empty()) {
    // Without a current loop there is neither photographer nor signal watcher, and Photographe()
    // stays null.
    if (plateforme::IBoucle* Boucle = plateforme::BoucleCourante()) {
      FPhotographe = std::make_unique<TPhotographeGalerie>(*Boucle, OptionsServeur().Galerie);
      FSignalGalerie = std::make_unique<plateforme::TSignalSurBoucle>(*Boucle, SIGUSR1, [this] { PhotographierGalerie(); });
    }
  }
}

void TApplicationServeurConsole::PhotographierGalerie() {
  if (!FPhotographe) return;
  // Copied into the callback, which may run after this function has returned.
  const std::string Dossier = OptionsServeur().Galerie;
  FPhotographe->Commencer([Dossier](const TPhotographeGalerie::TypeBilan& Bilan) {
    // What the pass showed, in the trace whatever its level: the operator asked for it.
    std::string Codes;
    // The separator depends on what is already joined: AB then CD gives "AB, CD", with nothing
    // before the first code.
    for (const std::string& Code : Bilan.CodesConnectes) Codes += (Codes.empty() ? "" : ", ") + Code;
    TracerTables("Galerie : " + std::to_string(Bilan.Ecrites) + " images sur " + std::to_string(Bilan.Lignes) +
                 " dans " + Dossier + " ; connect\xE9s : " + Codes);
    std::cout << "galerie " << Bilan.Ecrites << " " << Dossier << std::endl;
  });
}

void TApplicationServeurConsole::FinSession(QSessionManager& Gestionnaire) {
  // Permission obtained here lasts until release(), so the close query is asked while the session
  // manager lets the program interact. A refusal is then passed on with cancel().
  const bool Interaction = Gestionnaire.allowsInteraction();
  const bool Arret = FinSessionBureau(Interaction);
  if (Interaction) {
    Gestionnaire.release();
    if (!Arret) Gestionnaire.cancel();
  }
}

bool TApplicationServeurConsole::FinSessionBureau(bool InteractionPermise) {
  TFormServeurPrincipalNouveau* Serveur = FormServeurPrincipal();
  if (!Serveur || !FConsoleInitialisee) return false;
  if (InteractionPermise) {
    // A main window already destroyed counts as a refusal, since nobody can be asked.
    if (!FFenetre || !FFenetre->FormCloseQuery()) return false;
  } else {
    // The session may be cut short right after this answer: what would be lost is kept now.
    if (FicheGlobales() && FicheGlobales()->BaseAEnregistrer()) SauverBase(true);
    // The settings are written whether or not there was a base to save.
    TRegistre Reglages(CleRegistreServeur);
    Serveur->EcrireParametres(Reglages);
  }
  Arreter();
  return true;
}

void TApplicationServeurConsole::Arreter() {
  // A routine set by the caller replaces the loop's stop, it does not add to it. With neither a
  // routine nor a current loop, nothing happens.
  if (SurArretAccepte)
    SurArretAccepte();
  else if (plateforme::IBoucle* Boucle = plateforme::BoucleCourante())
    Boucle->DemanderArret();
}

void TApplicationServeurConsole::LireIdentifiantsConsole() {
  TFormServeurPrincipalNouveau& Serveur = *FormServeurPrincipal();
  std::string Erreur;
  const std::optional<TypeIdentifiantsService> Identifiants =
      LireFichierIdentifiants(OptionsServeur().Identifiants, Erreur);
  // The exception carries the reason the reading left in Erreur. The server's login fields are
  // touched only past this point, so a failure leaves them as they were.
  if (!Identifiants) throw EErreurConfiguration(Erreur);
  // The password never reaches a trace.
  Serveur.Tracer("Login r\xE9" "cup\xE9r\xE9 du fichier d'identifiants : \"" + Identifiants->Login + "\"");
  Serveur.Login = Identifiants->Login;
  Serveur.MotDePasse = Identifiants->MotDePasse;
  Serveur.LoginConnu = true;
}

void TApplicationServeurConsole::LibererFenetres() {
  // The main window goes last because it was handed the other two. The QPointers read null for a
  // window already destroyed, which is then skipped.
  for (TFiche* Fiche : {static_cast<TFiche*>(FFicheLogin.data()), static_cast<TFiche*>(FFichePatience.data()),
                        static_cast<TFiche*>(FFenetre.data())})
    if (Fiche) Fiche->Detruire();
}

void TApplicationServeurConsole::Finaliser() {
  if (NiveauInitialisation() == 1 && FConsoleInitialisee) {
    FConsoleInitialisee = false;
    // Stopped first, so that no signal can start a pass over windows that are being taken down.
    FSignalGalerie.reset();
    FPhotographe.reset();
    if (FFenetre) FFenetre->MasquerPanneaux();
    LibererFichesDifferees();
    // Removed before the windows are freed: a close event during their destruction would otherwise
    // be swallowed and might ask the close query again.
    if (FFenetre) FFenetre->removeEventFilter(&FFiltreFermeture);
    QObject::disconnect(FConnexionSession);
    LibererFenetres();
    if (TFormServeurPrincipalNouveau* Serveur = FormServeurPrincipal()) {
      // The planning is unloaded by the server's finalisation, its windows gone: told to nobody.
      Serveur->DefinirAffichage(&FMuet);
      // A null routine means nobody can confirm: CommandeEnvoiBaseAssistance refuses at once when
      // it finds none.
      Serveur->SurConfirmerMotDePasse = nullptr;
    }
    DefinirFichePrincipale(nullptr);
    // The previous globals are put back before the console's are freed, so the program-wide
    // pointer does not dangle in between. The dialogs below follow the same order.
    DefinirFicheGlobalesConsole(FGlobalesConsolePrecedente);
    FGlobalesConsole.reset();
    DefinirCrochetPatience(FCrochetPrecedent);
    EnregistrerDialogues(FDialoguesPrecedents);
    FDialogues.reset();
    QApplication::setQuitOnLastWindowClosed(FQuitterSurDerniereFenetre);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar, FSansMenuNatifAvant);
    QApplication::setWindowIcon(QIcon());
  }
  // Runs even when the console part was skipped, so that each call reaches the base class.
  TApplicationServeur::Finaliser();
}

void TApplicationServeurConsole::AfficherMessageApplication(std::string_view Titre, std::string_view Texte) {
  if (!PeutDemander()) {
    TApplicationServeur::AfficherMessageApplication(Titre, Texte);
    return;
  }
  AfficherMessageOk(std::string(Texte), TypeGenreMessage::GM_Information, std::string(Titre));
}

void TApplicationServeurConsole::AfficherRapport(std::string_view Titre, std::string_view Texte) {
  if (!AfficherRapportFenetre(Titre, Texte)) TApplicationServeur::AfficherRapport(Titre, Texte);
}
