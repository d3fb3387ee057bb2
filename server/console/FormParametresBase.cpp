/*
 * Runs the console's base panel through a single form whose PanelPrincipal is lent to a host and
 * later taken back. File-level variables hold the shown form, its flags and the actions given by
 * the caller. AfficherPanneauBase fills them, the button handlers read them and MasquerPanneauBase
 * clears them. Handlers end a running entry first, then open a dialog or a sub-panel. Since
 * dialogs turn the event loop, code that follows one goes back through the file-level pointer
 * instead of relying on the form being still shown.
 */
#include "server/console/FormParametresBase.h"

#include <QLabel>
#include <algorithm>

#include "base/OuvertureBase.h"
#include "fenetres/Connexion.h"
#include "fenetres/OutilsFenetresUtilisateurs.h"
#include "model/tables/FichiersBase.h"
#include "network/VxServeurDonnees.h"
#include "objectdb/localisation/Traduction.h"
#include "server/FormServeurPrincipal.h"
#include "server/console/BoutonsVerts.h"
#include "server/console/FicheArchivageEtSauvegarde.h"
#include "server/console/FicheGlobalesConsole.h"
#include "server/console/FicheParametresAutorisations.h"
#include "server/console/FicheRechercherBase.h"
#include "server/console/FormListeUtilisateursConnectes.h"
#include "ui/Alignement.h"
#include "ui/BoutonRapide.h"
#include "ui/FichesGerees.h"
#include "ui/Panneaux.h"
#include "ui/Ressources.h"
#include "ui/Saisies.h"
#include "ui/TexteQt.h"
#include "users/BaseUtilisateurs.h"
#include "users/DroitsUtilisateur.h"

namespace {

// The form whose panel is lent, which is not necessarily the only instance: the gallery makes
// others through TFiche::Creer without setting this pointer.
TFormParametresBase* FicheParametresBase = nullptr;
// Shared by all instances of the form. SousPanneau goes with the two flags that follow it: a
// sub-panel click sets it with one of them, and MasquerSousPanneau clears all three.
TypeEtatPanneauBase EtatParametresBase;
TypeActionsPanneauBase Actions;

constexpr int MargeGauche = 12;
constexpr int GroupeSousPanneaux = 1;

// A running in-place entry is ended first; False when it would not end.
bool ServeurActif() {
  // A data server that was not created counts as inactive, so the create, open and search buttons
  // stay enabled then.
  return ServeurDonnees && ServeurDonnees->Actif();
}

// Calling an empty std::function throws std::bad_function_call, so the test is what lets a caller
// leave an action out.
void Appeler(const std::function<void()>& Routine) {
  if (Routine) Routine();
}

// Gives the five buttons one size. PanelPrincipalPostResize depends on that: it takes the first
// button's height for the spacing and its width for the whole column.
TTyxSpeedButton* NouveauBoutonParametres(QWidget* Parent, const char* Nom, const std::string& Caption) {
  constexpr int LargeurBouton = 200;
  constexpr int HauteurBouton = 40;
  return NouveauBoutonVert(Parent, Nom, Caption, 13, LargeurBouton, HauteurBouton);
}

void MarquerBoutonParametres(TTyxSpeedButton& Bouton, bool Enfonce) {
  MarquerBoutonVert(Bouton, Enfonce, 13);
}

}  // namespace

TFormParametresBase::TFormParametresBase() {
  setObjectName("FormParametresBase");
  resize(760, 420);
  FDisposition = new TDispositionAlignee(this);
  PanelPrincipal = new TTyxPanel(this);
  PanelPrincipal->setObjectName("PanelPrincipal");
  PanelPrincipal->DefinirBevelOuter(TypeBiseau::bvNone);
  FDisposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);
  ImageFond = new QLabel(PanelPrincipal);
  ImageFond->setObjectName("ImageFond");
  ImageFond->setScaledContents(true);
  BtnCreerNouvelleBase = NouveauBoutonParametres(PanelPrincipal, "BtnCreerNouvelleBase",
                                       TraduireCle("KyServeurPrincipalNouveauCreerNouvelleBase"));
  BtnOuvrirBase = NouveauBoutonParametres(PanelPrincipal, "BtnOuvrirBase",
                                TraduireCle("KyServeurPrincipalNouveauOuvrirBaseExistante"));
  BtnRechercherBase = NouveauBoutonParametres(PanelPrincipal, "BtnRechercherBase",
                                    TraduireCle("KyServeurPrincipalNouveauRechercherBase"));
  BtnAfficherUtilisateursConnectes = NouveauBoutonParametres(PanelPrincipal, "BtnAfficherUtilisateursConnectes",
                                                   TraduireCle("SupConstClients_connect\xE9s3"));
  // Key in Latin-1: \xE8 is one byte, and the escape stops at the t, which is no hexadecimal
  // digit. Writing the accent in UTF-8 would make it two bytes and so a different key.
  BtnParametrerSauvegardeArchivage = NouveauBoutonParametres(PanelPrincipal, "BtnParametrerSauvegardeArchivage",
                                                   TraduireCle("SupConstParam\xE8tres_de_sauvegarde4"));
  // One group for both, so pressing one releases the other. AllowAllUp is needed for the state
  // with no sub-panel, where neither is down.
  for (TTyxSpeedButton* B : {BtnAfficherUtilisateursConnectes, BtnParametrerSauvegardeArchivage}) {
    B->DefinirGroupIndex(GroupeSousPanneaux);
    B->DefinirAllowAllUp(true);
  }
  EdTPanelAffichage = new TTyxPanel(PanelPrincipal);
  EdTPanelAffichage->setObjectName("EdTPanelAffichage");
  EdTPanelAffichage->DefinirBevelOuter(TypeBiseau::bvNone);
}

