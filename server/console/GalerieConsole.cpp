#include "server/console/GalerieConsole.h"

#include <QDir>

#include "server/console/AboutBox.h"
#include "server/console/ChoixRepertoireDialog.h"
#include "server/console/FicheListeProfilsServeur.h"
#include "server/console/FicheMessagerieElectronique.h"
#include "server/console/FicheParametreInternet.h"
#include "server/console/FicheParametresAutorisations.h"
#include "server/console/FicheRechercherBase.h"
#include "ui/TexteQt.h"

std::span<const TypeFenetreGalerie> GalerieConsole() {
  static const TypeFenetreGalerie Fenetres[] = {
      {"TFicheRechercherBase", [] { return static_cast<TFiche*>(TFiche::Creer<TFicheRechercherBase>()); }, {626, 439}},
      {"TChoixRepertoireDialog",
       [] {
         auto* Dialogue = TFiche::Creer<TChoixRepertoireDialog>();
         Dialogue->ChangerDossier(DepuisQString(QDir::tempPath()));
         return static_cast<TFiche*>(Dialogue);
       },
       {420, 320}},
      {"TFicheParametreInternet", [] { return static_cast<TFiche*>(TFiche::Creer<TFicheParametreInternet>()); },
       {552, 459}},
      {"TFicheMessagerieElectronique",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheMessagerieElectronique>()); }, {558, 436}},
      {"TFicheParametresAutorisations",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheParametresAutorisations>()); },
       {380, 325}},
      {"TAboutBox", [] { return static_cast<TFiche*>(TFiche::Creer<TAboutBox>()); }, {345, 410}},
      {"TFicheListeProfilsServeur", [] { return static_cast<TFiche*>(TFiche::Creer<TFicheListeProfilsServeur>()); },
       {760, 360}},
  };
  return Fenetres;
}
