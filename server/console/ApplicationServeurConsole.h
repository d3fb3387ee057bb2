// The server with its console: the same application, start-up sequence, settings, base and data
// server as the daemon's, with windows in place of the operator log.
//
// Its initialisation is the server's, then the program's icon, the console's half of the globals
// (the base and file dialogs), the main window, the controller
// login window and the connection-wait window; the main window becomes the main object's display,
// the system's message box and wait window take the program's questions, and the administrator's
// confirmation goes through the login dialog. A refused controller login is told and asked again
// instead of ending the program. `--identifiants FICHIER` makes the login known from the start
// (read as a service reads its file, with the console's own application code).
//
// Closing the main window asks its close query (the administrator's word, and the quit question
// while nobody uses the served planning); once it is given the loop stops and the program ends as
// the daemon does on SIGTERM, which stops it likewise. The window is never just hidden: a server
// that went on serving unseen would surprise its users. The end of the desktop session asks the
// same when the session manager lets it; otherwise the settings are written and a base to save is
// saved at once, and the program stops silently. Its finalisation hides the panels, frees the forms
// queued for release and the windows, puts back every seam it set, then runs the server's.
// With `--galerie DOSSIER`, SIGUSR1 (through the loop) has the gallery pictured into that folder from
// the screen, one window a turn while requests are served, then one line "galerie N DOSSIER" on the
// standard output, N the pictures written; a signal during a pass asks nothing more. The console
// leaves SIGUSR1 alone without it (a daemon's SIGUSR1 saves its base).
// Main thread only; needs a QApplication (the console's units check it).
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "runtime/Dialogues.h"
#include "server/AffichageServeur.h"
#include "server/ApplicationServeur.h"

class QSessionManager;
class TDialoguesConsole;
class TFenetreServeurPrincipal;
class TFicheLoginControleur;
class TFicheGlobalesConsole;
class TFichePatienceConnexion;
class TPhotographeGalerie;
namespace plateforme {
class TSignalSurBoucle;
}

class TApplicationServeurConsole : public TApplicationServeur {
  KY_CLASSE(TApplicationServeurConsole, TApplicationServeur)
 public:
  TApplicationServeurConsole();
  ~TApplicationServeurConsole() override;

  void Initialiser() override;
  void Finaliser() override;
  // The message box: information, OK (the operator log when nobody can be asked).
  void AfficherMessageApplication(std::string_view Titre, std::string_view Texte) override;
  // The progress window held until "Fermer" (the operator log when nobody can be asked).
  void AfficherRapport(std::string_view Titre, std::string_view Texte) override;

  // The windows, between the initialisation and the finalisation (else null).
  TFenetreServeurPrincipal* Fenetre() const;
  // The gallery's photographer with --galerie, else null.
  TPhotographeGalerie* Photographe() const { return FPhotographe.get(); }
  TFicheLoginControleur* FicheLogin() const;
  TFichePatienceConnexion* FichePatience() const;
  // The end of the desktop session: with interaction allowed, the main window's close query;
  // without, the settings written and a base to save saved at once. True when the program stops
  // (its loop asked to), False when the session's end is refused.
  bool FinSessionBureau(bool InteractionPermise);
  // What a close or a session's end accepted does: the loop asked to stop by default (a stop is
  // never taken back, so tests put their own).
  std::function<void()> SurArretAccepte;

 private:
  // A close of the main window runs its close query; the window is never just hidden.
  class TFiltreFermeture : public QObject {
   public:
    explicit TFiltreFermeture(TApplicationServeurConsole& Application) : FApplication(Application) {}
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

   private:
    TApplicationServeurConsole& FApplication;
  };
  void Arreter();
  // Told nothing: the display while the windows are gone and the server ends.
  class TAffichageMuet final : public IAffichageServeur {
   public:
    void EtatChange(TypeEtatServeurPrincipal, TypeEtatServeurPrincipal) override {}
  };
  void LireIdentifiantsConsole();
  void PhotographierGalerie();
  // The desktop session ends (QGuiApplication::commitDataRequest).
  void FinSession(QSessionManager& Gestionnaire);
  void LibererFenetres();

  QPointer<TFenetreServeurPrincipal> FFenetre;
  QPointer<TFicheLoginControleur> FFicheLogin;
  QPointer<TFichePatienceConnexion> FFichePatience;
  std::unique_ptr<TFicheGlobalesConsole> FGlobalesConsole;
  TFicheGlobalesConsole* FGlobalesConsolePrecedente = nullptr;
  std::unique_ptr<TDialoguesConsole> FDialogues;
  std::unique_ptr<TPhotographeGalerie> FPhotographe;
  std::unique_ptr<plateforme::TSignalSurBoucle> FSignalGalerie;
  IDialogues* FDialoguesPrecedents = nullptr;
  TypeCrochetPatience FCrochetPrecedent = nullptr;
  TFiltreFermeture FFiltreFermeture{*this};
  TAffichageMuet FMuet;
  bool FQuitterSurDerniereFenetre = true;
  bool FSansMenuNatifAvant = false;
  bool FConsoleInitialisee = false;
  QMetaObject::Connection FConnexionSession;
};