TFormParametresBase::~TFormParametresBase() {
  // Compares before clearing, because the destruction of another instance, such as a gallery one,
  // must leave the shown panel's pointer alone.
  if (FicheParametresBase == this) FicheParametresBase = nullptr;
}

void TFormParametresBase::FormCreate() {
  const auto Fond = ChargerImageRessource<TJPEGImage>("FONDECRANSERVEUR");
  ImageFond->setPixmap(QPixmap::fromImage(Fond->Image));
  // The background fills the whole panel, so it has to stay beneath the buttons and the display
  // area.
  ImageFond->lower();
  EdTPanelAffichage->hide();
  BtnCreerNouvelleBase->OnClick = [this](TTyxSpeedButton&) { BtnCreerNouvelleBaseClick(); };
  BtnOuvrirBase->OnClick = [this](TTyxSpeedButton&) { BtnOuvrirBaseClick(); };
  BtnRechercherBase->OnClick = [this](TTyxSpeedButton&) { BtnRechercherBaseClick(); };
  BtnAfficherUtilisateursConnectes->OnClick = [this](TTyxSpeedButton&) {
    BtnAfficherUtilisateursConnectesClick();
  };
  BtnParametrerSauvegardeArchivage->OnClick = [this](TTyxSpeedButton&) {
    BtnParametrerSauvegardeArchivageClick();
  };
  // While the panel is lent, its size follows the host and not this form, so resizeEvent alone
  // would miss the changes.
  PanelPrincipal->OnPostResize = [this](TTyxCustomPanel&) { PanelPrincipalPostResize(); };
  PanelPrincipalPostResize();
}

void TFormParametresBase::resizeEvent(QResizeEvent* Evenement) {
  TFiche::resizeEvent(Evenement);
  PanelPrincipalPostResize();
}

void TFormParametresBase::PanelPrincipalPostResize() {
  const int Largeur = PanelPrincipal->width();
  const int Hauteur = PanelPrincipal->height();
  ImageFond->setGeometry(0, 0, Largeur, Hauteur);
  const int Gauche = MargeGauche;
  const int Bouton = BtnCreerNouvelleBase->height();
  // Too low a panel puts the buttons one under the other from the top.
  const int Ecart = std::max((Hauteur - 5 * Bouton) / 6, 0);
  int Haut = Ecart;
  for (TTyxSpeedButton* B : {BtnCreerNouvelleBase, BtnOuvrirBase, BtnRechercherBase,
                             BtnAfficherUtilisateursConnectes, BtnParametrerSauvegardeArchivage}) {
    B->move(Gauche, Haut);
    Haut += B->height() + Ecart;
  }
  // The column takes the button width and a margin on both sides: 200 + 2 * 12 = 224. A panel 760
  // wide leaves 536 to the display area, and one narrower than 224 leaves 0 rather than a negative
  // width.
  const int Debut = BtnCreerNouvelleBase->width() + 2 * Gauche;
  EdTPanelAffichage->setGeometry(Debut, 0, std::max(Largeur - Debut, 0), Hauteur);
}

