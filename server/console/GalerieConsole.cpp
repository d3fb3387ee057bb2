#include "server/console/GalerieConsole.h"

#include <QDir>

#include "base/Sauvegardes.h"
#include "server/console/AboutBox.h"
#include "server/console/ChoixRepertoireDialog.h"
#include "server/console/FicheArchivageEtSauvegarde.h"
#include "server/console/FicheExportationAutoQuivel.h"
#include "server/console/FicheListeProfilsServeur.h"
#include "server/console/FicheMessagerieElectronique.h"
#include "server/console/FicheParametreInternet.h"
#include "server/console/FicheParametresAutorisations.h"
#include "server/console/FicheRechercherBase.h"
#include "ui/TexteQt.h"

namespace {

// The settings panel in one of its states, over the defaults of a base; the settings it reads are
// put back before it is returned.
TFiche* OuvrirArchivageEtSauvegarde(bool AvecBase, bool Exclusif) {
  const TypeParametresSauvegarde Sauvegarde = ParametresSauvegarde;
  const TypeParametresArchivage Archivage = ParametresArchivage;
  DossiersSauvegardeParDefaut("/home/planning/bases/Lycee.SMP", ParametresSauvegarde, ParametresArchivage,
                              MaintenantBoucle());
  auto* Fiche = TFiche::Creer<TFicheArchivageEtSauvegarde>();
  Fiche->MontrerEtat(AvecBase, Exclusif);
  ParametresSauvegarde = Sauvegarde;
  ParametresArchivage = Archivage;
  return Fiche;
}

}  // namespace

std::span<const TypeFenetreGalerie> GalerieConsole() {
  static const TypeFenetreGalerie Fenetres[] = {
      {"TFicheRechercherBase",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheRechercherBase>()); },
       {626, 439}},
      {"TChoixRepertoireDialog",
       [] {
         auto* Dialogue = TFiche::Creer<TChoixRepertoireDialog>();
         Dialogue->ChangerDossier(DepuisQString(QDir::tempPath()));
         return static_cast<TFiche*>(Dialogue);
       },
       {420, 320}},
      {"TFicheParametreInternet",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheParametreInternet>()); },
       {552, 459}},
      {"TFicheMessagerieElectronique",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheMessagerieElectronique>()); },
       {558, 436}},
      {"TFicheParametresAutorisations",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheParametresAutorisations>()); },
       {380, 325}},
      {"TAboutBox", [] { return static_cast<TFiche*>(TFiche::Creer<TAboutBox>()); }, {345, 410}},
      {"TFicheListeProfilsServeur",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheListeProfilsServeur>()); },
       {760, 360}},
      {"TFicheArchivageEtSauvegarde", [] { return OuvrirArchivageEtSauvegarde(true, false); }, {620, 360}},
      {"TFicheArchivageEtSauvegarde-exclusif",
       [] { return OuvrirArchivageEtSauvegarde(true, true); },
       {620, 360}},
      {"TFicheArchivageEtSauvegarde-sans-base",
       [] { return OuvrirArchivageEtSauvegarde(false, false); },
       {620, 360}},
      {"TFicheExportationAutoQuivel",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheExportationAutoQuivel>()); },
       {503, 234}},
  };
  return Fenetres;
}