// Works from the conditions to the display: first the enabling, then the flags of sub-panels no
// longer allowed, then the area, and the button marks last, since they are drawn from the flags.
void TFormParametresBase::Rafraichir() {
  const bool Actif = ServeurActif();
  BtnCreerNouvelleBase->setEnabled(!Actif);
  BtnOuvrirBase->setEnabled(!Actif);
  BtnRechercherBase->setEnabled(!Actif);
  BtnAfficherUtilisateursConnectes->setEnabled(Actif);
  if (!Actif) {
    BtnAfficherUtilisateursConnectes->SetDown(false);
    MasquerUtilisateursConnectes();
    EtatParametresBase.UtilisateursConnectes = false;
  }
  BtnParametrerSauvegardeArchivage->setEnabled(BaseChargee);
  if (!BaseChargee) {
    MasquerParametresSauvegarde();
    EtatParametresBase.ParametresSauvegarde = false;
  }
  // The area is hidden only when both flags are down. If the server stops while the backups are
  // shown over a loaded base, the area stays open.
  if (!EtatParametresBase.UtilisateursConnectes && !EtatParametresBase.ParametresSauvegarde) {
    EtatParametresBase.SousPanneau = false;
    EdTPanelAffichage->hide();
  }
  ActualiserParametresSauvegarde();
  RafraichirUtilisateursConnectes();
  MettreAJourBoutons();
}

void TFormParametresBase::MettreAJourBoutons() {
  MarquerBoutonParametres(*BtnAfficherUtilisateursConnectes, EtatParametresBase.UtilisateursConnectes);
  MarquerBoutonParametres(*BtnParametrerSauvegardeArchivage, EtatParametresBase.ParametresSauvegarde);
}

void TFormParametresBase::MasquerSousPanneau() {
  MasquerParametresSauvegarde();
  MasquerUtilisateursConnectes();
  // Clears the flags after both sub-panels are hidden. A click handler that opens a sub-panel must
  // therefore set its own flags after this call.
  EtatParametresBase.SousPanneau = EtatParametresBase.UtilisateursConnectes = EtatParametresBase.ParametresSauvegarde = false;
  EdTPanelAffichage->hide();
}

void TFormParametresBase::BtnCreerNouvelleBaseClick() {
  if (!SaisieTerminee()) return;
  TAppel Appel(this);
  // The time grid comes first: when it is refused, no file name is asked for. An empty Cible, from
  // a missing FicheGlobalesConsole or an empty answer, creates nothing.
  if (ParametrerGrilleHoraire()) {
    const std::string Cible =
        FicheGlobalesConsole() ? FicheGlobalesConsole()->DemanderNouvelleBase() : std::string();
    if (!Cible.empty()) CreerNouvelleBase(Cible);
  }
  Appeler(Actions.RafraichirPanneaux);
  // The free function, not Rafraichir: it tests the shown form again, and the dialogs or the
  // action above may have hidden this one. It runs whether or not a base was created.
  RafraichirPanneauBase();
}

void TFormParametresBase::BtnOuvrirBaseClick() {
  if (!SaisieTerminee()) return;
  TAppel Appel(this);
  const std::string Fichier =
      FicheGlobalesConsole() ? FicheGlobalesConsole()->DemanderOuvrirBase() : std::string();
  if (!Fichier.empty() && Actions.OuvrirBase) Actions.OuvrirBase(Fichier);
  Appeler(Actions.RafraichirPanneaux);
  RafraichirPanneauBase();
}

void TFormParametresBase::BtnRechercherBaseClick() {
  if (!SaisieTerminee()) return;
  TAppel Appel(this);
  Appeler(Actions.RechercherBase);
}

void TFormParametresBase::BtnAfficherUtilisateursConnectesClick() {
  if (!SaisieTerminee()) return;
  // A click while the list is already shown leaves it open. MettreAJourBoutons still runs below,
  // so that the button's mark matches the flag again.
  if (!EtatParametresBase.UtilisateursConnectes) {
    MasquerSousPanneau();
    EtatParametresBase.SousPanneau = EtatParametresBase.UtilisateursConnectes = true;
    EdTPanelAffichage->show();
    AfficherUtilisateursConnectes(*EdTPanelAffichage);
  }
  MettreAJourBoutons();
}

void TFormParametresBase::BtnParametrerSauvegardeArchivageClick() {
  if (!SaisieTerminee()) return;
  TAppel Appel(this);
  if (!EtatParametresBase.ParametresSauvegarde) {
    const bool Accepte =
        Actions.ConfirmerSauvegarde
            ? Actions.ConfirmerSauvegarde()
            : ConfirmerMotDePasseUtilisateur(NumeroProfilCourant, ConfirmationAdministrateurPlanning);
    // The password dialog ran the loop: the panel may have gone.
    if (Accepte && FicheParametresBase == this && BaseChargee) {
      MasquerSousPanneau();
      EtatParametresBase.SousPanneau = EtatParametresBase.ParametresSauvegarde = true;
      EdTPanelAffichage->show();
      AfficherParametresSauvegarde(*EdTPanelAffichage);
    }
  }
  if (FicheParametresBase == this) MettreAJourBoutons();
}

void TFormParametresBase::RendrePanneau() {
  // Nothing to do when the panel was not lent or has already come back, so a second call is
  // harmless.
  if (PanelPrincipal->parentWidget() == this) return;
  if (QWidget* Hote = PanelPrincipal->parentWidget())
    if (QLayout* Disposition = Hote->layout()) Disposition->removeWidget(PanelPrincipal);
  // Makes the panel a Qt child of the form again, so that it is deleted with the form instead of
  // staying under the host.
  PanelPrincipal->setParent(this);
  FDisposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);
}

// ---------------------------------------------------------------------------- routines

const TypeEtatPanneauBase& EtatPanneauBase() {
  return EtatParametresBase;
}

TFormParametresBase* FormParametresBase() {
  return EtatParametresBase.Affiche ? FicheParametresBase : nullptr;
}

void AfficherPanneauBase(TTyxCustomPanel& Hote, TypeActionsPanneauBase NouvellesActions) {
  // A second call while shown keeps the first host and the first actions; NouvellesActions is
  // dropped.
  if (EtatParametresBase.Affiche && FicheParametresBase) return;
  LibererFichesDifferees();
  Actions = std::move(NouvellesActions);
  FicheParametresBase = TFiche::Creer<TFormParametresBase>();
  // Flags start from scratch, so a new panel opens without a sub-panel. They must be set before
  // Rafraichir, which reads them.
  EtatParametresBase = TypeEtatPanneauBase{};
  EtatParametresBase.Affiche = true;
  FicheParametresBase->Rafraichir();
  FicheParametresBase->MettreAJourBoutons();
  Hote.Disposition().Ajouter(FicheParametresBase->PanelPrincipal, TypeAlignement::alClient);
  FicheParametresBase->PanelPrincipal->show();
  FicheParametresBase->PanelPrincipalPostResize();
}

void AfficherPanneauBase(TTyxCustomPanel& Hote, TFormServeurPrincipalNouveau& Serveur,
                         std::function<void()> RafraichirPanneaux) {
  // Both lambdas hold Serveur by reference, so it must live until MasquerPanneauBase empties
  // Actions.
  AfficherPanneauBase(Hote, TypeActionsPanneauBase{[&Serveur](const std::string& Fichier) {
                                                     return Serveur.OuvrirBase(Fichier);
                                                   },
                                                   [&Serveur] { OuvrirRechercheBase(Serveur); },
                                                   std::move(RafraichirPanneaux),
                                                   {}});
}

void MasquerPanneauBase() {
  if (!FicheParametresBase || !EtatParametresBase.Affiche) return;
  FicheParametresBase->RendrePanneau();
  MasquerParametresSauvegarde();
  MasquerUtilisateursConnectes();
  EtatParametresBase = TypeEtatPanneauBase{};
  // Each showing gives its own actions: none outlives the panel.
  Actions = TypeActionsPanneauBase{};
  // The release is deferred because one of the form's own handlers may be running below this call.
  // Clearing the pointer at once is what tells that handler the panel has gone.
  DifferLiberationFiche(FicheParametresBase);
  FicheParametresBase = nullptr;
}

void RafraichirPanneauBase() {
  if (FicheParametresBase && EtatParametresBase.Affiche && !FicheParametresBase->EnDestruction()) FicheParametresBase->Rafraichir();
}

bool OuvrirBaseSiPlanningSansBase() {
  if (!FicheParametresBase || !EtatParametresBase.Affiche || BaseChargee || NumeroProfilCourant == 0 || !TableProfilsServeurs)
    return false;
  {
    // The block ends Position before the button is pressed, so the opening of a base does not run
    // with it alive. FichierBase is read only after the profile was found, from the row found.
    TPositionTable Position(TableProfilsServeurs);
    if (!TrouverProfilServeurParNumero(NumeroProfilCourant) || !TableProfilsServeurs->FichierBase().empty())
      return false;
  }
  // Visibility is asked relative to PanelPrincipal, so a hidden host does not prevent the press;
  // only a button hidden within the panel does.
  if (!FicheParametresBase->BtnOuvrirBase->isVisibleTo(FicheParametresBase->PanelPrincipal) || !FicheParametresBase->BtnOuvrirBase->isEnabled())
    return false;
  FicheParametresBase->BtnOuvrirBaseClick();
  // Tells that the handler was called, not that a base was opened: the operator may have given no
  // file.
  return true;
}
